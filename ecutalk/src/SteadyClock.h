/*
 * Real-time IClock on the steady clock, whose precise sleeps sleep and then spin.
 */
#pragma once
#include "IClock.h"

namespace ecutalk {

class CSteadyClock final : public IClock {
  public:
    TimePoint Now() const override;
    void SleepMs(int milliseconds) override;
    void PreciseSleepMs(int milliseconds) override;
    void PreciseSleepUs(int microseconds) override;
};

}  // namespace ecutalk
