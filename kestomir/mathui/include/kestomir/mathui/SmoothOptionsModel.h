#pragma once
// "Smooth Options" without windows: the step (a whole number from 1 to 30000, first the FFTStep setting)
// and what OK does: the step becomes the setting for next time and smooths the lap channel's values.
#include <span>

#include "kestomir/model/KestomirSettings.h"

namespace kestomir::mathui {

class CSmoothOptionsModel {
  public:
    static constexpr int kMinStep = 1;
    static constexpr int kMaxStep = 30000;

    explicit CSmoothOptionsModel(model::SKestomirSettings& settings) : settings_(settings) {}
    // The setting, brought into range (the settings store may hold anything).
    int InitialStep() const;
    // false for a step out of range; otherwise stores it as FFTStep.
    bool Accept(int step);
    // FFT smoothing in place with the accepted step.
    void Apply(std::span<float> values) const;
    int Step() const { return step_; }

  private:
    model::SKestomirSettings& settings_;
    int step_ = 0;
};

}  // namespace kestomir::mathui
