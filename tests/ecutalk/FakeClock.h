#pragma once
// Test time: sleeps and waits move it on at once, so time-outs cost no wall time.
#include <chrono>

#include "IClock.h"

namespace ecutalk::test {

class CFakeClock final : public IClock {
  public:
    TimePoint Now() const override { return now_; }
    void SleepMs(int milliseconds) override {
        if (milliseconds > 0) now_ += std::chrono::milliseconds(milliseconds);
        sleptMs += milliseconds > 0 ? milliseconds : 0;
    }
    void PreciseSleepMs(int milliseconds) override {
        if (milliseconds > 0) now_ += std::chrono::milliseconds(milliseconds);
        ++preciseSleeps;
    }
    void PreciseSleepUs(int microseconds) override {
        if (microseconds > 0) now_ += std::chrono::microseconds(microseconds);
        ++preciseSleeps;
    }
    void AdvanceTo(TimePoint t) {
        if (t > now_) now_ = t;
    }
    void Advance(std::chrono::microseconds d) { now_ += d; }

    // Milliseconds elapsed since construction.
    double ElapsedMs() const { return std::chrono::duration<double, std::milli>(now_ - start_).count(); }

    int sleptMs = 0;
    int preciseSleeps = 0;

  private:
    TimePoint start_ = std::chrono::steady_clock::now();
    TimePoint now_ = start_;
};

}  // namespace ecutalk::test
