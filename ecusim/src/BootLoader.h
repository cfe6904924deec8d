// The ECU's power and its boot loader: what happens when the ignition is switched on, the
// programming handshake (announcement "05", guard, header answered "06", 8-byte frames, check
// value) and the reboot into the program just written.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CommandDispatcher.h"
#include "FaultInjector.h"
#include "SBoxSession.h"
#include "ecusim/EcuMemory.h"
#include "ecusim/SFaultPlan.h"

namespace ecusim {

class CBootLoader {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Output the ECU sends by itself (relayed by the box when it relays), due at a time.
    using Emit = std::function<void(std::string line, TimePoint due)>;

    // How often, and how far apart, the boot loader announces itself after power-on.
    static constexpr int kAnnouncements = 3;
    static constexpr std::chrono::milliseconds kAnnouncementGap{20};
    // How long after its last announcement the boot loader waits for the guard before it starts
    // the program in flash (a host must first let the announcements die down for a second).
    static constexpr std::chrono::milliseconds kGuardWindow{3000};
    // Answers: header taken, header or programming refused.
    static constexpr std::string_view kReady = "05";
    static constexpr std::string_view kHeaderTaken = "06";
    static constexpr std::string_view kRefused = "15";

    enum class EState {
        Off,          // ignition off
        AwaitGuard,   // announced; waits for the guard (until the window ends, then runs)
        AwaitHeader,  // guard taken
        Frames,       // header taken: flash region erased, frames arriving
        Running,      // the program in flash runs: memory requests are served
        NoProgram,    // flash holds no complete program: stays in the boot loader
    };

    CBootLoader(CEcuMemory& memory, SBoxSession& session, SFaultPlan& faults, CFaultInjector& injector,
                std::uint64_t guard, Emit emit);

    void Register(CCommandDispatcher& dispatcher);

    void SetIgnition(bool on, TimePoint now);
    bool IgnitionOn() const { return state_ != EState::Off; }
    // Moves time-driven states on (the guard window ending). Called before every input.
    void Tick(TimePoint now);

    EState State() const { return state_; }
    // Whether flash holds a complete program (false from the moment a programming run erases
    // flash until one ends well).
    bool ProgramValid() const { return programValid_; }
    std::uint32_t CompletedRuns() const { return completedRuns_; }
    std::uint32_t FramesTaken() const { return framesTaken_; }
    // True when the box is to vanish now (a planned fault hit a frame).
    bool VanishRequested() const { return vanishRequested_; }

    // The check value the boot loader answers: the 16-bit sum of the programmed bytes.
    static std::uint16_t CheckValue(const std::uint8_t* bytes, std::uint32_t length);

  private:
    std::optional<CBox::SAnswer> Handle(std::string_view line);
    std::optional<CBox::SAnswer> Header(std::string_view fields);
    std::optional<CBox::SAnswer> Frame(std::string_view fields);
    bool FrameFault(SFaultRule& rule);
    void Boot(TimePoint now);
    void Run();

    CEcuMemory& memory_;
    SBoxSession& session_;
    SFaultPlan& faults_;
    CFaultInjector& injector_;
    std::uint64_t guard_;
    Emit emit_;
    EState state_ = EState::Running;
    bool programValid_ = true;
    TimePoint guardDeadline_{};
    std::uint32_t address_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t received_ = 0;
    bool frameError_ = false;
    std::uint16_t sum_ = 0;
    std::uint32_t headers_ = 0;
    std::uint32_t framesTaken_ = 0;
    std::uint32_t completedRuns_ = 0;
    bool vanishRequested_ = false;
};

}  // namespace ecusim
