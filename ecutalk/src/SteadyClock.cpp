#include "SteadyClock.h"

#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <thread>

namespace ecutalk {

namespace {

// Spun at the end of a precise wait: what the kernel's wake-up may come late by once the timer
// slack is out of the way. Measured with bench/ecutalk; the rest of the wait is slept.
constexpr auto kSpinMargin = std::chrono::microseconds(100);

// Lowers this thread's timer slack for one sleep (by default the kernel may wake it 50 us late,
// to gather wake-ups) and puts the caller's own back afterwards.
class CTightTimerSlack {
  public:
    CTightTimerSlack() : previous_(::prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL)) {
        if (previous_ > 1) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
    ~CTightTimerSlack() {
        if (previous_ > 1) ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_), 0UL, 0UL, 0UL);
    }
    CTightTimerSlack(const CTightTimerSlack&) = delete;
    CTightTimerSlack& operator=(const CTightTimerSlack&) = delete;

  private:
    int previous_;
};

}  // namespace

IClock::TimePoint CSteadyClock::Now() const { return std::chrono::steady_clock::now(); }

void CSteadyClock::SleepMs(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CSteadyClock::PreciseSleepMs(int milliseconds) {
    if (milliseconds > 0) PreciseSleepUs(milliseconds * 1000);
}

void CSteadyClock::PreciseSleepUs(int microseconds) {
    if (microseconds <= 0) return;
    const TimePoint until = Now() + std::chrono::microseconds(microseconds);
    if (until - Now() <= kSpinMargin) {
        while (Now() < until) std::this_thread::yield();
        return;
    }
    // The steady clock is the monotonic clock, so its time points serve as absolute wake times.
    const auto wake =
        std::chrono::duration_cast<std::chrono::nanoseconds>((until - kSpinMargin).time_since_epoch());
    timespec at{static_cast<time_t>(wake.count() / 1000000000), static_cast<long>(wake.count() % 1000000000)};
    {
        CTightTimerSlack slack;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    // The last fraction is spun, so the wait ends on time however the wake-up fell.
    while (Now() < until) std::this_thread::yield();
}

}  // namespace ecutalk
