// Flash programming against the simulator's boot loader, asserting on the exact lines on the
// wire, and every way a programming run can fail ending in its message and result in time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "FlashProgrammer.h"
#include "HexText.h"
#include "LinkFixture.h"
#include "common/ProgrammingGuard.h"

namespace ecutalk::test {
namespace {

using ::testing::ElementsAre;

// The address every programming run here targets; its header shows it as the eight hex digits
// "00030000", in the way the refused 0x70000 run below shows "00070000".
constexpr std::uint32_t kFlashCal = ecusim::kFlashCalibrationCopy;

// Global because RecordFrame is handed over as a plain function with no context to carry a vector;
// SetUp clears it, so each test sees only its own frame indices.
std::vector<unsigned int> g_frames;
// Frame callback for ProgBlock: keeps each index it is given, in order, so tests can assert which
// frames the programmer reported.
void RecordFrame(unsigned int index) { g_frames.push_back(index); }

// The scripted interaction, with a hand on the ignition: the tuner switches it on while the
// library waits for the ECU (after a few polls of the wait, as a person would).
class CTunerAtTheWheel final : public common::IUserInteraction {
  public:
    // Holds the scripted interaction by reference; the fixture's ui is built in the base class
    // before this member, so it outlives the wrapper.
    explicit CTunerAtTheWheel(common::CScriptedInteraction& ui) : ui_(ui) {}
    // Every method except PumpMessages forwards unchanged, so each dialog, wait and message still
    // lands in the scripted interaction's records that tests inspect.
    common::EAnswer Message(const std::string& text, const std::string& caption, common::EButtons buttons,
                            common::EIcon icon) override {
        return ui_.Message(text, caption, buttons, icon);
    }
    std::optional<std::string> AskText(const std::string& c, const std::string& p, const std::string& i,
                                       bool m) override {
        return ui_.AskText(c, p, i, m);
    }
    std::string OpenFile(const std::string& t, const std::string& s, const std::string& f) override {
        return ui_.OpenFile(t, s, f);
    }
    std::string SaveFile(const std::string& t, const std::string& s, const std::string& f) override {
        return ui_.SaveFile(t, s, f);
    }
    std::string ChooseFolder(const std::string& t, const std::string& s) override {
        return ui_.ChooseFolder(t, s);
    }
    void ShowWait(const std::string& title, const std::string& text) override { ui_.ShowWait(title, text); }
    void HideWait() override { ui_.HideWait(); }
    void OpenProgress(const std::string& t, const std::string& x, std::int64_t m) override {
        ui_.OpenProgress(t, x, m);
    }
    void UpdateProgress(std::int64_t p, const std::string& t) override { ui_.UpdateProgress(p, t); }
    void CloseProgress() override { ui_.CloseProgress(); }
    void BeginBusy() override { ui_.BeginBusy(); }
    void EndBusy() override { ui_.EndBusy(); }
    // Counts pumps and fires the action once, when the count first equals pumpsBeforeAction; later
    // pumps pass the mark and do nothing, so tests reset pumps to 0 to arm it for another run, and
    // a null action fires nothing.
    void PumpMessages() override {
        ui_.PumpMessages();
        if (++pumps == pumpsBeforeAction && action) action();
    }
    bool EscapePressed() override { return ui_.EscapePressed(); }

    int pumps = 0;
    // With the default 3, the ignition goes on at the third pump of the wait for the ECU.
    int pumpsBeforeAction = 3;
    std::function<void()> action;

