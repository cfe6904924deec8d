#pragma once
// From speed (km/h, 100 values per second) to the distance driven since the lap's start.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestomir::math {

// The stored function the distance is integrated from.
inline constexpr const char* kSpeedFunctionName = "SpeedForSpace";

// The channel index whose ID is "SPEED" (any letter case), else the first alias's, and so on; -1 if none.
int FindSpeedChannel(std::span<const std::string> channelIds, std::span<const std::string> aliases);
// Reads the aliases "Alias#1", "Alias#2", ... in order until one is missing.
std::vector<std::string> ReadSpeedAliases(
    const std::function<std::optional<std::string>(const std::string& valueName)>& read);

struct SSpaceOptions {
    bool smoothEnabled = false;
    int smoothRate = 20;
    bool cutterEnabled = false;
    double cutterDelta = 0.0;  // percent
};

// Limits each change to cutterDelta percent of the previous (corrected) value by moving half of it in
// the jump's direction. From a standstill (previous value 0) there is no relative change to limit, so
// the value is taken as it is: the filter never locks at zero. Gaps are skipped. Returns the corrections.
std::size_t CutSpeed(std::span<float> speed, double thresholdPercent);

struct SDistance {
    std::vector<std::uint16_t> metres;  // one per value
    std::uint16_t lapDistance = 0;
};

// Trapezoid integration at one tick per value: metres[i] is the distance after interval i, truncated;
// the last repeats the one before. Distances beyond 65535 m stay at 65535. A gap counts as the last
// finite speed before it (0 at the start). count is the length of the lap channel the distance is for.
SDistance IntegrateDistance(std::span<const float> speedKmh, std::size_t count);

// The whole conversion of a SpeedForSpace lap channel: cutter, smoothing, then integration.
SDistance BuildDistance(std::vector<float> speedKmh, const SSpaceOptions& options, std::size_t count);

}  // namespace kestomir::math
