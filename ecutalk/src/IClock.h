#pragma once
// Time as the protocol sees it: pacing sleeps, precise waits and answer windows. The real clock is
// the steady clock; tests drive a fake one so that time-outs cost no wall time.
#include <chrono>

namespace ecutalk {

class IClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IClock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepMs(int milliseconds) = 0;
    // Waits exactly this long, neither sooner nor noticeably later (a plain sleep may overrun a
    // short wait by its timer slack), without holding the processor for the wait.
    virtual void PreciseSleepMs(int milliseconds) = 0;
    // The same for waits shorter than a millisecond (the gap between programming frames). By
    // default a busy wait on Now().
    virtual void PreciseSleepUs(int microseconds) {
        const TimePoint until = Now() + std::chrono::microseconds(microseconds);
        while (Now() < until) {
        }
    }
};

}  // namespace ecutalk
