/*
 * Derives from a chart's lap channels what the desktop file stores for it: whether a recording is
 * shown, the loaded laps grouped with their channels, and the active lap of history charts.
 */
#include "kestomir/model/ChartDocument.h"

#include <algorithm>

namespace kestomir::model {

bool CChartDocument::ShowsRecording(const std::filesystem::path& basePath) const {
    return std::any_of(LapChannels().begin(), LapChannels().end(),
                       [&](const auto& lap) { return lap->basePath == basePath; });
}

std::vector<SLoadedLap> CChartDocument::LoadedLaps() const {
    std::vector<SLoadedLap> laps;
    for (const auto& lap : LapChannels()) {
        // A linear search keeps laps in the order their first channel appears: channels A (lap 1),
        // B (lap 2), C (lap 1) give lap 1 {A, C}, then lap 2 {B}.
        auto it = std::find_if(laps.begin(), laps.end(), [&](const SLoadedLap& l) {
            return l.basePath == lap->basePath.string() && l.lapId == lap->lapId;
        });
        if (it == laps.end())
            it = laps.insert(laps.end(), SLoadedLap{lap->basePath.string(), lap->lapId, {}});
        it->channels.push_back(LoadName(lap.get()));
    }
    return laps;
}

SDesktopDocument CChartDocument::DesktopRecord() const {
    SDesktopDocument d;
    d.kind = kind_;
    d.title = Title();
    d.parallel = parallel_;
    if (kind_ == EChartKind::TimeHistory || kind_ == EChartKind::SpaceHistory) {
        const CLapObj* active = ActiveLap();
        // Without an active lap, all three values are 0.
        d.history = {active ? active->LapId() : 0, 0, active ? active->Ticks() : 0};
    } else {
        d.laps = LoadedLaps();
    }
    return d;
}

}  // namespace kestomir::model
