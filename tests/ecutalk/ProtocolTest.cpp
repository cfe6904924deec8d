// The memory operations against the simulator, asserting on the exact lines on the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "HexText.h"
#include "LinkFixture.h"

namespace ecutalk::test {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kCal = ecusim::kRamCalibration;

// The progress callback is a plain function, so it records counts in a global that SetUp clears.
std::vector<unsigned int> g_progress;
void RecordProgress(unsigned int count) { g_progress.push_back(count); }

class ProtocolTest : public LinkFixture {
  protected:
    void SetUp() override { g_progress.clear(); }
};

TEST_F(ProtocolTest, BlockReadIsSplitIntoRequestsOfAtMost80Bytes) {
    std::vector<std::uint8_t> pattern(200);
    std::iota(pattern.begin(), pattern.end(), std::uint8_t{7});
    box.Memory().Poke(kCal + 0x100, pattern.data(), 200);
    OpenQuietly();

    std::vector<std::uint8_t> read(200, 0xEE);
    ASSERT_TRUE(protocol.GetBlock(kCal + 0x100, read.data(), 200, &RecordProgress));

    // Each request ends with its byte count in hex: 200 bytes go as 0x50, 0x50 and 0x28 (80, 80,
    // 40), and the address advances by 0x50 each time.
    EXPECT_THAT(Sent(), ElementsAre("s00530004010050", "s00530004015050", "s0053000401a028"));
    EXPECT_EQ(read, pattern);
    // Progress is reported once per byte read, counting 1 to 200.
    ASSERT_EQ(g_progress.size(), 200u);
    EXPECT_EQ(g_progress.front(), 1u);
    EXPECT_EQ(g_progress.back(), 200u);
}

TEST_F(ProtocolTest, BlockReadOpensAClosedPortAndStartsRelaying) {
    std::uint8_t b[3] = {};
    // The port was closed: the read opens it, and "G" precedes the request.
    ASSERT_TRUE(protocol.GetBlock(kCal, b, 3, nullptr));
    EXPECT_THAT(Sent(), ElementsAre("G", "s00530004000003"));
}

TEST_F(ProtocolTest, BlockWriteOf13BytesIsOneFrameAndFiveSingleWrites) {
    const std::uint8_t data[13] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76,
                                   0x87, 0x98, 0xa9, 0xba, 0xcb, 0xdc};
    OpenQuietly();
    ASSERT_TRUE(protocol.SetBlock(kCal + 0x200, data, 13, &RecordProgress));

    // A header with count 08 and then one frame carry the first 8 bytes; each of the 5 left over
    // is read, written and read back.
    std::vector<std::string> expected = {"s00570004020008", "s00571021324354657687"};
    for (std::uint32_t i = 8; i < 13; ++i) {
        const std::string address = HexField(kCal + 0x200 + i, 8);
        const std::string value = HexField(data[i], 2);
        expected.push_back("s0052" + address);
        expected.push_back("s0056" + address + value);
        expected.push_back("s0052" + address);
    }
    EXPECT_EQ(Sent(), expected);
    // Progress is reported once, with 0, before the single frame; the tail writes report none.
    EXPECT_THAT(g_progress, ElementsAre(0u));
    std::uint8_t back[13] = {};
    ASSERT_TRUE(box.Memory().ReadBlock(kCal + 0x200, back, 13));
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(data)));
}

TEST_F(ProtocolTest, BlockWriteSplitsHeadersAt248BytesWithProgressBeforeEachFrame) {
    std::vector<std::uint8_t> data(256);
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    OpenQuietly();
    ASSERT_TRUE(protocol.SetBlock(kCal + 0x1000, data.data(), 256, &RecordProgress));

    const auto sent = Sent();
    // 256 bytes make a header for 0xf8 = 248 bytes, 31 frames of 8, then a header at 0x10f8 for
    // the last 8 and one frame.
    ASSERT_EQ(sent.size(), 1u + 31u + 1u + 1u);
    EXPECT_EQ(sent[0], "s005700041000f8");
    EXPECT_EQ(sent[1], "s00570102030405060708");
    EXPECT_EQ(sent[32], "s0057000410f808");
    EXPECT_EQ(sent[33], "s0057f9fafbfcfdfeff00");
    // Progress comes before each frame with the bytes already sent: 0, 8, …, 248.
    ASSERT_EQ(g_progress.size(), 32u);
    EXPECT_EQ(g_progress[1], 8u);
    EXPECT_EQ(g_progress[31], 248u);
    std::vector<std::uint8_t> back(256);
    ASSERT_TRUE(box.Memory().ReadBlock(kCal + 0x1000, back.data(), 256));
    EXPECT_EQ(back, data);
}

