#pragma once
// The distance array of a lap channel that came without one, for a distance chart: the speed channel of
// the same lap of the same recording integrated to metres. Lap channels that carry their own distance
// keep it.
#include <string>

#include "recording/LapData.h"

namespace kestomir::charts {

inline constexpr const char* kNoSpaceChannelText = "Unable to copy data, SPACE channel not found !";

// True when the lap channel has a distance array afterwards; otherwise the message for the user.
bool EnsureDistance(recording::CLapData& lap, std::string* message = nullptr);

}  // namespace kestomir::charts
