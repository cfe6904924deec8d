/*
 * Keeps the smoothing options in the shared settings. SmoothRate clamps the stored rate into
 * range, and Accept rejects an out-of-range rate or stores both values.
 */
#include "kestomir/mathui/SpaceIntegrationModel.h"

#include <algorithm>

namespace kestomir::mathui {

int CSpaceIntegrationModel::SmoothRate() const {
    return static_cast<int>(std::clamp<std::uint32_t>(settings_.smoothRate, kMinRate, kMaxRate));
}

bool CSpaceIntegrationModel::Accept(bool enabled, int rate) {
    if (rate < kMinRate || rate > kMaxRate) return false;
    settings_.smoothEnabled = enabled ? 1 : 0;
    settings_.smoothRate = static_cast<std::uint32_t>(rate);
    return true;
}

}  // namespace kestomir::mathui