TEST_F(ProtocolTest, BlockWriteFailsWhenATailByteAlreadyHoldsItsValue) {
    // The tail goes as single writes, and a single write of the value already there reports that
    // nothing changed: for the block that is a failure, as for any tail byte that is not written.
    const std::uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 0x55, 0x66};
    // The tail starts at index 8, address 0x308, which already holds 0x55.
    box.Memory().PokeByte(kCal + 0x308, 0x55);
    OpenQuietly();
    EXPECT_FALSE(protocol.SetBlock(kCal + 0x300, data, 10, nullptr));
    const auto sent = Sent();
    // The frame went out; the byte that held 0x55 was only read, and nothing was written after it.
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(), [](const std::string& l) { return l.starts_with("s0056"); }),
        0);
    // The frame's last byte, index 7 at 0x307, was written.
    EXPECT_EQ(box.Memory().ReadByte(kCal + 0x307), 8);
    EXPECT_EQ(protocol.GetError(), kErrorFailedWrite);
}

TEST_F(ProtocolTest, BlockWriteFailsWhenATailByteDoesNotStick) {
    // Live values are written by the ECU only: a write there never reads back.
    const std::uint8_t data[1] = {0x42};
    OpenQuietly();
    EXPECT_FALSE(protocol.SetBlock(ecusim::kLiveValues + 0x30, data, 1, nullptr));
}

TEST_F(ProtocolTest, SingleWritesSendTheValueAtItsWidthAndReadItBack) {
    OpenQuietly();
    EXPECT_TRUE(protocol.SetByte(kCal + 0x10, 0xa5));
    EXPECT_TRUE(protocol.SetWord(kCal + 0x20, 0x1a2b));
    EXPECT_TRUE(protocol.SetDWord(kCal + 0x30, 0xdeadbeef));
    // Each single write is a read, a write at its width, then a read back: byte uses 52/56, word
    // 51/55 and dword 50/54.
    EXPECT_THAT(Sent(), ElementsAre("s005200040010", "s005600040010a5", "s005200040010",  //
                                    "s005100040020", "s0055000400201a2b", "s005100040020", "s005000040030",
                                    "s005400040030deadbeef", "s005000040030"));
    EXPECT_EQ(protocol.GetDWord(kCal + 0x30), 0xdeadbeefu);
    EXPECT_EQ(protocol.GetWord(kCal + 0x20), 0x1a2bu);
    EXPECT_EQ(protocol.GetByte(kCal + 0x10), 0xa5u);
}

TEST_F(ProtocolTest, SettingTheValueAlreadyPresentSendsNoWrite) {
    box.Memory().PokeByte(kCal + 0x40, 0x33);
    OpenQuietly();
    // False when the value is already there, and only the read goes out.
    EXPECT_FALSE(protocol.SetByte(kCal + 0x40, 0x33));
    EXPECT_THAT(Sent(), ElementsAre("s005200040040"));
}

TEST_F(ProtocolTest, StaticTableEntriesOfEachSize) {
    const std::uint32_t table = ecusim::kStaticTableOffset;
    struct SEntry {
        std::uint32_t address;
        std::uint8_t size;
    };
    // Each table entry is 6 bytes: a 4-byte address, a size byte and a zero byte. The fourth entry
    // has size 3.
    const SEntry entries[] = {{kCal + 0x500, 1}, {kCal + 0x510, 2}, {kCal + 0x520, 4}, {kCal + 0x530, 3}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        box.Memory().PokeDWord(table + 6 * i, entries[i].address);
        box.Memory().PokeByte(table + 6 * i + 4, entries[i].size);
        box.Memory().PokeByte(table + 6 * i + 5, 0);
    }
    box.Memory().PokeByte(kCal + 0x500, 0x9c);
    box.Memory().PokeWord(kCal + 0x510, 0x1234);
    box.Memory().PokeDWord(kCal + 0x520, 0x89abcdef);
    box.Memory().PokeDWord(kCal + 0x530, 0x01020304);
    OpenQuietly();

    EXPECT_EQ(protocol.GetSTOffset(), table);
    EXPECT_EQ(protocol.GetRAMStart(1), kCal + 0x510);
    EXPECT_EQ(protocol.GetStaticTable(0), 0x9cu);
    EXPECT_EQ(protocol.GetStaticTable(1), 0x1234u);
    EXPECT_EQ(protocol.GetStaticTable(2), 0x89abcdefu);
    // Size 3 is not one of the widths read, so the entry gives 0.
    EXPECT_EQ(protocol.GetStaticTable(3), 0u);
    const auto sent = Sent();
    // The offset is asked once for the session (GetSTOffset itself does not fill the cache).
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "s0053ffffffff"), 2);
    // sent[0] and sent[1] are the two offset queries, and sent[2] reads entry 1, six bytes at
    // table+6.
    EXPECT_EQ(sent[2], "s0053" + HexField(table + 6, 8) + "06");
    EXPECT_EQ(protocol.CachedStaticTableOffset(), table);
}

