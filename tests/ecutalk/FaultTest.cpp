// Every fault the box can show ends in the documented failure within its time-outs, and the link
// recovers where the protocol lets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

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

// Each memory operation meets a box that was pulled out: it fails, closes the dead port and fails
// promptly while the box is out; once the box is back the same operation reopens the port by
// itself, restarts relaying and succeeds.
struct SReplugCase {
    const char* name;
    std::function<bool(CEcuProtocol&)> operation;
};

const SReplugCase kReplugCases[] = {
    {"GetWord", [](CEcuProtocol& p) { return p.GetWord(kCal + 0x10) == 0x1a2b; }},
    {"GetDWord", [](CEcuProtocol& p) { return p.GetDWord(kCal + 0x10) != 0; }},
    {"GetBlock",
     [](CEcuProtocol& p) {
         std::vector<std::uint8_t> block(100);
         return p.GetBlock(kCal + 0x10, block.data(), 100, nullptr) && block[0] == 0x1a;
     }},
    {"SetWord", [](CEcuProtocol& p) { return p.SetWord(kCal + 0x30, 0x5555); }},
    {"SetBlock",
     [](CEcuProtocol& p) {
         const std::uint8_t data[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
         return p.SetBlock(kCal + 0x40, data, 13, nullptr);
     }},
};

TEST_F(FaultTest, UnpluggedBoxIsReopenedByTheNextOperationOnceItIsBack) {
    for (const SReplugCase& replug : kReplugCases) {
        SCOPED_TRACE(replug.name);
        if (box.Unplugged()) box.PlugIn();
        if (!link.IsOpen()) OpenQuietly();
        box.Faults().unplug.next = 1;
        EXPECT_EQ(protocol.GetByte(kCal), 0);  // pulled out while it answered
        ASSERT_TRUE(box.Unplugged());
        startMs = clock.ElapsedMs();
        EXPECT_FALSE(replug.operation(protocol));
        EXPECT_FALSE(link.IsOpen());  // the send that failed closed the dead port
        EXPECT_FALSE(replug.operation(protocol));
        EXPECT_FALSE(link.IsOpen());
        EXPECT_LE(Spent(), 2 * kChunkBudgetMs + 2 * CSerialLink::kSettleMs);

        box.PlugIn();
        transport.wire.clear();
        EXPECT_TRUE(replug.operation(protocol));
        EXPECT_TRUE(link.IsOpen());
        ASSERT_FALSE(Sent().empty());
        EXPECT_EQ(Sent().front(), "G");
    }
}

TEST_F(FaultTest, LiveDataWhoseSendFailsReconnects) {
    box.Faults().unplug.next = 1;
    EXPECT_EQ(protocol.GetByte(kCal), 0);
    box.PlugIn();
    // The old handle is dead: the query fails, and its failure reconnects on the box that is back.
    EXPECT_EQ(protocol.ReceiveData(0, 2), 0);
    EXPECT_EQ(protocol.ReceiveFailures(), 1);
    EXPECT_TRUE(link.IsOpen());
    Answer("b", "beef");
    EXPECT_EQ(protocol.ReceiveData(0, 2), 0xbeef);
}

TEST_F(FaultTest, LateAnswerIsNotTakenForLiveData) {
    Answer("b", "beef");
    box.Faults().late.next = 1;
    box.Faults().lateSeconds = 0.2;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    clock.SleepMs(300);  // the late 1a2b has arrived meanwhile, and is two bytes long as well
    EXPECT_EQ(protocol.ReceiveData(0, 2), 0xbeef);
}

TEST_F(FaultTest, LateAnswerIsNotTakenForALiveEcu) {
    box.Faults().late.next = 1;
    box.Faults().lateSeconds = 0.2;
    EXPECT_EQ(protocol.GetByte(kCal + 0x10), 0);
    clock.SleepMs(300);
    box.Faults().drop.next = 1;  // the ECU itself does not answer the test
    EXPECT_FALSE(protocol.TestConnection());
}

TEST_F(FaultTest, AnalogueAnswerOfTheWrongLengthFailsWithoutReconnecting) {
    box.Faults().garble.next = 1;
    const int opens = transport.openCount;
    EXPECT_EQ(protocol.GetADC(1), 0);
    EXPECT_EQ(transport.openCount, opens);
    EXPECT_EQ(transport.wire[kBoxPort].find('\x18'), std::string::npos);
    EXPECT_TRUE(link.IsOpen());
}

// The error code of the last operation: the failure's code, 0 after a success, and whatever the
// caller stores with SetError until the next operation.
TEST_F(FaultTest, OperationsRecordTheirErrorCodes) {
    struct SCase {
        const char* name;
        std::function<void(ecusim::CBox&, CBoxTransport&)> fault;
        std::function<void(CEcuProtocol&)> operation;
        std::int32_t code;
    };
    const SCase cases[] = {
        {"dropped byte read", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.next = 1; },
         [](CEcuProtocol& p) { p.GetByte(kCal); }, kErrorFailedRead},
        {"garbled dword read", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().garble.next = 1; },
         [](CEcuProtocol& p) { p.GetDWord(kCal); }, kErrorFailedRead},
        {"block read without answers", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.next = 2; },
         [](CEcuProtocol& p) {
             std::vector<std::uint8_t> block(8);
             p.GetBlock(kCal, block.data(), 8, nullptr);
         },
         kErrorFailedRead},
        {"static table entry unread", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.next = 1; },
         [](CEcuProtocol& p) { p.GetRAMStart(0); }, kErrorFailedRead},
        {"analogue input unanswered", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.next = 1; },
         [](CEcuProtocol& p) { p.GetADC(0); }, kErrorFailedRead},
        {"live data unanswered", [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.next = 1; },
         [](CEcuProtocol& p) { p.ReceiveData(0, 2); }, kErrorFailedRead},
        {"write not read back",
         [](ecusim::CBox& b, CBoxTransport&) { b.Faults().drop.at = b.AnswerCount() + 2; },
         [](CEcuProtocol& p) { p.SetWord(kCal + 0x10, 7); }, kErrorFailedWrite},
        {"block write that cannot be sent", [](ecusim::CBox&, CBoxTransport& t) { t.FailWrites(true); },
         [](CEcuProtocol& p) {
             const std::uint8_t data[8] = {};
             p.SetBlock(kCal, data, 8, nullptr);
         },
         kErrorFailedWrite},
        {"session start that finds no box", [](ecusim::CBox&, CBoxTransport& t) { t.FailWrites(true); },
         [](CEcuProtocol& p) { p.Start(1); }, kErrorFailedConnect},
        {"session start", [](ecusim::CBox&, CBoxTransport&) {}, [](CEcuProtocol& p) { p.Start(1); },
         kErrorNone},
        {"successful read", [](ecusim::CBox&, CBoxTransport&) {},
         [](CEcuProtocol& p) { p.GetWord(kCal + 0x10); }, kErrorNone},
        {"write of the value already held", [](ecusim::CBox&, CBoxTransport&) {},
         [](CEcuProtocol& p) { p.SetWord(kCal + 0x20, 0x3c4d); }, kErrorNone},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        transport.FailWrites(false);
        if (!link.IsOpen()) OpenQuietly();
        protocol.SetError(kErrorVerifyOff);  // a stale code from before: each operation leaves its own
        c.fault(box, transport);
        c.operation(protocol);
        EXPECT_EQ(protocol.GetError(), c.code);
        protocol.SetError(kErrorNone);
        EXPECT_EQ(protocol.GetError(), kErrorNone);
    }
}

TEST_F(FaultTest, WriteTimeOutFailsCommandsWithoutHanging) {
    transport.FailWrites(true);
    const int opens = transport.openCount;
    EXPECT_EQ(protocol.GetWord(kCal + 0x10), 0);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(protocol.SetWord(kCal + 0x10, 5));
    const std::uint8_t data[8] = {};
    EXPECT_FALSE(protocol.SetBlock(kCal, data, 8, nullptr));
    EXPECT_FALSE(protocol.Stop());
    // The failed send closed the port; every later exchange reopens it once (the box's settling
    // time) and fails at its first send, waiting for no answer: the write's read and the write
    // itself, the block write, the stop.
    EXPECT_EQ(transport.openCount, opens + 4);
    EXPECT_LE(Spent(), 4 * (CSerialLink::kSettleMs + 10));
}

}  // namespace
}  // namespace ecutalk::test
