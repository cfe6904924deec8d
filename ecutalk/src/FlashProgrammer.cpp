#include "FlashProgrammer.h"

#include <chrono>

#include "HexText.h"
#include "common/ProgrammingGuard.h"

namespace ecutalk {

namespace {

constexpr std::string_view kPrefix = "s0050";
constexpr std::uint32_t kReadyAnswer = 0x05;
constexpr std::uint32_t kHeaderAnswer = 0x06;
constexpr std::uint32_t kFrameBytes = 8;

// Closes the wait window on every way out.
class CWaitWindow {
  public:
    CWaitWindow(common::IUserInteraction& ui, const char* title, const char* text) : ui_(ui) {
        ui_.ShowWait(title, text);
    }
    ~CWaitWindow() { Close(); }
    CWaitWindow(const CWaitWindow&) = delete;
    CWaitWindow& operator=(const CWaitWindow&) = delete;
    void Close() {
        if (open_) ui_.HideWait();
        open_ = false;
    }

  private:
    common::IUserInteraction& ui_;
    bool open_ = true;
};

bool IsAnswer(const std::optional<std::string>& line, std::uint32_t value) {
    return line && IsHexAnswer(*line, 2) && HexValue(*line) == value;
}

}  // namespace

CFlashProgrammer::CFlashProgrammer(CEcuProtocol& protocol, CSerialLink& link, IClock& clock,
                                   common::ISettingsStore& settings, common::IUserInteraction& ui)
    : protocol_(protocol), link_(link), clock_(clock), settings_(settings), ui_(ui) {}

std::string CFlashProgrammer::GuardLine(std::uint64_t guard) {
    return std::string(kPrefix) + HexField(static_cast<std::uint32_t>(guard >> 32), 8) +
           HexField(static_cast<std::uint32_t>(guard), 8);
}

std::string CFlashProgrammer::HeaderLine(std::uint32_t address, std::uint32_t roundedLength) {
    return std::string(kPrefix) + HexField(address, 8) + HexField(roundedLength, 8);
}

std::string CFlashProgrammer::FrameLine(const std::uint8_t* data, std::uint32_t length, std::uint32_t frame) {
    std::string line(kPrefix);
    const std::uint64_t first = static_cast<std::uint64_t>(frame) * kFrameBytes;
    for (std::uint32_t i = 0; i < kFrameBytes; ++i) {
        const std::uint64_t at = first + i;
        line += HexField(at < length ? data[at] : 0xFF, 2);
    }
    return line;
}

bool CFlashProgrammer::ProgBlock(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                                 ProgressFn progress) {
    const bool ok = Program(address, data, length, progress);
    protocol_.SetError(ok ? kErrorNone : kErrorFailedProgram);
    return ok;
}

CFlashProgrammer::EFirstLine CFlashProgrammer::AwaitFirstLine(std::optional<std::string>& line) {
    // No time limit: the tuner may take a while to reach the ignition. Only Escape ends the
    // wait, or a port that has gone (nothing can arrive on it any more).
    for (;;) {
        line = link_.ReadLine(kFirstLinePollMs);
        if (line) return EFirstLine::Line;
        ui_.PumpMessages();
        if (ui_.EscapePressed()) return EFirstLine::Escape;
        if (!link_.IsOpen()) return EFirstLine::Nothing;
    }
}

bool CFlashProgrammer::Program(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                               ProgressFn progress) {
    // Nothing to program, or more than a header can announce: refused before anything is sent.
    const std::uint64_t rounded =
        (static_cast<std::uint64_t>(length) + kFrameBytes - 1) / kFrameBytes * kFrameBytes;
    if (length == 0 || data == nullptr || rounded > UINT32_MAX) return false;
    if (!link_.IsOpen()) {
        if (!link_.Open() || !link_.SendLine("G")) return false;
    }

    std::optional<std::string> line;
    CWaitWindow window(ui_, kReadyToProgramTitle, kSwitchOnIgnitionText);
    const EFirstLine first = AwaitFirstLine(line);
    window.Close();
    if (first == EFirstLine::Escape) return false;
    if (first == EFirstLine::Nothing) {
        ui_.Message(kNoFirstLineText, kProgrammingCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    if (!IsAnswer(line, kReadyAnswer)) return false;

    // The boot loader may announce itself more than once; what follows the guard must be the
    // answer to the header, so what it sends in the second after the announcement is dropped.
    // The second counts from that first line: a boot loader that announces until it gets the
    // guard would otherwise never get one.
    const IClock::TimePoint settled = clock_.Now() + std::chrono::milliseconds(kSettleWindowMs);
    for (int i = 0; i < kMaxSettleLines; ++i) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(settled - clock_.Now()).count();
        if (left <= 0 || !link_.ReadLine(static_cast<int>(left))) break;
    }

    const std::uint64_t guard = common::ReadProgrammingGuard(settings_);
    if (!link_.SendLine(GuardLine(guard))) return false;
    clock_.SleepMs(kAfterSendMs);
    if (!link_.SendLine(HeaderLine(address, static_cast<std::uint32_t>(rounded)))) return false;
    clock_.SleepMs(kAfterSendMs);

    line = link_.ReadLine(kHeaderAnswerMs);
    if (!line) {
        ui_.Message(kNoHeaderAnswerText, kProgrammingCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    if (!IsAnswer(line, kHeaderAnswer)) return false;

    const bool fast = protocol_.FastComms();
    const auto frames = static_cast<std::uint32_t>(rounded / kFrameBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        if (progress != nullptr) progress(f);
        if (!link_.SendLine(FrameLine(data, length, f))) return false;
        if (fast)
            clock_.PreciseSleepUs(kFastFrameGapUs);
        else
            clock_.SleepMs(kFrameGapMs);
    }

    clock_.SleepMs(kBeforeCheckMs);
    line = link_.ReadLine(kCheckAnswerMs);
    protocol_.ForgetStaticTable();
    // The check value itself is not checked: the boot loader has. Silence is taken as success
    // too, as the boot loaders that send nothing at the end expect.
    return !line || IsHexAnswer(*line, 4);
}

}  // namespace ecutalk
