// The interface box and the ECU behind it, in process.
//
// CBox takes the bytes a host writes to the serial line and produces the bytes the box would send back.
// It keeps no thread and no port: the `ecusim` program (or a test) moves bytes between a line and the box,
// and decides when the driving model moves on. Answers are produced at once (the program adds the line's
// wire time); each carries a due time so that late answers are reproducible under a fake clock.
// Not thread-safe: one caller at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecusim/EcuMap.h"
#include "ecusim/EcuMemory.h"
#include "ecusim/LoggerMemory.h"
#include "ecusim/SBoxConfig.h"
#include "ecusim/SFaultPlan.h"

namespace ecusim {

class CBox {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit CBox(const SBoxConfig& config);
    ~CBox();
    CBox(const CBox&) = delete;
    CBox& operator=(const CBox&) = delete;

    // Bytes from the host, in any split (partial lines, several lines at once).
    void Receive(std::string_view bytes);
    // Bytes the box has produced whose due time has come, in order.
    std::string TakeOutput();
    // Something is held back (a late answer) or produced and not yet taken.
    bool HasPendingOutput() const;
    // When the next held-back output becomes due (nullopt: nothing pending).
    std::optional<std::chrono::steady_clock::time_point> NextDueTime() const;

    void SetClock(Clock clock);
    // Runs the driving model for this many seconds and refreshes the live values.
    void Advance(double seconds);

    CEcuMemory& Memory();
    const CEcuMemory& Memory() const;
    SFaultPlan& Faults();
    const SBoxConfig& Config() const;

    // Every command line received, without its carriage return.
    const std::vector<std::string>& ReceivedLines() const;
    // Faults applied so far, in order: one entry per fault kind that touched an answer.
    const std::vector<EFault>& AppliedFaults() const;
    // Number of answers produced so far (the count SFaultRule::at refers to).
    std::uint64_t AnswerCount() const;

    // Output the box produces by itself (not as an answer to a command), e.g. a boot loader's greeting.
    void Emit(std::string_view bytes);

    bool Vanished() const;
    // Off the line after an unplug fault, until PlugIn. Unplugs() counts the unplug faults so far,
    // so a port opened before one can tell that it is dead.
    bool Unplugged() const;
    std::uint32_t Unplugs() const;
    // Back on the line as after power-on: no relaying until "G", parser and output empty. The ECU's
    // memory and the answer count go on.
    void PlugIn();
    bool Stalled() const;
    bool OutputPaused() const;                                // the host sent XOFF (and no XON since)
    bool Relaying() const;                                    // after "G", before "S"
    int CanBitRateCode() const;                               // the current CAN bit rate code
    void SetAnalogueInput(int channel, std::uint16_t value);  // channels 0..3

    // The car's ignition, which powers the ECU. Switched on, the ECU starts in its boot loader: it
    // announces itself ("05", relayed while the box relays) and waits a few seconds for a
    // programming guard before it starts the program in flash, which loads the RAM calibration
    // from its flash copy. Off, the ECU answers nothing. The ignition is on when a box is made.
    void SetIgnition(bool on);
    bool IgnitionOn() const;
    // The ECU's program runs (not off, not in its boot loader).
    bool EcuRunning() const;
    // Flash holds a complete program (false from the moment programming erases it until a run
    // ends well).
    bool ProgramValid() const;
    // Programming runs that ended with a check value.
    std::uint32_t CompletedProgrammingRuns() const;

    // The data logger's configuration block as received, its item count and status code.
    const std::vector<std::uint8_t>& LoggerBlock() const;
    std::uint32_t LoggerItemsReceived() const;
    std::uint32_t LoggerStatus() const;
    // The ECU's logger memory (filled while the logger runs, or pre-filled by the configuration).
    const CLoggerMemory& LoggerMemory() const;

    // Extension point for further command families: a handler for command lines starting with prefix.
    // Longer prefixes are tried first; among equal prefixes the handler added last is tried first, so a
    // family with a mode (a boot loader taking frames, a file being read) can claim lines before the
    // memory commands see them. A handler returns nullopt when the line is not one of its commands (the
    // next handler is tried), else what the box does with it.
    struct SAnswer {
        bool answered = false;  // false: the command gets no answer
        std::string line;       // the answer, without its carriage return
        bool raw = false;       // line is sent as it is, with no carriage return (raw data chunks)
    };
    using Handler = std::function<std::optional<SAnswer>(std::string_view line)>;
    void AddHandler(std::string prefix, Handler handler);

  private:
    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace ecusim
