#include "SteadyClock.h"

#include <thread>

namespace ecutalk {

IClock::TimePoint CSteadyClock::Now() const { return std::chrono::steady_clock::now(); }

void CSteadyClock::SleepMs(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSteadyClock::BusyWaitMs(int milliseconds) {
    const auto until = Now() + std::chrono::milliseconds(milliseconds);
    // Stays runnable for the whole wait, but lets the other end of the line (on a busy machine
    // often a process on the same cores) run meanwhile.
    while (Now() < until) std::this_thread::yield();
}

}  // namespace ecutalk
