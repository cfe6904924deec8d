// The logger commands on the wire and against the simulator's logger: configuration items,
// start and stop, the queries and how a query that gets no answer is counted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "HexText.h"
#include "LinkFixture.h"
#include "LoggerControl.h"

namespace ecutalk::test {
namespace {

using ::testing::ElementsAre;

// Four bytes per item, so the block is 16804 bytes.
constexpr std::uint32_t kItems = 4201;

// The callback is a plain function, so it records indexes in a global that SetUp clears.
std::vector<unsigned int> g_items;
void RecordItem(unsigned int index) { g_items.push_back(index); }

// A configuration block as the calibration program builds it: marker at 16796, a recognisable
// pattern elsewhere.
std::vector<std::uint8_t> ConfigurationBlock() {
    std::vector<std::uint8_t> block(kItems * 4);
    // Byte i is (i·7+3) mod 256, so items differ and item 0 is 03 0a 11 18.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint8_t marker[4] = {0xAA, 0xAA, 0x55, 0x55};
    // 16796 is 4·4199, so the marker fills item 4199 exactly.
    std::copy(std::begin(marker), std::end(marker), block.begin() + 16796);
    return block;
}

class LoggerControlTest : public LinkFixture {
  protected:
    LoggerControlTest() : logger(protocol, link, clock) {}
    void SetUp() override { g_items.clear(); }
    CLoggerControl logger;
};

TEST_F(LoggerControlTest, ConfigurationGoesAsOneItemLineEachWithIndexLowByteFirst) {
    const std::vector<std::uint8_t> block = ConfigurationBlock();
    OpenQuietly();
    const int sleptBefore = clock.sleptMs;
    ASSERT_TRUE(logger.ProgFlashMem(block.data(), kItems, &RecordItem));

    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), kItems);
    // A line is "c", the item index as two hex bytes low byte first, then its four bytes: item 0
    // gives "c" "00" "00" "030a1118"; item 4199 (0x1067) starts "c6710"; item 256 (0x0100) starts
    // "c0001".
    EXPECT_EQ(sent[0], "c0000030a1118");
    EXPECT_EQ(sent[4199], "c6710aaaa5555");  // the marker
    EXPECT_EQ(sent[4200], "c6810" + HexField(block[16800], 2) + HexField(block[16801], 2) +
                              HexField(block[16802], 2) + HexField(block[16803], 2));
    EXPECT_EQ(sent[256], "c0001" + HexField(block[1024], 2) + HexField(block[1025], 2) +
                             HexField(block[1026], 2) + HexField(block[1027], 2));
    ASSERT_EQ(g_items.size(), kItems);
    EXPECT_EQ(g_items.front(), 0u);
    EXPECT_EQ(g_items.back(), 4200u);
    // Normal communication sleeps 2 ms per item.
    EXPECT_EQ(clock.sleptMs - sleptBefore, 2 * static_cast<int>(kItems));
    // The box has the block as it was built, and a complete block configures its logger.
    EXPECT_EQ(box.LoggerBlock(), block);
    // Status 6 is the value StartStopAndTheStatusAndTimeQueries reads as configured.
    EXPECT_EQ(box.LoggerStatus(), 6u);
}

TEST_F(LoggerControlTest, FastCommunicationSendsItemsWithoutPauses) {
    const std::vector<std::uint8_t> block = ConfigurationBlock();
    OpenQuietly();
    protocol.SetFastComms(true);
    const int sleptBefore = clock.sleptMs;
    ASSERT_TRUE(logger.ProgFlashMem(block.data(), kItems, nullptr));
    // No sleep at all with fast comms, and every item still reaches the box.
    EXPECT_EQ(clock.sleptMs, sleptBefore);
    EXPECT_EQ(box.LoggerItemsReceived(), kItems);
}

TEST_F(LoggerControlTest, EveryCommandFailsOnAClosedPortAndSendsNothing) {
    const std::vector<std::uint8_t> block = ConfigurationBlock();
    // Unlike ReceiveLoggerData, these commands do not open a closed port.
    EXPECT_FALSE(logger.ProgFlashMem(block.data(), kItems, &RecordItem));
    EXPECT_FALSE(logger.StartLogging());
    EXPECT_FALSE(logger.StopLogging());
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(g_items.empty());
}

