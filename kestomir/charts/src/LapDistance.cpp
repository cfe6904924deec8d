/*
 * Gives a lap its distance samples when it has none, by reopening its recording, loading that
 * lap's speed channel and integrating it over the lap's own sample count. Every failure, from an
 * empty path to an empty result, returns false with the same no-space-channel text.
 */
#include "kestomir/charts/LapDistance.h"

#include <algorithm>

#include "kestomir/math/Distance.h"
#include "recording/DataFile.h"

namespace kestomir::charts {

bool EnsureDistance(recording::CLapData& lap, std::string* message) {
    if (!lap.distance.empty()) return true;
    auto refuse = [&] {
        if (message) *message = kNoSpaceChannelText;
        return false;
    };
    if (lap.basePath.empty()) return refuse();
    recording::CDataFile file;
    if (!file.Open(lap.basePath, true) || !file.LoadLapTable() || !file.LoadChannelTable()) return refuse();
    const int speedIndex = file.FindSpeedChannel();
    if (speedIndex < 0) return refuse();
    const auto speed = file.LoadLapChannelByIndex(lap.lapId, speedIndex);
    if (!speed || speed->Count() == 0) return refuse();
    const math::SDistance d =
        math::IntegrateDistance(std::span<const float>(speed->values.data(), speed->Count()), lap.Count());
    if (d.metres.empty()) return refuse();
    lap.distance = d.metres;
    lap.lapDistance = d.lapDistance;
    return true;
}

}  // namespace kestomir::charts
