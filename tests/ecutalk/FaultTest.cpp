// Every fault the box can show ends in the documented failure within its time-outs, and the link
// recovers where the protocol lets it.
#include <gtest/gtest.h>

#include "LinkFixture.h"

namespace ecutalk::test {
namespace {

constexpr std::uint32_t kCal = ecusim::kRamCalibration;
// One single-value exchange at most: pace, window, 50 further reads of 2 ms, the failure sleep.
constexpr double kSingleBudgetMs = 2 + 100 + 50 * 2 + 10 + 1;
// One block chunk and its retry.
constexpr double kChunkBudgetMs = 2 * (2 + 250 + 50 * 2 + 10) + 10 + 1;

class FaultTest : public LinkFixture {
  protected:
    void SetUp() override {
        box.Memory().PokeWord(kCal + 0x10, 0x1a2b);
        box.Memory().PokeWord(kCal + 0x20, 0x3c4d);
        OpenQuietly();
        startMs = clock.ElapsedMs();
    }
    double Spent() const { return clock.ElapsedMs() - startMs; }
    double startMs = 0;
};

TEST_F(FaultTest, DroppedAnswerFailsTheReadAndTheNextReadWorks) {
    box.Faults().drop.next = 1;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_LE(Spent(), kSingleBudgetMs);
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0x1a2b);
}

TEST_F(FaultTest, GarbledAnswerFailsTheRead) {
    box.Faults().garble.next = 1;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_LE(Spent(), kSingleBudgetMs);
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0x1a2b);
}

TEST_F(FaultTest, LateAnswerFailsAndIsNotTakenForTheNextOne) {
    box.Faults().late.next = 1;
    box.Faults().lateSeconds = 0.2;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_LE(Spent(), kSingleBudgetMs);
    clock.SleepMs(300);  // the caller goes on later; the late answer has arrived meanwhile
    EXPECT_EQ(protocol.GetWord(kCal + 0x20), 0x3c4d);
}

TEST_F(FaultTest, StalledBoxFailsReadsUntilAReconnectResetsIt) {
    box.Faults().stall.next = 1;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_LE(Spent(), 2 * kSingleBudgetMs);
    EXPECT_TRUE(box.Stalled());
    // An analogue query that gets no answer reconnects, which resets the box's parser.
    EXPECT_EQ(protocol.GetADC(0), 0);
    EXPECT_FALSE(box.Stalled());
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0x1a2b);
}

TEST_F(FaultTest, VanishedBoxFailsEveryOperationPromptly) {
    box.Faults().vanish.next = 1;
    std::vector<std::uint8_t> block(200);
    EXPECT_FALSE(protocol.GetBlock(kCal, block.data(), 200, nullptr));
    EXPECT_LE(Spent(), kChunkBudgetMs);
    EXPECT_EQ(protocol.GetByte(kCal), 0);
    EXPECT_FALSE(protocol.SetByte(kCal, 1));
    const std::uint8_t data[16] = {};
    EXPECT_FALSE(protocol.SetBlock(kCal, data, 13, nullptr));
    EXPECT_EQ(protocol.GetStaticTable(0), 0u);
    EXPECT_LE(Spent(), kChunkBudgetMs + 8 * kSingleBudgetMs);
    EXPECT_FALSE(protocol.TestConnection());
    link.Close();
    transport.SetListed({kBoxPort});
    EXPECT_FALSE(protocol.Start(0));
    EXPECT_EQ(ui.MessageTexts().back(), "CAN interface not found!");
}

TEST_F(FaultTest, ResetByteBeforeTheAnswerIsDroppedAndTheAnswerTaken) {
    box.Faults().reset.next = 1;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0x1a2b);
    EXPECT_LT(Spent(), 10);  // the answer behind the reset byte is taken at once
}

TEST_F(FaultTest, ResetByteInsideAnAnswerVoidsItsFirstPart) {
    Answer("s0051",
           "1a\x18"
           "2b");
    EXPECT_EQ(protocol.GetWord(kCal), 0);
    EXPECT_LE(Spent(), kSingleBudgetMs);
}

TEST_F(FaultTest, BlockReadSurvivesOneDroppedChunk) {
    box.Faults().drop.next = 1;
    std::vector<std::uint8_t> block(100);
    ASSERT_TRUE(protocol.GetBlock(kCal + 0x10, block.data(), 100, nullptr));
    EXPECT_EQ(block[0], 0x1a);
    EXPECT_EQ(block[1], 0x2b);
}

TEST_F(FaultTest, AnalogueQueryWithoutAnswerReconnects) {
    box.Faults().drop.next = 1;
    EXPECT_EQ(protocol.GetADC(1), 0);
    const std::string& wire = transport.wire[kBoxPort];
    EXPECT_NE(wire.find(std::string(1, '\x18') + std::string(995, '\0') + "S\rG\r"), std::string::npos);
}

TEST_F(FaultTest, LiveDataGivesMinusOneAtTheTwentiethFailureAndClosesThePort) {
    box.Faults().drop.next = 1000;
    for (int i = 1; i < CEcuProtocol::kReceiveFailureLimit; ++i) {
        ASSERT_EQ(protocol.ReceiveData(0, 2), 0) << i;
        ASSERT_TRUE(link.IsOpen()) << i;  // each failure reconnects
    }
    EXPECT_EQ(protocol.ReceiveData(0, 2), -1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(protocol.ReceiveFailures(), 0);
    EXPECT_EQ(Sent().back(), "S");
}

TEST_F(FaultTest, WriteTimeOutFailsCommandsWithoutHanging) {
    transport.FailWrites(true);
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_FALSE(protocol.SetWord(kCal + 0x10, 5));
    const std::uint8_t data[8] = {};
    EXPECT_FALSE(protocol.SetBlock(kCal, data, 8, nullptr));
    EXPECT_FALSE(protocol.Stop());
    EXPECT_LT(Spent(), 50);
}

}  // namespace
}  // namespace ecutalk::test