TEST_F(LoggerControlTest, AFailedSendIsAFailure) {
    const std::vector<std::uint8_t> block = ConfigurationBlock();
    OpenQuietly();
    transport.FailWrites(true);
    EXPECT_FALSE(logger.ProgFlashMem(block.data(), kItems, &RecordItem));
    // The callback ran only for index 0, and no later item was tried after the failed write.
    EXPECT_THAT(g_items, ElementsAre(0u));  // the first failure ends the run
    transport.FailWrites(false);
    // The port is reopened and writes are made to fail again, so each command meets a failing
    // write on an open link.
    OpenQuietly();
    transport.FailWrites(true);
    EXPECT_FALSE(logger.StartLogging());
    transport.FailWrites(false);
    OpenQuietly();
    transport.FailWrites(true);
    EXPECT_FALSE(logger.StopLogging());
    transport.FailWrites(false);
    OpenQuietly();
    transport.FailWrites(true);
    EXPECT_EQ(logger.ReceiveLoggerData('s'), -1);
}

TEST_F(LoggerControlTest, StartStopAndTheStatusAndTimeQueries) {
    const std::vector<std::uint8_t> block = ConfigurationBlock();
    OpenQuietly();
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 0);  // NOT_CONFIGURED
    ASSERT_TRUE(logger.ProgFlashMem(block.data(), kItems, nullptr));
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 6);  // CONFIGURED
    transport.wire.clear();
    ASSERT_TRUE(logger.StartLogging());
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 16);  // LOGGING
    clock.SleepMs(2500);
    // 2500 ms on the simulated clock gives 250 to 252 ticks, about one per 10 ms, with slack for
    // the time spent in calls.
    const std::int32_t ticks = logger.ReceiveLoggerData('t');
    EXPECT_GE(ticks, 250);
    EXPECT_LE(ticks, 252);
    ASSERT_TRUE(logger.StopLogging());
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 18);  // STOPPED
    // Queries are "l" plus the selector's ASCII code in hex ('s' is 0x73, 't' is 0x74); start and
    // stop are "ST" and "SP".
    EXPECT_THAT(Sent(), ElementsAre("ST", "l73", "l74", "SP", "l73"));
}

TEST_F(LoggerControlTest, TheQueryThatWouldDeleteEveryLogFileIsNeverSent) {
    OpenQuietly();
    // Selector 0xDA is refused locally with -1, nothing is sent, and the refusal is not counted as
    // a failure.
    EXPECT_EQ(logger.ReceiveLoggerData(0xDA), -1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(logger.Failures(), 0);
}

TEST_F(LoggerControlTest, AClosedPortIsStartedWithoutTheEcuTest) {
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 0);
    const std::vector<std::string> sent = Sent();
    // Start(1): relaying and the box's identity, no connection test; then the query.
    EXPECT_THAT(sent, ElementsAre("G", "q", "l73"));
}

TEST_F(LoggerControlTest, AnAnswerOfAnotherLengthIsSkippedForTheRightOne) {
    OpenQuietly();
    // The first line, "12", has the wrong length and is skipped; the next, eight hex digits, gives
    // 0xabcd.
    Answer("l73", "12\r0000abcd");
    EXPECT_EQ(logger.ReceiveLoggerData('s'), 0xabcd);
    Answer("l74", "12\r345");
    // "345" also has the wrong length, so the query gives -1.
    EXPECT_EQ(logger.ReceiveLoggerData('t'), -1);
    EXPECT_EQ(logger.Failures(), 0);  // something answered: the box is there
}

TEST_F(LoggerControlTest, SilenceReconnectsAndTheTwentiethTimeStopsTheSession) {
    const std::string silent = "ttySILENT";
    // A port with no box behind it, so every query goes unanswered.
    transport.AddPort(silent, nullptr);
    settings.WriteText(common::kVantorKey, kComPortValue, silent);
    ASSERT_TRUE(link.Open());
    // Each silent query below kFailureLimit adds one failure, reconnects and leaves the link open.
    for (int i = 1; i < CLoggerControl::kFailureLimit; ++i) {
        transport.wire.clear();
        const double before = clock.ElapsedMs();
        EXPECT_EQ(logger.ReceiveLoggerData('s'), -1);
        EXPECT_EQ(logger.Failures(), i);
        EXPECT_TRUE(link.IsOpen());
        // The query, then the reconnect's parser reset, "S" and "G".
        const auto lines = transport.Lines(silent);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "l73");
        EXPECT_TRUE(lines[lines.size() - 2].starts_with('\x18'));  // the parser reset runs into "S"
        EXPECT_TRUE(lines[lines.size() - 2].ends_with("S"));
        EXPECT_EQ(lines.back(), "G");
        // Each silent round stays within a fixed bound of simulated time.
        EXPECT_LE(clock.ElapsedMs() - before, 2 + 50 * 2 + 10 + 500 + 50 + 1);
    }
    transport.wire.clear();
    // The query that reaches the limit resets the count to 0 and closes the link, and the last
    // line sent is "S".
    EXPECT_EQ(logger.ReceiveLoggerData('s'), -1);
    EXPECT_EQ(logger.Failures(), 0);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(transport.Lines(silent).back(), "S");
}

}  // namespace
}  // namespace ecutalk::test
