#pragma once
// The texts of the values window: one per node of the track / acquisition / lap / channel tree, and each
// lap channel's value at the cursor (or at both cursors).
#include <cstdint>
#include <optional>
#include <string>

#include "kestomir/model/AcquisitionObj.h"
#include "kestomir/model/LapObj.h"
#include "kestomir/model/TrackObj.h"
#include "recording/LapData.h"

namespace kestomir::numbers {

// Tree images, in the order of the image strip.
enum class ETreeImage { Track = 0, Acquisition = 1, Lap = 2, ActiveLap = 3, Channel = 4 };

std::string TrackNodeText(const model::CTrackObj& track);            // "%s %s": short track name, Event
std::string AcquisitionNodeText(const model::CAcquisitionObj& acq);  // "%s  %s  %s": date, time, Driver
std::string LapNodeText(const model::CLapObj& lap);                  // "Lap:%02d  %d'%02d"%02d"

// Where the cursors stand, as the chart gives them: value indices in time mode, metres in distance mode.
struct SCursorPosition {
    bool distance = false;
    std::int64_t first = 0;
    std::optional<std::int64_t> second;  // while the second cursor is active
};
// The index of a cursor coordinate in one lap channel; nullopt when it lies beyond the channel's values.
std::optional<std::size_t> CursorIndex(const recording::CLapData& lap, bool distance,
                                       std::int64_t coordinate);
// One cursor: the value (width 8), a blank and the key. Two: value " :: " second value " D= " difference
// (each width 5, blanks kept), a blank and the key. "*****" when a cursor lies beyond the values.
std::string ChannelValueText(const recording::CLapData& lap, const SCursorPosition& cursor);

}  // namespace kestomir::numbers