  private:
    common::CScriptedInteraction& ui_;
};

class FlashTest : public LinkFixture {
  protected:
    // tuner is declared before flash, so it is constructed first and the programmer gets a live
    // interaction; protocol, link, clock and settings come from the fixture.
    FlashTest() : tuner(ui), flash(protocol, link, clock, settings, tuner) {}
    // With the ignition off the programmer has to wait for the ECU, and the tuner's action
    // switches it on during that wait; startMs is taken after opening, so Spent counts only the
    // test's own work.
    void SetUp() override {
        g_frames.clear();
        box.SetIgnition(false);
        tuner.action = [this] { box.SetIgnition(true); };
        OpenQuietly();
        startMs = clock.ElapsedMs();
    }
    double Spent() const { return clock.ElapsedMs() - startMs; }
    // Consecutive bytes from 0x31, e.g. n = 8 gives 0x31..0x38; the byte type wraps past 0xff for
    // long runs such as 800.
    static std::vector<std::uint8_t> Pattern(std::size_t n) {
        std::vector<std::uint8_t> data(n);
        std::iota(data.begin(), data.end(), std::uint8_t{0x31});
        return data;
    }
    // Reads the simulator's memory directly, not over the wire; a failed read is flagged by the
    // EXPECT but still yields a zero-filled vector.
    std::vector<std::uint8_t> Flash(std::uint32_t address, std::uint32_t length) const {
        std::vector<std::uint8_t> bytes(length);
        EXPECT_TRUE(box.Memory().ReadBlock(address, bytes.data(), length));
        return bytes;
    }
    // Lines sent from the guard on.
    std::vector<std::string> Programming() const {
        const std::vector<std::string> sent = Sent();
        const auto guard = std::find(sent.begin(), sent.end(),
                                     CFlashProgrammer::GuardLine(common::kDefaultProgrammingGuard));
        return {guard, sent.end()};
    }

    CTunerAtTheWheel tuner;
    CFlashProgrammer flash;
    double startMs = 0;
};

// Thirteen bytes round up to 16: the header's length field reads 00000010, and each frame carries
// 8 bytes as 16 hex digits, the last three padded with ff.
TEST_F(FlashTest, ThirteenBytesGoAsGuardHeaderOf16AndTwoFramesPaddedWithFF) {
    const std::uint8_t data[13] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76,
                                   0x87, 0x98, 0xa9, 0xba, 0xcb, 0xdc};
    ASSERT_TRUE(flash.ProgBlock(kFlashCal, data, 13, &RecordFrame));

    EXPECT_THAT(Sent(), ElementsAre("s0050a55a0ff0c33c9669", "s00500003000000000010", "s00501021324354657687",
                                    "s005098a9bacbdcffffff"));
    EXPECT_THAT(g_frames, ElementsAre(0u, 1u));
    const std::vector<std::uint8_t> expected = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                                0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xff, 0xff, 0xff};
    EXPECT_EQ(Flash(kFlashCal, 16), expected);
    // The ECU has rebooted into what was written: its RAM calibration comes from the flash copy.
    EXPECT_TRUE(box.EcuRunning());
    EXPECT_EQ(Flash(ecusim::kRamCalibration, 16), expected);
    EXPECT_EQ(box.CompletedProgrammingRuns(), 1u);
    const auto* wait = ui.Last(common::EInteraction::WaitShow);
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->caption, "Ready to Program ECU");
    EXPECT_EQ(wait->text, "Switch ON Ignition");
    EXPECT_FALSE(ui.waitVisible);
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_EQ(protocol.GetError(), kErrorNone);
}

TEST_F(FlashTest, TheGuardComesFromTheSettingAndAWrongOneIsNotTaken) {
    settings.WriteText(common::kVantorKey, common::kProgrammingGuardValue, "0123456789ABCDEF");
    const auto data = Pattern(8);
    // The boot loader expects the built-in guard, so it never acknowledges the header.
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    // The guard setting's text follows s0050 in lower case.
    EXPECT_EQ(Sent().front(), "s00500123456789abcdef");
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"4 No Response from ECU - Check Connections!"});

    // A malformed setting falls back to the built-in value.
    settings.WriteText(common::kVantorKey, common::kProgrammingGuardValue, "not a guard");
    // Re-arms the scene: ignition off, pumps back to 0 so the tuner switches it on again, and the
    // wire cleared so Sent().front() is this run's first line.
    box.SetIgnition(false);
    tuner.pumps = 0;
    transport.wire.clear();
    EXPECT_TRUE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    EXPECT_EQ(Sent().front(), "s0050a55a0ff0c33c9669");
}

