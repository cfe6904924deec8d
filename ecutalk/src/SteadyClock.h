#pragma once
#include "IClock.h"

namespace ecutalk {

class CSteadyClock final : public IClock {
  public:
    TimePoint Now() const override;
    void SleepMs(int milliseconds) override;
    void BusyWaitMs(int milliseconds) override;
};

}  // namespace ecutalk
