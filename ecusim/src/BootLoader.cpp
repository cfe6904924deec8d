#include "BootLoader.h"

#include <vector>

#include "HexText.h"
#include "ecusim/EcuMap.h"

namespace ecusim {

namespace {
constexpr std::string_view kPrefix = "s0050";
constexpr std::size_t kFieldDigits = 16;  // guard, header (address and length) and frames alike

CBox::SAnswer Answer(std::string_view line) { return CBox::SAnswer{true, std::string(line), false}; }
CBox::SAnswer Silent() { return CBox::SAnswer{}; }
}  // namespace

CBootLoader::CBootLoader(CEcuMemory& memory, SBoxSession& session, SFaultPlan& faults,
                         CFaultInjector& injector, std::uint64_t guard, Emit emit)
    : memory_(memory),
      session_(session),
      faults_(faults),
      injector_(injector),
      guard_(guard),
      emit_(std::move(emit)) {
    session_.ecuRunning = true;
}

void CBootLoader::Register(CCommandDispatcher& dispatcher) {
    // Added after the memory commands with the same prefix, so it sees "s0050" lines first; it
    // lets them through while the program runs.
    dispatcher.Add(std::string(kPrefix), [this](std::string_view line) { return Handle(line); });
}

std::uint16_t CBootLoader::CheckValue(const std::uint8_t* bytes, std::uint32_t length) {
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i < length; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return sum;
}

void CBootLoader::SetIgnition(bool on, TimePoint now) {
    if (!on) {
        // Power gone mid-programming leaves flash half written.
        if (state_ == EState::Frames) programValid_ = false;
        state_ = EState::Off;
        session_.ecuRunning = false;
        return;
    }
    if (state_ != EState::Off) return;
    Boot(now);
}

void CBootLoader::Boot(TimePoint now) {
    state_ = EState::AwaitGuard;
    session_.ecuRunning = false;
    TimePoint at = now;
    for (int i = 0; i < kAnnouncements; ++i) {
        // The announcement travels over CAN; the box passes it on only while it relays.
        if (session_.Relays()) emit_(std::string(kReady), at);
        if (i + 1 < kAnnouncements) at += kAnnouncementGap;
    }
    guardDeadline_ = at + kGuardWindow;
}

void CBootLoader::Run() {
    state_ = EState::Running;
    session_.ecuRunning = true;
    // Start-up of the program: the RAM calibration comes from its flash copy.
    std::vector<std::uint8_t> calibration(kCalibrationSize);
    memory_.ReadBlock(kFlashCalibrationCopy, calibration.data(), kCalibrationSize);
    memory_.Poke(kRamCalibration, calibration.data(), kCalibrationSize);
}

void CBootLoader::Tick(TimePoint now) {
    if (state_ == EState::AwaitGuard && now >= guardDeadline_) {
        if (programValid_)
            Run();
        else
            state_ = EState::NoProgram;  // nothing to start: waits for a programming run
    }
}

std::optional<CBox::SAnswer> CBootLoader::Handle(std::string_view line) {
    switch (state_) {
        case EState::Running:
            return std::nullopt;  // the program's memory commands
        case EState::Off:
            return Silent();
        default:
            break;
    }
    if (line.size() != kPrefix.size() + kFieldDigits) return Silent();
    const std::string_view fields = line.substr(kPrefix.size());
    switch (state_) {
        case EState::AwaitGuard:
        case EState::NoProgram: {
            const auto value = ParseHex(fields);
            if (value && *value == guard_) state_ = EState::AwaitHeader;
            return Silent();
        }
        case EState::AwaitHeader:
            return Header(fields);
        case EState::Frames:
            return Frame(fields);
        default:
            return Silent();
    }
}

std::optional<CBox::SAnswer> CBootLoader::Header(std::string_view fields) {
    ++headers_;
    const auto address = ParseHex(fields.substr(0, 8));
    const auto length = ParseHex(fields.substr(8, 8));
    if (CFaultInjector::Hits(faults_.noHeaderAck, headers_)) return Silent();
    const bool fits = address && length && *length > 0 && *length % 8 == 0 && *address % 8 == 0 &&
                      *address >= kFlashStart && *address + *length <= kFlashStart + kFlashSize;
    if (!fits) {
        // Outside flash there is nothing to program: refused, and the boot loader waits for a
        // guard again.
        state_ = programValid_ ? EState::AwaitGuard : EState::NoProgram;
        return Answer(kRefused);
    }
    address_ = static_cast<std::uint32_t>(*address);
    length_ = static_cast<std::uint32_t>(*length);
    received_ = 0;
    sum_ = 0;
    frameError_ = false;
    framesTaken_ = 0;
    // Erased first: from here on the old program is gone until this one is complete.
    const std::vector<std::uint8_t> erased(length_, 0xFF);
    memory_.Poke(address_, erased.data(), length_);
    programValid_ = false;
    state_ = EState::Frames;
    return Answer(kHeaderTaken);
}

// A frame fault planned for a frame number hits once: the next run starts counting afresh.
bool CBootLoader::FrameFault(SFaultRule& rule) {
    if (!CFaultInjector::Hits(rule, framesTaken_)) return false;
    if (rule.at == framesTaken_) rule.at = 0;
    return true;
}

std::optional<CBox::SAnswer> CBootLoader::Frame(std::string_view fields) {
    ++framesTaken_;
    if (FrameFault(faults_.vanishAtFrame)) {
        vanishRequested_ = true;
        return Silent();
    }
    std::optional<std::uint64_t> value = ParseHex(fields);
    // A frame damaged on the line: the boot loader sees characters that are no digits.
    if (FrameFault(faults_.garbleFrame)) value.reset();
    std::uint8_t bytes[8] = {};
    if (value) {
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(*value >> (56 - 8 * i));
        memory_.Poke(address_ + received_, bytes, 8);
        sum_ = static_cast<std::uint16_t>(sum_ + CheckValue(bytes, 8));
    } else {
        frameError_ = true;
    }
    received_ += 8;
    if (received_ < length_) return Silent();
    if (frameError_) {
        state_ = EState::NoProgram;
        return Answer(kRefused);
    }
    programValid_ = true;
    ++completedRuns_;
    const std::uint16_t check = sum_;
    Run();
    return Answer(FormatHex(check, 4));
}

}  // namespace ecusim
