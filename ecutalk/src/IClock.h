#pragma once
// Time as the protocol sees it: pacing sleeps, busy waits and answer windows. The real clock is
// the steady clock; tests drive a fake one so that time-outs cost no wall time.
#include <chrono>

namespace ecutalk {

class IClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IClock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepMs(int milliseconds) = 0;
    // Waits without giving up the processor (a sleep's granularity is too coarse for 1 ms).
    virtual void BusyWaitMs(int milliseconds) = 0;
};

}  // namespace ecutalk