TEST_F(FlashTest, EscapeWhileWaitingForTheEcuEndsWithNothingSent) {
    // No action, so the ignition stays off and only the escape after five polls ends the wait.
    tuner.action = nullptr;
    ui.escapeAfterPolls = 5;
    const auto data = Pattern(64);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 64, &RecordFrame));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_FALSE(ui.waitVisible);
    EXPECT_TRUE(g_frames.empty());
    EXPECT_EQ(protocol.GetError(), kErrorFailedProgram);
}

TEST_F(FlashTest, APortThatClosesWhileWaitingReportsNoResponse) {
    // The port closes at the third pump, before anything is sent, and the run reports a time-out
    // rather than a missing header answer.
    tuner.action = [this] { link.Close(); };
    const auto data = Pattern(8);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    ASSERT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Timeout with no Response from ECU - Check Connections!"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "ERROR!");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FlashTest, AFirstLineOtherThan05EndsTheRunBeforeTheGuard) {
    // The box's first line is "42" instead of the boot loader's "05"; the run fails with no line
    // sent and no message shown.
    tuner.action = [this] { box.Emit("42\r"); };
    const auto data = Pattern(8);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(FlashTest, NoAnswerToTheHeaderReportsWithinFiveSecondsAndSendsNoFrame) {
    box.Faults().noHeaderAck.next = 1;
    const auto data = Pattern(64);
    const std::vector<std::uint8_t> before = Flash(kFlashCal, 64);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 64, &RecordFrame));
    const double spent = Spent();

    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"4 No Response from ECU - Check Connections!"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "ERROR!");
    EXPECT_THAT(Programming(), ElementsAre("s0050a55a0ff0c33c9669", "s00500003000000000040"));
    EXPECT_TRUE(g_frames.empty());
    // Announcements, one quiet second, guard and header with their pauses, the 5 s answer window.
    EXPECT_GE(spent, 5000);
    EXPECT_LE(spent, 40 + 1000 + 100 + 5000 + 3 * CFlashProgrammer::kFirstLinePollMs + 50);
    // A header left unanswered writes nothing: the flash copy is byte for byte as before.
    EXPECT_EQ(Flash(kFlashCal, 64), before);
}

TEST_F(FlashTest, AHeaderOutsideFlashIsRefusedWithoutFrames) {
    const auto data = Pattern(16);
    EXPECT_FALSE(flash.ProgBlock(0x70000, data.data(), 16, &RecordFrame));
    EXPECT_THAT(Programming(), ElementsAre("s0050a55a0ff0c33c9669", "s00500007000000000010"));
    EXPECT_TRUE(g_frames.empty());
    EXPECT_TRUE(ui.MessageTexts().empty());
    // The refused header leaves the existing program valid.
    EXPECT_TRUE(box.ProgramValid());
}

TEST_F(FlashTest, AGarbledFrameFailsTheRunAndLeavesTheEcuInItsBootLoader) {
    // 32 bytes make four frames; the callback still reports all four indices though the third
    // frame is garbled, and the run leaves the program invalid and the ECU in its boot loader.
    box.Faults().garbleFrame.at = 2;
    const auto data = Pattern(32);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 32, &RecordFrame));
    EXPECT_THAT(g_frames, ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_FALSE(box.ProgramValid());
    EXPECT_FALSE(box.EcuRunning());
    // What a tuner then sees: the ECU answers nothing, even after switching it off and on.
    box.SetIgnition(false);
    box.SetIgnition(true);
    // Five seconds is past the boot loader's window, so a valid program would have started by now.
    clock.SleepMs(5000);
    EXPECT_EQ(protocol.GetByte(ecusim::kRamCalibration), 0);
    EXPECT_EQ(protocol.GetError(), kErrorFailedRead);
    // Programming again brings it back.
    box.SetIgnition(false);
    tuner.pumps = 0;
    EXPECT_TRUE(flash.ProgBlock(kFlashCal, data.data(), 32, nullptr));
    EXPECT_TRUE(box.EcuRunning());
    EXPECT_EQ(Flash(kFlashCal, 32), data);
}

