#pragma once
// Minimum, maximum and average of lap channels over the part of the lap a chart shows, and the rows of
// the statistics window and the printed table built from them.
//
// Over a range [s, e) of value indices: e of 0 or past the n values means n. Minimum and maximum scan from
// max(s, 1) - 1, so a range starting at s > 0 also takes the value just before it; the average takes s to
// e - 1 only. Gaps (NaN, from math channels) count for none of the three. A part with no values (a range
// past a shorter lap's end) has no number: its text is "*****".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recording/LapData.h"

namespace kestomir::numbers {

inline constexpr const char* kNoValueText = "*****";

struct SRangeStatistics {
    std::optional<float> minimum, maximum;
    std::optional<double> average;
};

// The range over all values of the lap.
SRangeStatistics StatisticsOfAll(std::span<const float> values);
SRangeStatistics StatisticsOfRange(std::span<const float> values, std::int64_t start, std::int64_t end);

// Which values a chart shows: time charts give value indices, distance charts metres that each lap channel
// turns into its own indices, other charts (histogram, XY) take every value.
enum class ERangeKind { Time, Distance, All };
struct SChartRange {
    ERangeKind kind = ERangeKind::All;
    std::int64_t start = 0, end = 0;
};
SRangeStatistics StatisticsOf(const recording::CLapData& lap, const SChartRange& range);

// One row of the statistics window.
struct SStatisticsRow {
    std::string channel, track, event, date, lap, driver, vehicle, minimum, maximum, average;
};
SStatisticsRow StatisticsRow(const recording::CLapData& lap, const SChartRange& range);
// One row of the printed table: date text, a blank and time text, where the window has them the other way.
struct SPrintedRow {
    std::string channel, event, driver, vehicle, date, lap, minimum, maximum, average;
};
SPrintedRow PrintedRow(const recording::CLapData& lap, const SChartRange& range);

// "X Axis Min." and "X Axis Max.": seconds in time mode, metres in distance mode ("%7.2f"); empty otherwise.
std::pair<std::string, std::string> AxisRangeTexts(const SChartRange& range);

// A number or "*****", as a fixed-width value text of the statistics width (blanks removed).
std::string StatisticText(std::optional<double> value, int decimals);

}  // namespace kestomir::numbers
