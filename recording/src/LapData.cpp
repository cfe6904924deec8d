#include "recording/LapData.h"

#include <algorithm>

namespace recording {

std::size_t CLapData::Count() const {
    return std::min(values.size(), static_cast<std::size_t>(std::max<std::int32_t>(lapTicks, 0)));
}

void CLapData::ComputeMinMax() {
    const std::size_t n = Count();
    if (n == 0) return;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    minimum = *lo;
    maximum = *hi;
}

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
