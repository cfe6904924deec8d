#include "kestomir/numbers/Statistics.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "kestomir/charts/ChartModel.h"
#include "kestomir/numbers/RecordingTexts.h"
#include "kestomir/numbers/ValueText.h"

namespace kestomir::numbers {

namespace {

// One pass for all three: a separate pass per figure would read the lap three times. The value before the
// range (at most one) counts for minimum and maximum only.
SRangeStatistics Scan(const float* values, std::size_t scanFrom, std::size_t sumFrom, std::size_t end) {
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (std::size_t i = scanFrom; i < sumFrom; ++i) {
        const float v = values[i];
        lo = v < lo ? v : lo;  // a gap (NaN) compares false
        hi = v > hi ? v : hi;
    }
    // First as a plain pass: a gap (NaN) compares false both ways, so it never becomes the minimum or
    // maximum, but it turns the sum into NaN. Gaps are rare (a formula's undefined results), so only then is
    // the sum counted again value by value.
    double sum = 0.0;
    for (std::size_t i = sumFrom; i < end; ++i) {
        const float v = values[i];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        sum += v;
    }
    std::size_t count = end > sumFrom ? end - sumFrom : 0;
    if (sum != sum) {
        sum = 0.0;
        count = 0;
        for (std::size_t i = sumFrom; i < end; ++i) {
            const float v = values[i];
            if (v != v) continue;
            sum += v;
            ++count;
        }
    }
    SRangeStatistics out;
    if (lo <= hi) {
        out.minimum = lo;
        out.maximum = hi;
    }
    if (count > 0) out.average = sum / static_cast<double>(count);
    return out;
}

}  // namespace

SRangeStatistics StatisticsOfAll(std::span<const float> values) {
    return Scan(values.data(), 0, 0, values.size());
}

SRangeStatistics StatisticsOfRange(std::span<const float> values, std::int64_t start, std::int64_t end) {
    const auto n = static_cast<std::int64_t>(values.size());
    if (start < 0) start = 0;
    if (end <= 0 || end > n) end = n;
    const std::int64_t scanFrom = std::max<std::int64_t>(start, 1) - 1;
    if (scanFrom >= end) return {};
    // A range that starts past the end takes nothing into the average, even where the value before it
    // still counts for minimum and maximum.
    return Scan(values.data(), static_cast<std::size_t>(scanFrom),
                static_cast<std::size_t>(std::min(start, end)), static_cast<std::size_t>(end));
}

SRangeStatistics StatisticsOf(const recording::CLapData& lap, const SChartRange& range) {
    const std::span<const float> values(lap.values.data(), std::min(lap.Count(), lap.values.size()));
    switch (range.kind) {
        case ERangeKind::Time:
            return StatisticsOfRange(values, range.start, range.end);
        case ERangeKind::Distance: {
            // Without a distance array both ends find index 0: the whole lap, as the lookup has no step.
            const std::int64_t s = charts::IndexOfDistance(lap, range.start);
            const std::int64_t e = charts::IndexOfDistance(lap, range.end);
            return StatisticsOfRange(values, s, e);
        }
        case ERangeKind::All:
            break;
    }
    return StatisticsOfAll(values);
}

std::string StatisticText(std::optional<double> value, int decimals) {
    if (!value) return kNoValueText;
    return FixedWidthValueText(*value, kStatisticsWidth, decimals, true);
}

SStatisticsRow StatisticsRow(const recording::CLapData& lap, const SChartRange& range) {
    const SRecordingTexts texts = RecordingTexts(lap.header);
    const SRangeStatistics stats = StatisticsOf(lap, range);
    const int d = lap.descriptor.decimals;
    SStatisticsRow row;
    row.channel = lap.key;
    row.track = texts.place;
    row.event = texts.event;
    row.date = texts.time + " " + texts.date;
    row.lap = std::to_string(lap.lapId);
    row.driver = texts.driver;
    row.vehicle = texts.vehicle;
    row.minimum = StatisticText(stats.minimum, d);
    row.maximum = StatisticText(stats.maximum, d);
    row.average = StatisticText(stats.average, d);
    return row;
}

SPrintedRow PrintedRow(const recording::CLapData& lap, const SChartRange& range) {
    const SRecordingTexts texts = RecordingTexts(lap.header);
    const SRangeStatistics stats = StatisticsOf(lap, range);
    const int d = lap.descriptor.decimals;
    SPrintedRow row;
    row.channel = lap.key;
    row.event = texts.event;
    row.driver = texts.driver;
    row.vehicle = texts.vehicle;
    row.date = texts.date + " " + texts.time;
    row.lap = std::to_string(lap.lapId);
    row.minimum = StatisticText(stats.minimum, d);
    row.maximum = StatisticText(stats.maximum, d);
    row.average = StatisticText(stats.average, d);
    return row;
}

std::pair<std::string, std::string> AxisRangeTexts(const SChartRange& range) {
    if (range.kind == ERangeKind::All) return {};
    const double scale = range.kind == ERangeKind::Time ? 100.0 : 1.0;
    char a[64], b[64];
    std::snprintf(a, sizeof a, "%7.2f", static_cast<double>(range.start) / scale);
    std::snprintf(b, sizeof b, "%7.2f", static_cast<double>(range.end) / scale);
    return {a, b};
}

}  // namespace kestomir::numbers