TEST_F(FlashTest, ABoxThatVanishesMidProgrammingFailsAtTheNextFrame) {
    // 80 bytes make ten frames; indices 0..3 are reported, but only three frame lines reach the
    // wire, the fourth send failing on the vanished box.
    box.Faults().vanishAtFrame.at = 3;
    const auto data = Pattern(80);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 80, &RecordFrame));
    EXPECT_THAT(g_frames, ElementsAre(0u, 1u, 2u, 3u));
    EXPECT_EQ(Programming().size(), 2u + 3u);  // guard, header, the three frames it took
    EXPECT_LE(Spent(), 40 + 1000 + 100 + 100 + 4 * 2 + 3 * CFlashProgrammer::kFirstLinePollMs);
    EXPECT_EQ(protocol.GetError(), kErrorFailedProgram);
}

TEST_F(FlashTest, FastCommunicationPacesFramesBy200Microseconds) {
    protocol.SetFastComms(true);
    const auto data = Pattern(800);
    const int before = clock.preciseSleeps;
    ASSERT_TRUE(flash.ProgBlock(kFlashCal, data.data(), 800, nullptr));
    // 800 bytes are 100 frames, and the count shows exactly one precise sleep per frame.
    EXPECT_EQ(clock.preciseSleeps - before, 100);
    EXPECT_EQ(Flash(kFlashCal, 800), data);
}

TEST_F(FlashTest, ProgrammingForgetsTheStaticTableOffset) {
    box.SetIgnition(true);
    // GetRAMStart caches the static table offset, which the later run must reset to 0.
    clock.SleepMs(4000);  // the program starts once the boot loader's window has passed
    EXPECT_EQ(protocol.GetRAMStart(0), ecusim::kRamCalibration);
    EXPECT_NE(protocol.CachedStaticTableOffset(), 0u);
    box.SetIgnition(false);
    const auto data = Pattern(8);
    ASSERT_TRUE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    EXPECT_EQ(protocol.CachedStaticTableOffset(), 0u);
}

TEST_F(FlashTest, NothingToProgramIsRefusedBeforeAnythingIsSentOrShown) {
    const auto data = Pattern(8);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 0, nullptr));
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, nullptr, 8, nullptr));
    EXPECT_TRUE(Sent().empty());
    // No records at all: the refusal comes before any wait dialog, message or progress.
    EXPECT_TRUE(ui.records.empty());
}

TEST_F(FlashTest, AClosedPortIsOpenedAndRelayingStartedFirst) {
    link.Close();
    const auto data = Pattern(8);
    ASSERT_TRUE(flash.ProgBlock(kFlashCal, data.data(), 8, nullptr));
    // The programmer reopened the port and sent "G", which starts relaying, before its first
    // programming line.
    EXPECT_EQ(Sent().front(), "G");
}

TEST_F(FlashTest, AFailedSendOfTheGuardFails) {
    tuner.action = [this] {
        box.SetIgnition(true);
        // Writes fail from the moment the ECU comes up, so the guard's send is the first to fail:
        // no frame and no message follow.
        transport.FailWrites(true);
    };
    const auto data = Pattern(8);
    EXPECT_FALSE(flash.ProgBlock(kFlashCal, data.data(), 8, &RecordFrame));
    EXPECT_TRUE(g_frames.empty());
    EXPECT_TRUE(ui.MessageTexts().empty());
}

// A boot loader that repeats its announcement every 100 ms until the guard comes, and starts the
// program in flash when none has come 3 s after power-on. The lines that follow the first "05" are
// let pass for a second counted from that "05", not for as long as they keep coming.
class CRepeatingBootLoader final : public ITransport {
  public:
    explicit CRepeatingBootLoader(CFakeClock& clock) : clock_(clock) {}

