/*
 * Holds the smoothing step: InitialStep clamps the stored step into range, Accept stores a valid
 * one, and Apply smooths values with it.
 */
#include "kestomir/mathui/SmoothOptionsModel.h"

#include <algorithm>

#include "kestomir/math/Smoothing.h"

namespace kestomir::mathui {

int CSmoothOptionsModel::InitialStep() const {
    return static_cast<int>(std::clamp<std::uint32_t>(settings_.fftStep, kMinStep, kMaxStep));
}

bool CSmoothOptionsModel::Accept(int step) {
    if (step < kMinStep || step > kMaxStep) return false;
    step_ = step;
    settings_.fftStep = static_cast<std::uint32_t>(step);
    return true;
}

void CSmoothOptionsModel::Apply(std::span<float> values) const {
    // Leaves the values untouched while step_ is below kMinStep.
    if (step_ >= kMinStep) math::FftSmooth(values, step_);
}

}  // namespace kestomir::mathui