TEST_F(ProtocolTest, StartClearsTheStaticTableOffset) {
    OpenQuietly();
    protocol.GetRAMStart(0);
    ASSERT_NE(protocol.CachedStaticTableOffset(), 0u);
    // Start resets the cached offset to 0.
    ASSERT_TRUE(protocol.Start(1));
    EXPECT_EQ(protocol.CachedStaticTableOffset(), 0u);
}

struct SAnswerCase {
    const char* name;
    const char* answer;  // lines the box sends for one 16-bit read
    std::uint16_t expected;
};

class WordAnswerTest : public ProtocolTest, public ::testing::WithParamInterface<SAnswerCase> {};

TEST_P(WordAnswerTest, ParsesOnlyWellFormedAnswers) {
    Answer("s0051", GetParam().answer);
    OpenQuietly();
    // Only answers of exactly four hex digits, in either case, count. One malformed line before a
    // good one is skipped, but two are not. A sign, a leading space, five digits or an empty
    // answer gives 0.
    EXPECT_EQ(protocol.GetWord(kCal), GetParam().expected);
    // Whatever the answer, the read takes no longer than its windows.
    EXPECT_LT(clock.ElapsedMs(), 600 + 2 + 100 + 50 * 2 + 10 + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WordAnswerTest,
    ::testing::Values(SAnswerCase{"lower", "1a2b", 0x1a2b}, SAnswerCase{"upper", "1A2B", 0x1a2b},
                      SAnswerCase{"shortThenGood", "abc\r1a2b", 0x1a2b},
                      SAnswerCase{"garbageThenGood", "1g2b\r1a2b", 0x1a2b},
                      SAnswerCase{"shortOnly", "abc", 0}, SAnswerCase{"garbageOnly", "1g2b", 0},
                      SAnswerCase{"signOnly", "-1a2", 0}, SAnswerCase{"spaces", " 1a2", 0},
                      SAnswerCase{"twoBad", "abc\r12345\r1a2b", 0}, SAnswerCase{"empty", "", 0},
                      SAnswerCase{"long", "1a2b3", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolTest, BlockReadRetriesAGarbledChunkOnce) {
    std::vector<std::uint8_t> pattern(100, 0x5a);
    box.Memory().Poke(kCal, pattern.data(), 100);
    // The first reply to a chunk request comes back garbled.
    box.Faults().garble.next = 1;
    OpenQuietly();
    std::vector<std::uint8_t> read(100);
    ASSERT_TRUE(protocol.GetBlock(kCal, read.data(), 100, nullptr));
    EXPECT_EQ(read, pattern);
    // The first 80-byte request goes twice, then the remaining 20 bytes (0x14).
    EXPECT_THAT(Sent(), ElementsAre("s00530004000050", "s00530004000050", "s00530004005014"));
}

TEST_F(ProtocolTest, BlockReadFailsWhenTheRetryFailsToo) {
    box.Faults().garble.next = 2;
    OpenQuietly();
    std::vector<std::uint8_t> read(100);
    EXPECT_FALSE(protocol.GetBlock(kCal, read.data(), 100, nullptr));
    // Both tries come back garbled, so the read fails without asking for the second chunk.
    EXPECT_THAT(Sent(), ElementsAre("s00530004000050", "s00530004000050"));
}

TEST_F(ProtocolTest, AnalogueInputs) {
    box.SetAnalogueInput(2, 0x0abc);
    OpenQuietly();
    EXPECT_EQ(protocol.GetADC(2), 0x0abc);
    EXPECT_EQ(protocol.GetADC(4), 0);
    EXPECT_EQ(protocol.GetADC(255), 0);
    // Channels 4 and 255 give 0 with nothing sent; only channel 2's "a02" is on the wire.
    EXPECT_THAT(Sent(), ElementsAre("a02"));
}

TEST_F(ProtocolTest, ReceiveDataAsksWithSelectorAndCount) {
    OpenQuietly();
    box.Memory().PokeDWord(ecusim::kLiveValues + 0x10, 0x01020304);
    const std::int32_t value = protocol.ReceiveData(0x10, 9);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "b1004");  // the count is limited to 4
    EXPECT_EQ(value, 0x01020304);
    // Offset 0x11 gives 0x02 from the 0x01020304 poked at 0x10, so the simulator holds the dword
    // high byte first.
    EXPECT_EQ(protocol.ReceiveData(0x11, 1), 0x02);
}

TEST_F(ProtocolTest, ReceiveDataWithThePortClosedSendsNothing) {
    // With the port closed the call returns 0 and does not open the port.
    EXPECT_EQ(protocol.ReceiveData(0, 2), 0);
    EXPECT_TRUE(transport.wire.empty());
}

TEST_F(ProtocolTest, CanBitRateQueryCopiesSixCharacters) {
    OpenQuietly();
    char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    ASSERT_TRUE(protocol.GetCANBaud(buffer));
    // Six characters are copied, and buffer[6] keeps its '#', so no terminator is written.
    EXPECT_EQ(std::string(buffer, 6), "1000kb");
    EXPECT_EQ(buffer[6], '#');
    EXPECT_THAT(Sent(), ElementsAre("G", "c"));
}

// A rate text of another length sends the library looking for the box; found again, the text it
// gave is taken as it is (its first six characters, nothing asked again); not found, it is refused.
TEST_F(ProtocolTest, CanBitRateAnswerOfAnotherLengthIsTakenOnceTheBoxIsFoundAgain) {
    struct SCase {
        const char* answer;
        bool boxListed;
        bool ok;
        const char* text;  // the buffer's six characters when ok
    };
    // Each case gives the answer, whether the port is listed when the box is searched for, the
    // expected result and the expected text; "250" leaves three NULs after its digits.
    for (const SCase& c : {SCase{"500kbps", true, true, "500kbp"}, SCase{"1000 kbit/s", true, true, "1000 k"},
                           SCase{"250", true, true, std::string_view("250\0\0\0", 6).data()},
                           SCase{"500kbps", false, false, ""}}) {
        SCOPED_TRACE(c.answer);
        ui.records.clear();
        link.Close();
        settings.WriteText(common::kVantorKey, kComPortValue, kBoxPort);
        // The search finds the box only when its port is listed.
        transport.SetListed(c.boxListed ? std::vector<std::string>{kBoxPort} : std::vector<std::string>{});
        Answer("c", c.answer);
        OpenQuietly();
        char buffer[7] = {'#', '#', '#', '#', '#', '#', '#'};
        EXPECT_EQ(protocol.GetCANBaud(buffer), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::string(buffer, 6), std::string(c.text, 6));
            EXPECT_EQ(buffer[6], '#');
            // After the odd-length answer, "G" and "q" find the box again, and "c" is not asked
            // again.
            EXPECT_THAT(Sent(), ElementsAre("G", "c", "G", "q"));
            EXPECT_TRUE(ui.MessageTexts().empty());
        } else {
            EXPECT_THAT(ui.MessageTexts(), ElementsAre("CAN interface does not support this function"));
            // Not found: the message is shown and the port is left closed.
            EXPECT_FALSE(link.IsOpen());
        }
    }
}

TEST_F(ProtocolTest, SettingTheCanBitRateRestartsRelayingAndClosesThePort) {
    OpenQuietly();
    ASSERT_TRUE(protocol.SetCANBaud(1));
    // After "c1", the lines "S" and "G" go out, and the link ends closed.
    EXPECT_THAT(Sent(), ElementsAre("G", "c1", "S", "G"));
    EXPECT_EQ(box.CanBitRateCode(), 1);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(ProtocolTest, CanBitRateAnswerOfAnotherLengthIsReported) {
    Answer("c", "what");
    OpenQuietly();
    EXPECT_FALSE(protocol.SetCANBaud(1));
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.records.back().text, "CAN interface does not support this function");
    EXPECT_EQ(ui.records.back().caption, "ERROR");
}

TEST_F(ProtocolTest, FastCommunicationWaitsOneMillisecondPrecisely) {
    // A setting of 1 turns on fast comms when Start runs.
    settings.WriteNumber(common::kVantorKey, kFastCommsValue, 1);
    ASSERT_TRUE(protocol.Start(1));
    EXPECT_TRUE(protocol.FastComms());
    const int preciseBefore = clock.preciseSleeps;
    const int sleptBefore = clock.sleptMs;
    protocol.GetByte(kCal);
    // Fast comms replaces the millisecond sleep with one precise wait per command.
    EXPECT_EQ(clock.preciseSleeps, preciseBefore + 1);
    EXPECT_EQ(clock.sleptMs, sleptBefore);
}

TEST_F(ProtocolTest, NormalCommunicationSleeps2MsAfterACommand) {
    ASSERT_TRUE(protocol.Start(1));
    EXPECT_FALSE(protocol.FastComms());
    const int sleptBefore = clock.sleptMs;
    protocol.GetByte(kCal);
    EXPECT_EQ(clock.sleptMs, sleptBefore + 2);
    EXPECT_EQ(clock.preciseSleeps, 0);
}

}  // namespace
}  // namespace ecutalk::test