    // Opening always succeeds; the assignment's value is the result.
    bool Open(const std::string&, std::uint32_t) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Splits the written bytes into lines at carriage returns; a line without its return stays in
    // line_ until a later write completes it.
    bool Write(std::string_view bytes, int) override {
        for (char c : bytes) {
            if (c != '\r') {
                line_.push_back(c);
                continue;
            }
            Take(line_);
            line_.clear();
        }
        return true;
    }
    // Power-on is the first read, not the open, so the 3 s window counts from when the programmer
    // first listens.
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override {
        if (!poweredAt_) {
            poweredAt_ = clock_.Now();
            nextAnnouncement_ = clock_.Now();
        }
        const auto deadline = clock_.Now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // If an announcement falls due within this read's wait, the clock jumps to it and "05" is
        // queued, the next one 100 ms later; otherwise the clock runs to the deadline and the read
        // returns nothing, as a time-out would.
        if (pending_.empty() && Announcing() && nextAnnouncement_ <= deadline) {
            clock_.AdvanceTo(nextAnnouncement_);
            pending_ = "05\r";
            nextAnnouncement_ += std::chrono::milliseconds(100);
        }
        if (pending_.empty()) {
            clock_.AdvanceTo(deadline);
            return 0;
        }
        const std::size_t n = std::min(capacity, pending_.size());
        std::copy_n(pending_.data(), n, buffer);
        pending_.erase(0, n);
        return n;
    }
    std::vector<std::string> ListPorts() const override { return {}; }
    std::uint32_t LastError() const override { return 0; }

    std::vector<std::string> lines;

  private:
    // Announcements stop once the guard is taken or 3 s after power-on, whichever comes first.
    bool Announcing() const { return !guardTaken_ && clock_.Now() < *poweredAt_ + std::chrono::seconds(3); }
    // Every line is recorded, "G" too, but only s0050 lines move the state: guard, then header,
    // then frames.
    void Take(const std::string& line) {
        lines.push_back(line);
        if (!line.starts_with("s0050")) return;
        if (!guardTaken_) {
            // A guard that is wrong or comes after the window is not taken, and the next s0050
            // line is checked as a guard again.
            guardTaken_ =
                Announcing() && line == CFlashProgrammer::GuardLine(common::kDefaultProgrammingGuard);
        } else if (frames_ < 0) {
            // The header's 8 hex digits after the address are the byte length:
            // "s00500003000000000010" gives 0x10 = 16 bytes, so 2 frames, and the header is
            // answered "06".
            frames_ = static_cast<int>(HexValue(std::string_view(line).substr(13, 8)) / 8);
            pending_ += "06\r";
        } else if (--frames_ == 0) {
            pending_ += "1234\r";
        }
    }

    CFakeClock& clock_;
    bool open_ = false;
    std::string line_;
    std::string pending_;
    std::optional<IClock::TimePoint> poweredAt_;
    IClock::TimePoint nextAnnouncement_{};
    bool guardTaken_ = false;
    // -1 means no header has come yet after the guard.
    int frames_ = -1;
};

TEST(FlashAnnouncement, ABootLoaderThatRepeatsItsAnnouncementIsProgrammed) {
    CFakeClock clock;
    CRepeatingBootLoader bootLoader(clock);
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    // The link's port name comes from the settings; this transport accepts any name.
    settings.WriteText(common::kVantorKey, kComPortValue, "ttyBOOT");
    CSerialLink link(bootLoader, clock, settings);
    CEcuProtocol protocol(link, clock, settings, ui);
    CFlashProgrammer flash(protocol, link, clock, settings, ui);
    const std::uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    // Plain scripted interaction with no ignition action: this boot loader announces by itself
    // from the first read, and the wire shows "G", guard, header with length 0x10, and two 8-byte
    // frames holding 01..10.
    EXPECT_TRUE(flash.ProgBlock(kFlashCal, data, 16, nullptr));
    EXPECT_THAT(bootLoader.lines, ElementsAre("G", "s0050a55a0ff0c33c9669", "s00500003000000000010",
                                              "s00500102030405060708", "s0050090a0b0c0d0e0f10"));
    EXPECT_TRUE(ui.MessageTexts().empty());
}

}  // namespace
}  // namespace ecutalk::test
