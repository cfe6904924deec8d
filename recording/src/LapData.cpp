/*
 * Holds one lap of one channel's samples. Count limits the usable samples to both the stored
 * values and the lap's tick count, and ComputeMinMax scans only that many.
 */
#include "recording/LapData.h"

#include <algorithm>
#include <iterator>

namespace recording {

std::size_t CLapData::Count() const {
    // Negative lapTicks counts as 0. For example, 500 values with lapTicks 300 give 300.
    return std::min(values.size(), static_cast<std::size_t>(std::max<std::int32_t>(lapTicks, 0)));
}

void CLapData::ComputeMinMax() {
    const std::size_t n = Count();
    // With no samples, minimum and maximum keep their earlier values.
    if (n == 0) return;
    // Eight independent lanes, so the compiler can keep them in one vector register; a NaN value never
    // becomes the minimum or maximum (comparisons with it are false).
    constexpr std::size_t kLanes = 8;
    float lo[kLanes], hi[kLanes];
    // Every lane starts at the first value, so lanes that see no samples, as when fewer than eight
    // exist, cannot change the result.
    std::fill(std::begin(lo), std::end(lo), values[0]);
    std::fill(std::begin(hi), std::end(hi), values[0]);
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (std::size_t l = 0; l < kLanes; ++l) {
            const float v = values[i + l];
            lo[l] = v < lo[l] ? v : lo[l];
            hi[l] = v > hi[l] ? v : hi[l];
        }
    for (; i < n; ++i) {
        lo[0] = values[i] < lo[0] ? values[i] : lo[0];
        hi[0] = values[i] > hi[0] ? values[i] : hi[0];
    }
    for (std::size_t l = 1; l < kLanes; ++l) {
        lo[0] = lo[l] < lo[0] ? lo[l] : lo[0];
        hi[0] = hi[l] > hi[0] ? hi[l] : hi[0];
    }
    minimum = lo[0];
    maximum = hi[0];
}

// Members not listed here are left at their defaults in the copy.
CLapData CLapData::CopyWithoutDistance() const {
    CLapData copy;
    copy.header = header;
    copy.descriptor = descriptor;
    copy.values = values;
    copy.step = step;
    copy.minimum = minimum;
    copy.maximum = maximum;
    copy.colour = colour;
    copy.secondColour = secondColour;
    copy.lapId = lapId;
    copy.lapTicks = lapTicks;
    copy.key = key;
    copy.basePath = basePath;
    return copy;
}

}  // namespace recording
