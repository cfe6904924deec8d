#pragma once
// The two smoothings of lap channels, in place. Gaps (NaN) stay gaps.
#include <span>

namespace kestomir::math {

// Moving average over step values (nothing for a step below 2); the edges keep or shrink their window.
void Smooth(std::span<float> values, int step);
// Low-pass FFT smoothing of values 1 .. n-1 (value 0 stays) over about step values. Gaps are bridged
// by straight lines for the transform and are gaps again afterwards.
void FftSmooth(std::span<float> values, double step);

}  // namespace kestomir::math
