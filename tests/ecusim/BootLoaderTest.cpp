// The ECU's ignition and boot loader: announcements, the guard window, programming frames into
// flash, the check value and the reboot into what was written.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "BoxTestSupport.h"
#include "common/ProgrammingGuard.h"

namespace ecusim::test {
namespace {

// Sent before a programming header; the boot loader gives no answer to a header that lacks it, as
// the wrong-guard test shows.
constexpr const char* kGuard = "s0050a55a0ff0c33c9669";
// Reads one byte of RAM at 0x40000; an answer shows that the program, not the boot loader, is
// running.
constexpr const char* kReadRam = "s005200040000";

// Builds a programming frame from exactly eight bytes: the s0050 prefix followed by 16 lowercase
// hex digits, high nibble first. Bytes 0xE0 and 0xE1 therefore begin the line as s0050e0e1.
std::string Frame(const std::uint8_t* bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line = "s0050";
    for (int i = 0; i < 8; ++i) {
        line.push_back(kDigits[bytes[i] >> 4]);
        line.push_back(kDigits[bytes[i] & 0xF]);
    }
    return line;
}

struct SIgnitionFixture : SBoxFixture {
    // Switches the ignition off and on again, so every test that uses this fixture starts at the
    // boot loader's start-up with its announcements pending.
    explicit SIgnitionFixture(SBoxConfig config = {}) : SBoxFixture(config) {
        box.SetIgnition(false);
        box.SetIgnition(true);
    }
    // Everything due within seconds from now.
    std::string OutputWithin(double seconds) {
        std::string out;
        const auto end = clock.now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(seconds));
        // Moves the fake clock to each due time in turn, never backward, and collects output until
        // nothing is due or the next event lies past the end. The clock then rests at the end even
        // if output stopped earlier.
        while (auto due = box.NextDueTime()) {
            if (*due > end) break;
            clock.now = std::max(clock.now, *due);
            out += box.TakeOutput();
        }
        clock.now = end;
        return out;
    }
};

TEST(Ignition, OffTheEcuAnswersNothingAndTheBoxStillDoes) {
    SBoxFixture fixture;
    // With the ignition on, the RAM read answers the byte 0x56. With it off, the ECU answers
    // neither memory nor live-value reads, while the box's own bit-rate query still answers.
    EXPECT_EQ(fixture.Exchange(kReadRam), "56\r");
    fixture.box.SetIgnition(false);
    EXPECT_FALSE(fixture.box.IgnitionOn());
    EXPECT_EQ(fixture.Exchange(kReadRam), "");
    EXPECT_EQ(fixture.Exchange("b0002"), "");
    EXPECT_EQ(fixture.Exchange("c"), "1000kbps\r");
}

TEST(Ignition, OnTheBootLoaderAnnouncesItselfThenTheProgramStartsFromFlash) {
    SIgnitionFixture fixture;
    // Three announcements arrive within the first 0.1 s while the boot loader waits; only after a
    // further 3 s does the program run and answer reads.
    EXPECT_EQ(fixture.OutputWithin(0.1), "05\r05\r05\r");
    EXPECT_EQ(fixture.Exchange(kReadRam), "");  // still in the boot loader
    EXPECT_FALSE(fixture.box.EcuRunning());
    fixture.clock.Step(3.0);
    EXPECT_TRUE(fixture.box.EcuRunning());
    EXPECT_EQ(fixture.Exchange(kReadRam), "56\r");
}

TEST(Ignition, StartingTheProgramLoadsTheRamCalibrationFromItsFlashCopy) {
    SBoxFixture fixture;
    // Writes byte 0x41 into RAM at 0x40000. After the ignition cycle the RAM reads 0x56 again,
    // because the program reloads it from the flash copy.
    fixture.Exchange("s00560004000041");  // an edit in RAM, never saved
    EXPECT_EQ(fixture.Exchange(kReadRam), "41\r");
    fixture.box.SetIgnition(false);
    fixture.box.SetIgnition(true);
    fixture.clock.Step(3.1);
    EXPECT_EQ(fixture.box.TakeOutput(), "05\r05\r05\r");
    EXPECT_EQ(fixture.Exchange(kReadRam), "56\r");
}

TEST(Ignition, AnnouncementsAreLostWhileTheBoxDoesNotRelay) {
    // The false argument makes a box that does not relay, so the announcements never reach the
    // output.
    SBoxFixture fixture(SBoxConfig{}, false);
    fixture.box.SetIgnition(false);
    fixture.box.SetIgnition(true);
    fixture.clock.Step(1.0);
    EXPECT_EQ(fixture.box.TakeOutput(), "");
}

TEST(BootLoader, ProgramsFramesIntoFlashAndAnswersTheCheckValue) {
    SIgnitionFixture fixture;
    fixture.OutputWithin(1.0);
    std::vector<std::uint8_t> data(24);
    // Bytes 0xE0 to 0xF7, sent below as three frames of eight.
    std::iota(data.begin(), data.end(), std::uint8_t{0xE0});
    EXPECT_EQ(fixture.Exchange(kGuard), "");
    // The header announces 0x18 = 24 bytes and is acknowledged with 06 once the guard has been
    // given.
    EXPECT_EQ(fixture.Exchange("s00500003000000000018"), "06\r");
    EXPECT_EQ(fixture.Exchange(Frame(&data[0])), "");
    EXPECT_FALSE(fixture.box.ProgramValid());  // half written
    EXPECT_EQ(fixture.Exchange(Frame(&data[8])), "");
    // The check value is the 16-bit sum of all the bytes: 0xE0 to 0xF7 add up to 5652 = 0x1614, so
    // the third frame is answered with 1614 and a carriage return.
    const std::uint16_t sum = static_cast<std::uint16_t>(std::accumulate(data.begin(), data.end(), 0));
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04x\r", sum);
    EXPECT_EQ(fixture.Exchange(Frame(&data[16])), expected);

    EXPECT_TRUE(fixture.box.ProgramValid());
    EXPECT_TRUE(fixture.box.EcuRunning());
    EXPECT_EQ(fixture.box.CompletedProgrammingRuns(), 1u);
    std::vector<std::uint8_t> flash(24), ram(24);
    fixture.box.Memory().ReadBlock(kFlashCalibrationCopy, flash.data(), 24);
    fixture.box.Memory().ReadBlock(kRamCalibration, ram.data(), 24);
    EXPECT_EQ(flash, data);
    // After the last frame the ECU reboots, so RAM holds the same 24 bytes as the flash copy.
    EXPECT_EQ(ram, data);  // rebooted into what was written
}

TEST(BootLoader, HeadersOutsideFlashOrNotInWholeFramesAreRefused) {
    for (const char* header : {"s00500004000000000008", "s00500003fff800000010", "s0050000300000000000c",
                               "s00500003000400000008", "s00500003000000000000"}) {
        SCOPED_TRACE(header);
        SIgnitionFixture fixture;
        fixture.OutputWithin(1.0);
        fixture.Exchange(kGuard);
        // Each of these headers gets the refusal 15 and leaves the existing program valid; the
        // scoped trace names the header that failed.
        EXPECT_EQ(fixture.Exchange(header), "15\r");
        EXPECT_TRUE(fixture.box.ProgramValid());
    }
}

TEST(BootLoader, AWrongGuardLeavesTheHeaderUnanswered) {
    SIgnitionFixture fixture;
    fixture.OutputWithin(1.0);
    // Without the right guard, the header gets no answer at all, not even the refusal.
    EXPECT_EQ(fixture.Exchange("s00500123456789abcdef"), "");
    EXPECT_EQ(fixture.Exchange("s00500003000000000008"), "");
    // The guard is configurable, as the link library's setting is.
    SBoxConfig config;
    config.programmingGuard = 0x0123456789ABCDEFull;
    SIgnitionFixture other(config);
    other.OutputWithin(1.0);
    // Under this configuration the line that was ignored above is the guard, so the same header is
    // now acknowledged.
    other.Exchange("s00500123456789abcdef");
    EXPECT_EQ(other.Exchange("s00500003000000000008"), "06\r");
}

TEST(BootLoader, ADamagedFrameIsRefusedAndTheEcuStaysInItsBootLoader) {
    SIgnitionFixture fixture;
    // Arms the frame-garbling fault before programming starts; the second frame below is then
    // refused with 15.
    fixture.box.Faults().garbleFrame.at = 1;
    fixture.OutputWithin(1.0);
    fixture.Exchange(kGuard);
    ASSERT_EQ(fixture.Exchange("s00500003000000000010"), "06\r");
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    fixture.Exchange(Frame(bytes));
    EXPECT_EQ(fixture.Exchange(Frame(bytes)), "15\r");
    EXPECT_FALSE(fixture.box.ProgramValid());
    fixture.box.SetIgnition(false);
    fixture.box.SetIgnition(true);
    // With no valid program, the boot loader keeps control after its announcements even ten
    // seconds on, and RAM reads stay unanswered.
    EXPECT_EQ(fixture.OutputWithin(10.0), "05\r05\r05\r");
    EXPECT_FALSE(fixture.box.EcuRunning());
    EXPECT_EQ(fixture.Exchange(kReadRam), "");
}

TEST(BootLoader, IgnitionOffMidProgrammingLeavesNoValidProgram) {
    SIgnitionFixture fixture;
    fixture.OutputWithin(1.0);
    fixture.Exchange(kGuard);
    ASSERT_EQ(fixture.Exchange("s00500003000000000010"), "06\r");
    // Switching the ignition off after the header but before any frame leaves the program invalid.
    fixture.box.SetIgnition(false);
    EXPECT_FALSE(fixture.box.ProgramValid());
}

TEST(Logger, ItemsConfigureAndStartStopAndQueriesAnswer) {
    SBoxFixture fixture;
    EXPECT_EQ(fixture.Exchange("l73"), "00000000\r");
    // Sends all 4201 items, indices 0 to 4200. Each line is c, then the index's low byte and high
    // byte in hex, then the 32-bit value, so index 4200 is written as c6810.
    for (std::uint32_t i = 0; i < 4201; ++i) {
        char line[16];
        // Item 4199 holds the marker of a complete block, little-endian.
        const unsigned value = i == 4199 ? 0xaaaa5555u : i;
        std::snprintf(line, sizeof line, "c%02x%02x%08x", i & 0xFF, (i >> 8) & 0xFF, value);
        EXPECT_EQ(fixture.Exchange(line), "");
    }
    EXPECT_EQ(fixture.box.LoggerItemsReceived(), 4201u);
    // Item 300 holds 300 = 0x12c, and its four bytes in the block end with 01 and then 2c.
    EXPECT_EQ(fixture.box.LoggerBlock()[4 * 300 + 2], 0x01);
    EXPECT_EQ(fixture.box.LoggerBlock()[4 * 300 + 3], 0x2c);
    // l73 answers differently once a complete block has configured the logger, again after ST and
    // again after SP.
    EXPECT_EQ(fixture.Exchange("l73"), "00000006\r");
    EXPECT_EQ(fixture.Exchange("ST"), "");
    EXPECT_EQ(fixture.Exchange("l73"), "00000010\r");
    fixture.clock.Step(1.5);
    EXPECT_EQ(fixture.Exchange("l74"), "00000096\r");
    EXPECT_EQ(fixture.Exchange("SP"), "");
    EXPECT_EQ(fixture.Exchange("l73"), "00000012\r");
    // The bit-rate commands share the prefix and still answer.
    EXPECT_EQ(fixture.Exchange("c"), "1000kbps\r");
    EXPECT_EQ(fixture.Exchange("c1"), "ok\r");
}

TEST(Logger, AnIncompleteBlockDoesNotConfigureAndBadItemsAreIgnored) {
    SBoxFixture fixture;
    // c6810 is index 4200; without the marker item the block stays incomplete and the logger stays
    // unconfigured.
    EXPECT_EQ(fixture.Exchange("c6810000000ff"), "");  // last item, no marker
    EXPECT_EQ(fixture.Exchange("l73"), "00000000\r");
    EXPECT_EQ(fixture.Exchange("c6910000000ff"), "");  // index 4201: beyond the block
    EXPECT_EQ(fixture.Exchange("c00zz000000ff"), "");
    // Of the three item lines, only the first is counted; the out-of-range line and the non-hex
    // line are dropped.
    EXPECT_EQ(fixture.box.LoggerItemsReceived(), 1u);
    EXPECT_EQ(fixture.Exchange("ST"), "");
    EXPECT_EQ(fixture.Exchange("l73"), "00000000\r");  // not configured: does not start
}

}  // namespace
}  // namespace ecusim::test
