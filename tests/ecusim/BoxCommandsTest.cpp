// What the box answers to each command, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "common/DrivingModel.h"
#include "ecusim/Box.h"

namespace ecusim::test {
namespace {

// One row of the answer table: a command line and the exact text the box sends back for it.
struct SCommandCase {
    const char* command;
    const char* answer;  // everything the box sends back, carriage returns included
};

// clang-format off
const SCommandCase kCommandCases[] = {
    {"q", "VTR CAN INTERFACE V2.70 SN00417\r"},
    {"s005000040100", "12345678\r"},
    {"s005100040100", "1234\r"},
    {"s005100040101", "3456\r"},
    {"s005200040107", "f0\r"},
    {"s00530004010008", "123456789abcdef0\r"},
    {"s00530004010001", "12\r"},
    {"S00530004010002", ""},            // prefixes are lower case
    {"s00530004010g02", ""},            // address digits must be hexadecimal
    {"s005200040100", "12\r"},
    {"s00520004010A", "00\r"},          // either case of hex digits is read
    {"s0053ffffffff", "0003f000\r"},
    {"s0053FFFFFFFF", "0003f000\r"},
    {"s00530000000000", ""},            // block count 0
    {"s00530004010051", ""},            // block count 81
    {"s00500007fffc", "cafef00d\r"},    // last double word of memory
    {"s00500007fffd", ""},              // runs past the end: the ECU does not answer
    {"s005200080000", ""},
    {"s0053ffffff00", ""},
    {"s005200040100x", ""},             // wrong length
    {"s00540004010011223344", ""},      // writes get no answer
    {"s005500040100abcd", ""},
    {"s00560004010001", ""},
    {"s00570004010008", ""},
    {"c", "1000kbps\r"},
    {"c1", "ok\r"},
    {"c7", "er\r"},
    {"a02", "1a2b\r"},
    {"a04", ""},
    {"a0", ""},
    {"b0005", ""},                      // more than 4 bytes
    {"bfe04", ""},                      // past the live-value area
    {"G", ""},
    {"hello", ""},
    {"s0058000000000", ""},
};
// clang-format on

std::unique_ptr<SBoxFixture> PreparedBox() {
    // Seeds the box so reads have known content: eight bytes at 0x40100, 0xCAFEF00D in the last
    // double word at 0x7FFFC, and 0x1A2B on analogue input 2.
    auto fixture = std::make_unique<SBoxFixture>();
    CEcuMemory& memory = fixture->box.Memory();
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    memory.Poke(0x40100, bytes, sizeof(bytes));
    memory.PokeDWord(0x7FFFC, 0xCAFEF00D);
    fixture->box.SetAnalogueInput(2, 0x1A2B);
    return fixture;
}

// One box per case, so no case depends on what an earlier one did.
TEST(BoxCommands, TableOfAnswers) {
    // Each command runs on a fresh box. For example, s005100040101 reads the word at the odd
    // address 0x40101 and answers 3456 from the bytes seeded there.
    for (const SCommandCase& command : kCommandCases) {
        auto fixture = PreparedBox();
        // The streamed text names the row that failed.
        EXPECT_EQ(fixture->Exchange(command.command), command.answer) << "command " << command.command;
    }
}

TEST(BoxCommandsLive, LiveDataIsTheLiveValueArea) {
    SBoxFixture fixture;
    // b reads the live-value area directly: b4002 takes two bytes at offset 0x40 and b0002 two
    // bytes at offset 0. The values set here therefore come back in hex, high byte first.
    fixture.box.Memory().SetLiveU16(live::kBatterySteps, 0x0227);
    fixture.box.Memory().SetLiveU16(live::kEngineRpm, 0x1B58);
    EXPECT_EQ(fixture.Exchange("b4002"), "0227\r");
    EXPECT_EQ(fixture.Exchange("b0002"), "1b58\r");
    EXPECT_EQ(fixture.Exchange("b0001"), "1b\r");
    // Four bytes give eight hex digits plus the carriage return.
    EXPECT_EQ(fixture.Exchange("b0004").size(), 9u);
}

TEST(BoxCommandsLive, BitRateSettingIsReportedAfterwards) {
    SBoxFixture fixture;
    EXPECT_EQ(fixture.Exchange("c2"), "ok\r");
    // After c2 the query reports 250 kbps and after c1 500 kbps; the refused c9 leaves the rate at
    // code 1.
    EXPECT_EQ(fixture.Exchange("c"), "250 kbps\r");
    EXPECT_EQ(fixture.Exchange("c1"), "ok\r");
    EXPECT_EQ(fixture.Exchange("c"), "500 kbps\r");
    EXPECT_EQ(fixture.Exchange("c9"), "er\r");
    EXPECT_EQ(fixture.Exchange("c"), "500 kbps\r");
    EXPECT_EQ(fixture.box.CanBitRateCode(), 1);
}

TEST(BoxCommandsLive, IdentityIsThirtyOneCharactersAndMayBeEchoed) {
    SBoxFixture plain;
    const std::string identity = plain.Exchange("q");
    // 31 characters plus the carriage return.
    ASSERT_EQ(identity.size(), 32u);
    EXPECT_EQ(identity.back(), '\r');

    SBoxConfig config;
    config.echoIdentity = true;
    SBoxFixture echoing(config);
    // With echoIdentity set, the command and a carriage return come first, followed by the same
    // identity.
    EXPECT_EQ(echoing.Exchange("q"), "q\r" + identity);
}

TEST(BoxCommandsLive, EcuRequestsWaitForGoAndStopAtStop) {
    // The false argument leaves the box not relaying, so requests bound for the ECU get no answer
    // until G.
    SBoxFixture fixture(SBoxConfig{}, false);
    EXPECT_FALSE(fixture.box.Relaying());
    EXPECT_EQ(fixture.Exchange("s005200000000"), "");
    EXPECT_EQ(fixture.Exchange("b0002"), "");
    // This write is dropped, which the read after G below confirms.
    EXPECT_EQ(fixture.Exchange("s00560004010055"), "");
    // The box itself still answers.
    EXPECT_EQ(fixture.Exchange("c"), "1000kbps\r");
    // a00 answers with four hex digits and a carriage return.
    EXPECT_EQ(fixture.Exchange("a00").size(), 5u);
    EXPECT_EQ(fixture.Exchange("q").size(), 32u);

    EXPECT_EQ(fixture.Exchange("G"), "");
    EXPECT_EQ(fixture.Exchange("s005200040100"), "00\r");  // the write before "G" did not happen
    EXPECT_EQ(fixture.Exchange("S"), "");
    // After S the ECU is silent again.
    EXPECT_EQ(fixture.Exchange("s005200040100"), "");

    SBoxConfig always;
    // With requireGo off, the box relays from the start even though the fixture has sent no G.
    always.requireGo = false;
    SBoxFixture relaying(always, false);
    EXPECT_EQ(relaying.Exchange("s005200040100"), "00\r");
}

TEST(BoxCommandsLive, EcuAnswersOnlyAtItsCanBitRate) {
    SBoxConfig config;
    config.ecuCanBitRateCode = 2;
    SBoxFixture fixture(config);
    // The ECU expects code 2, so at the default code and at code 1 it stays silent; only after c2
    // does the byte read answer with two digits and a carriage return.
    EXPECT_EQ(fixture.Exchange("s005200000000"), "");
    EXPECT_EQ(fixture.Exchange("c1"), "ok\r");
    EXPECT_EQ(fixture.Exchange("s005200000000"), "");
    EXPECT_EQ(fixture.Exchange("c2"), "ok\r");
    EXPECT_EQ(fixture.Exchange("s005200000000").size(), 3u);
}

TEST(BoxCommandsWrite, ElementWritesAreBigEndian) {
    SBoxFixture fixture;
    // s0054 writes four bytes, s0055 two and s0056 one, each given high byte first. Reading the
    // range back as a block shows them stored in that order at rising addresses.
    fixture.Exchange("s00540004020011223344");
    fixture.Exchange("s005500040210a1b2");
    fixture.Exchange("s00560004021f7e");
    EXPECT_EQ(fixture.Exchange("s00530004020004"), "11223344\r");
    EXPECT_EQ(fixture.Exchange("s00530004021002"), "a1b2\r");
    EXPECT_EQ(fixture.Exchange("s00520004021f"), "7e\r");
}

TEST(BoxCommandsWrite, BlockWriteTakesHeaderThenFrames) {
    SBoxFixture fixture;
    // The header names address 0x40300 and 0x10 = 16 bytes; each following s0057 line carries
    // eight bytes.
    EXPECT_EQ(fixture.Exchange("s00570004030010"), "");
    EXPECT_EQ(fixture.Exchange("s00570001020304050607"), "");
    EXPECT_EQ(fixture.Exchange("s005708090a0b0c0d0e0f"), "");
    // The announced 16 bytes are written; a third frame has nowhere to go.
    EXPECT_EQ(fixture.Exchange("s0057ffffffffffffffff"), "");
    // Reading 0x18 = 24 bytes shows the 16 written bytes followed by zeros, so the third frame
    // wrote nothing.
    EXPECT_EQ(fixture.Exchange("s00530004030018"), "000102030405060708090a0b0c0d0e0f0000000000000000\r");
}

TEST(BoxCommandsWrite, BlockWriteOfTheLargestCount) {
    SBoxFixture fixture;
    // Announces 0xf8 = 248 bytes at 0x40400, filled by 31 frames of eight bytes whose values count
    // up from 0.
    fixture.Exchange("s005700040400f8");
    std::string expected;
    for (int frame = 0; frame < 31; ++frame) {
        std::string digits;
        for (int i = 0; i < 8; ++i) {
            char byte[3];
            std::snprintf(byte, sizeof(byte), "%02x", (frame * 8 + i) & 0xFF);
            digits += byte;
        }
        fixture.Exchange("s0057" + digits);
        expected += digits;
    }
    std::string read;
    // Reads the data back in four blocks of 62 bytes (4 x 62 = 248) and drops each trailing
    // carriage return before joining them.
    for (std::uint32_t offset = 0; offset < 248; offset += 62) {
        char command[32];
        std::snprintf(command, sizeof(command), "s0053%08x%02x", 0x40400 + offset, 62);
        std::string answer = fixture.Exchange(command);
        ASSERT_FALSE(answer.empty());
        answer.pop_back();
        read += answer;
    }
    EXPECT_EQ(read, expected);
}

TEST(BoxCommandsWrite, FramesWithoutAValidHeaderAreIgnored) {
    SBoxFixture fixture;
    fixture.Exchange("s00570102030405060708");  // no header yet
    fixture.Exchange("s0057000405000c");        // 12 is no multiple of 8
    fixture.Exchange("s00571112131415161718");
    fixture.Exchange("s00570004050100");  // 256 is more than 248
    fixture.Exchange("s00572122232425262728");
    // All three frames were dropped, so the eight bytes at 0x40500 are still zero.
    EXPECT_EQ(fixture.Exchange("s00530004050008"), "0000000000000000\r");
}

TEST(BoxCommandsStaticTable, EveryEntryNamesAReadableVariable) {
    SBoxFixture fixture;
    // s0053 with the address ffffffff answers the offset of the static table: eight hex digits
    // plus the carriage return.
    std::string offsetAnswer = fixture.Exchange("s0053ffffffff");
    ASSERT_EQ(offsetAnswer.size(), 9u);
    const std::uint32_t offset =
        static_cast<std::uint32_t>(std::stoul(offsetAnswer.substr(0, 8), nullptr, 16));
    for (std::uint32_t i = 0; i < kStaticTableEntries; ++i) {
        char command[32];
        // Each entry is six bytes: a four-byte address, a byte giving the variable's size, and one
        // more byte.
        std::snprintf(command, sizeof(command), "s0053%08x06", offset + 6 * i);
        const std::string entry = fixture.Exchange(command);
        ASSERT_EQ(entry.size(), 13u) << i;
        const auto address = static_cast<std::uint32_t>(std::stoul(entry.substr(0, 8), nullptr, 16));
        const int size = std::stoi(entry.substr(8, 2), nullptr, 16);
        ASSERT_TRUE(size == 1 || size == 2 || size == 4) << i;
        // Picks the read whose width matches the size: s0052 for one byte, s0051 for two, s0050
        // for four. A two-byte entry thus expects four hex digits plus the carriage return.
        const char* prefix = size == 1 ? "s0052" : size == 2 ? "s0051" : "s0050";
        std::snprintf(command, sizeof(command), "%s%08x", prefix, address);
        EXPECT_EQ(fixture.Exchange(command).size(), static_cast<std::size_t>(2 * size + 1)) << i;
    }
    // Entry 0 is the RAM calibration, whose first byte is the title's.
    EXPECT_EQ(fixture.Exchange("s00530003f00006"), "000400000100\r");
}

TEST(BoxCommandsLiveValues, StartWithTheEngineIdling) {
    SBoxFixture fixture;
    EXPECT_EQ(fixture.Exchange("b0002"), "044c\r");          // 1100 rpm
    EXPECT_EQ(fixture.Exchange("b4002"), "0228\r");          // 13.8 V in 25 mV steps
    EXPECT_EQ(fixture.Exchange("s00510004800a"), "35e8\r");  // 13800 mV
}

TEST(BoxCommandsLiveValues, FollowTheDrivingModel) {
    SBoxConfig config;
    config.seed = 7;
    SBoxFixture fixture(config);
    // The box and a driving model built with the same seed and advanced by the same 12.5 s must
    // agree. Each live value is therefore the model's state, scaled and rounded: speed in tenths
    // of km/h, lateral acceleration in thousandths of g as a signed word, and battery in
    // millivolts.
    fixture.box.Advance(12.5);
    common::CDrivingModel model(7);
    model.Step(12.5);
    const common::SDriveState& s = model.State();
    const CEcuMemory& memory = fixture.box.Memory();
    EXPECT_EQ(*memory.ReadWord(kLiveValues + live::kEngineRpm),
              static_cast<std::uint16_t>(std::lround(s.engineRpm)));
    EXPECT_EQ(*memory.ReadWord(kLiveValues + live::kVehicleSpeed),
              static_cast<std::uint16_t>(std::lround(s.speedKmh * 10)));
    EXPECT_EQ(*memory.ReadByte(kLiveValues + live::kGear), s.gear);
    EXPECT_EQ(static_cast<std::int16_t>(*memory.ReadWord(kLiveValues + live::kLateralAcc)),
              static_cast<std::int16_t>(std::lround(s.latAccG * 1000)));
    EXPECT_EQ(*memory.ReadWord(kLiveValues + live::kBattery),
              static_cast<std::uint16_t>(std::lround(s.batteryV * 1000)));
    // A running ECU with a charged battery passes the live pages' ignition check.
    EXPECT_GT(*memory.ReadWord(kLiveValues + live::kBatterySteps), 284);
    EXPECT_GT(s.speedKmh, 10.0);
}

TEST(BoxCommandsExtension, AHandlerWithAModeClaimsLinesBeforeTheMemoryCommands) {
    SBoxFixture fixture;
    std::vector<std::string> frames;
    bool programming = false;
    // Lines starting with s0050 go to the handler first. Returning std::nullopt passes a line on
    // to the normal commands, an empty SAnswer swallows it with no output, and the answer below
    // sends 06 with a carriage return appended.
    fixture.box.AddHandler("s0050", [&](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line == "s00500123456789abcdef") {
            programming = true;
            return CBox::SAnswer{};
        }
        // Outside programming mode, or for lines that are not 21 characters long such as the reads
        // below, the handler declines.
        if (!programming || line.size() != 21) return std::nullopt;
        frames.emplace_back(line);
        return CBox::SAnswer{true, "06", false};
    });
    fixture.box.Memory().PokeDWord(0x40100, 0x01020304);
    EXPECT_EQ(fixture.Exchange("s005000040100"), "01020304\r");
    EXPECT_EQ(fixture.Exchange("s00500004000000000010"), "");  // not the handler's yet: ignored
    EXPECT_EQ(fixture.Exchange("s00500123456789abcdef"), "");
    // Once the guard line has switched the handler on, the same 21-character line is claimed and
    // answered.
    EXPECT_EQ(fixture.Exchange("s00500004000000000010"), "06\r");
    EXPECT_EQ(fixture.Exchange("s005000040100"), "01020304\r");  // reads still reach the memory commands
    EXPECT_EQ(frames.size(), 1u);
    fixture.box.AddHandler("m", [](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "m") return std::nullopt;
        // With the last flag set, the text is sent exactly as given, including the embedded
        // carriage return, and no carriage return is appended.
        return CBox::SAnswer{true, std::string("\x01\x02\r\x03", 4), true};
    });
    EXPECT_EQ(fixture.Exchange("m"), std::string("\x01\x02\r\x03", 4));
}

}  // namespace
}  // namespace ecusim::test
