/*
 * Builds the labels of the values tree: a label for each track, acquisition and lap node, and for
 * a channel either its value under one cursor or its values under two cursors with their
 * difference. CursorIndex turns a cursor coordinate into a sample index, which ChannelValueText
 * then reads from the lap's values.
 */
#include "kestomir/numbers/ValuesTexts.h"

#include <cstdio>

#include "kestomir/charts/ChartModel.h"
#include "kestomir/model/LapText.h"
#include "kestomir/numbers/RecordingTexts.h"
#include "kestomir/numbers/Statistics.h"
#include "kestomir/numbers/ValueText.h"

namespace kestomir::numbers {

std::string TrackNodeText(const model::CTrackObj& track) {
    const SRecordingTexts t = RecordingTexts(track.Header());
    return t.shortTrackName + " " + t.event;
}

std::string AcquisitionNodeText(const model::CAcquisitionObj& acq) {
    const SRecordingTexts t = RecordingTexts(acq.Header());
    return t.date + "  " + t.time + "  " + t.driver;
}

std::string LapNodeText(const model::CLapObj& lap) { return model::LapTitle(lap.LapId(), lap.Ticks()); }

std::optional<std::size_t> CursorIndex(const recording::CLapData& lap, bool distance,
                                       std::int64_t coordinate) {
    // A distance cursor is mapped to a sample through charts::IndexOfDistance; otherwise the
    // coordinate already is the sample index.
    const std::int64_t index = distance ? charts::IndexOfDistance(lap, coordinate) : coordinate;
    // The index is bounded by the smaller of Count() and the stored values. For example, Count()
    // 500 with 480 values rejects index 480.
    const std::size_t count = std::min(lap.Count(), lap.values.size());
    if (index < 0 || static_cast<std::size_t>(index) >= count) return std::nullopt;
    return static_cast<std::size_t>(index);
}

std::string ChannelValueText(const recording::CLapData& lap, const SCursorPosition& cursor) {
    const int d = lap.descriptor.decimals;
    const auto first = CursorIndex(lap, cursor.distance, cursor.first);
    if (!first) return kNoValueText;
    const double a = lap.values[*first];
    if (!cursor.second) return FixedWidthValueText(a, kOneCursorWidth, d, false) + " " + lap.key;
    const auto second = CursorIndex(lap, cursor.distance, *cursor.second);
    // If either cursor falls outside the lap, the result is kNoValueText rather than half a line.
    if (!second) return kNoValueText;
    const double b = lap.values[*second];
    // The difference is second minus first: a = 100.0 and b = 120.5 show D= 20.5, at the channel's
    // decimals.
    return FixedWidthValueText(a, kTwoCursorWidth, d, false) +
           " :: " + FixedWidthValueText(b, kTwoCursorWidth, d, false) +
           " D= " + FixedWidthValueText(b - a, kTwoCursorWidth, d, false) + " " + lap.key;
}

}  // namespace kestomir::numbers
