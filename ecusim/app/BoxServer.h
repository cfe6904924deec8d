// Serves a CBox on the master side of a pseudo-terminal at the pace of a real serial line.
#pragma once

#include <csignal>
#include <functional>
#include <ostream>

#include "ecusim/Box.h"
#include "ecusim/WirePacer.h"

namespace ecusim {

class CBoxServer {
  public:
    // log: where --verbose writes (nullptr: quiet). onGone: called once when the box vanishes or is
    // unplugged (the caller closes the port and removes its link). onBack: called when an unplugged
    // box comes back; the caller opens a fresh port, publishes it at the same link and returns its
    // master descriptor (-1: it could not, and the box stays gone).
    CBoxServer(CBox& box, int masterFd, std::uint32_t baud, std::ostream* log, std::function<void()> onGone,
               std::function<int()> onBack = {});

    // Counts of ignition-off and ignition-on requests, raised by signal handlers.
    struct SIgnitionSignals {
        volatile std::sig_atomic_t offs = 0;
        volatile std::sig_atomic_t ons = 0;
    };

    // Until stop becomes non-zero; ignition (optional) switches the ECU's ignition.
    void Run(const volatile std::sig_atomic_t& stop, const SIgnitionSignals* ignition = nullptr);

    using TimePoint = std::chrono::steady_clock::time_point;

    // When paced output should next be handed over: queued bytes, the first of which has crossed the
    // line at nextByteDone, the previous hand-over at lastWrite.
    static TimePoint OutputWake(TimePoint nextByteDone, std::size_t queued, TimePoint lastWrite,
                                std::uint32_t baud);

  private:
    void ApplyIgnition(const SIgnitionSignals& ignition);
    void ReadInput(TimePoint now);
    void DeliverInput(TimePoint now);
    void WriteOutput(TimePoint now);
    TimePoint NextWake(TimePoint now) const;
    // Whatever was on its way either way is lost with the line.
    void DropLine();
    // While unplugged: waits for the delay, then brings the box back on a fresh port.
    void HandleUnplugged(TimePoint now);
    TimePoint OutputWake() const;

    struct SChunk {
        TimePoint arrival;
        std::string bytes;
    };

    CBox& box_;
    int master_;
    CWirePacer pacer_;
    std::uint32_t baud_;
    std::ostream* log_;
    std::function<void()> onGone_;
    std::function<int()> onBack_;
    std::vector<SChunk> incoming_;  // read from the terminal, still on their way down the line
    std::size_t incomingBytes_ = 0;
    std::string outgoing_;  // answers handed to the line, not yet across it
    TimePoint lastAdvance_;
    TimePoint lastWrite_{};
    bool vanishHandled_ = false;
    bool unplugHandled_ = false;
    TimePoint backAt_{};
    bool noClient_ = false;
    std::sig_atomic_t seenOffs_ = 0;
    std::sig_atomic_t seenOns_ = 0;
};

}  // namespace ecusim
