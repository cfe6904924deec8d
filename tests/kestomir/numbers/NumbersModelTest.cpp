// The numbers read out of laps: the fixed-width rule, statistics over ranges, the values window's texts
// and the printed report's layout.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "kestomir/numbers/PrintLayout.h"
#include "kestomir/numbers/RecordingTexts.h"
#include "kestomir/numbers/Statistics.h"
#include "kestomir/numbers/ValueText.h"
#include "kestomir/numbers/ValuesTexts.h"

namespace kestomir::numbers {
namespace {

// Recording texts are local time; the tests read them in UTC.
struct SUtc {
    SUtc() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};
const SUtc utc;

TEST(FixedWidthValueText, CutsSafelyToTheWidth) {
    const struct {
        double value;
        int width, decimals;
        bool removeBlanks;
        const char* expected;
    } cases[] = {
        {123.456, 5, 2, false, "123.4"},   // two cursors: cut to five characters
        {123.456, 10, 2, true, "123.46"},  // statistics: blanks of the field removed
        {123.456, 8, 2, false, "123.46"},  // one cursor: field of 6 filled exactly
        {1.5, 8, 2, false, "1.50  "},      // left aligned, blanks kept
        {1.5, 10, 2, true, "1.50"},
        {-23.456, 5, 2, false, "-23.4"},
        {7.0, 5, 0, false, "7    "},
        {FLT_MAX, 10, 2, true, "3402823466"},  // 42 characters formatted, then cut
        {-FLT_MAX, 8, 6, false, "-3402823"},
        {2.5, 3, 6, false, "2.5"},           // decimals wider than the field: no field, still cut
        {2.5, 10, 500, true, "2.50000000"},  // untrusted decimals are held to a sane count
        {2.5, 10, -4, true, "2"},            // and never negative (the value is rounded to even)
        {2.5, 0, 2, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedWidthValueText(c.value, c.width, c.decimals, c.removeBlanks), c.expected)
            << c.value << " w=" << c.width << " d=" << c.decimals;
    EXPECT_EQ(FixedWidthValueText(std::nan(""), 5, 2, false), "nan");
}

// Five values make every rule visible: 5 1 9 3 7.
const std::vector<float> kFive = {5, 1, 9, 3, 7};

TEST(RangeStatistics, FollowTheRangeRules) {
    const struct {
        std::int64_t s, e;
        std::optional<float> min, max;
        std::optional<double> avg;
    } cases[] = {
        {0, 0, 1, 9, 5.0},  // s = e = 0: all values
        {0, 3, 1, 9, 5.0},  // from 0: values 0..2 for all three
        {0, 2, 1, 5, 3.0},
        {2, 4, 1, 9, 6.0},  // s > 0: value s-1 joins minimum and maximum, not the average
        {3, 5, 3, 9, 5.0},
        {3, 100, 3, 9, 5.0},         // an end past the values is the end
        {4, 0, 3, 7, 7.0},           // end 0 is the end
        {5, 0, 7, 7, std::nullopt},  // starting at the end: the value before it, no average
        {8, 12, std::nullopt, std::nullopt, std::nullopt},  // past a shorter lap's end: nothing
        {4, 2, std::nullopt, std::nullopt, std::nullopt},   // an end before the start
    };
    for (const auto& c : cases) {
        const SRangeStatistics r = StatisticsOfRange(kFive, c.s, c.e);
        EXPECT_EQ(r.minimum, c.min) << c.s << "," << c.e;
        EXPECT_EQ(r.maximum, c.max) << c.s << "," << c.e;
        EXPECT_EQ(r.average, c.avg) << c.s << "," << c.e;
    }
    const SRangeStatistics all = StatisticsOfAll(kFive);
    EXPECT_EQ(all.minimum, 1.0f);
    EXPECT_EQ(all.maximum, 9.0f);
    EXPECT_EQ(all.average, 5.0);
    EXPECT_FALSE(StatisticsOfAll({}).minimum);
    EXPECT_FALSE(StatisticsOfAll({}).average);
    // Gaps of math channels count for nothing.
    const std::vector<float> gaps = {std::nanf(""), 2, std::nanf(""), 4};
    const SRangeStatistics g = StatisticsOfAll(gaps);
    EXPECT_EQ(g.minimum, 2.0f);
    EXPECT_EQ(g.maximum, 4.0f);
    EXPECT_EQ(g.average, 3.0);
    // In a range too, and a gap just before it (the value the range's minimum and maximum also take).
    const std::vector<float> ranged = {9, std::nanf(""), 6, std::nanf(""), 8, 1};
    const SRangeStatistics r = StatisticsOfRange(ranged, 2, 5);
    EXPECT_EQ(r.minimum, 6.0f);
    EXPECT_EQ(r.maximum, 8.0f);
    EXPECT_EQ(r.average, 7.0);
    // A range of gaps only: no figure.
    const std::vector<float> none = {std::nanf(""), std::nanf("")};
    EXPECT_FALSE(StatisticsOfAll(none).minimum);
    EXPECT_FALSE(StatisticsOfAll(none).average);
}

recording::CLapData MakeLap(const std::string& key, std::vector<float> values, int decimals = 2) {
    recording::CLapData lap;
    recording::SHeaderInfo info;
    info.event = "Practice";
    info.place = "Oldtown Ring";
    info.vehicle = "V1";
    info.driver = "Ann";
    info.trackName = "OLDTWN";
    info.dateTime = 1700000000;  // 14 Nov 23 22:13 UTC
    lap.header = recording::EncodeFileHeader(info);
    lap.descriptor.decimals = decimals;
    lap.lapTicks = static_cast<std::int32_t>(values.size());
    lap.values = std::move(values);
    lap.SetKey(key);
    lap.lapId = 3;
    return lap;
}

TEST(StatisticsRows, ShowTheRangeOfEachLapChannelAndStarsPastItsEnd) {
    std::vector<float> longValues(800), shortValues(500);
    for (std::size_t i = 0; i < longValues.size(); ++i) longValues[i] = static_cast<float>(i) / 4;
    for (std::size_t i = 0; i < shortValues.size(); ++i) shortValues[i] = 1000.0f + static_cast<float>(i);
    const recording::CLapData longLap = MakeLap("RPM", longValues), shortLap = MakeLap("SPD", shortValues, 1);
    const SChartRange range{ERangeKind::Time, 600, 700};

    const SStatisticsRow row = StatisticsRow(longLap, range);
    EXPECT_EQ(row.channel, "RPM");
    EXPECT_EQ(row.track, "Oldtown Ring");
    EXPECT_EQ(row.event, "Practice");
    EXPECT_EQ(row.date, "22:13 14 Nov 23");
    EXPECT_EQ(row.lap, "3");
    EXPECT_EQ(row.driver, "Ann");
    EXPECT_EQ(row.vehicle, "V1");
    EXPECT_EQ(row.minimum, "149.75");  // value 599, the one before the range
    EXPECT_EQ(row.maximum, "174.75");
    EXPECT_EQ(row.average, "162.38");  // (150 + 174.75) / 2 = 162.375

    const SStatisticsRow past = StatisticsRow(shortLap, range);
    EXPECT_EQ(past.minimum, kNoValueText);
    EXPECT_EQ(past.maximum, kNoValueText);
    EXPECT_EQ(past.average, kNoValueText);
    // Histogram and XY charts take every value.
    const SStatisticsRow all = StatisticsRow(shortLap, {ERangeKind::All, 600, 700});
    EXPECT_EQ(all.minimum, "1000.0");
    EXPECT_EQ(all.maximum, "1499.0");
    EXPECT_EQ(all.average, "1249.5");

    const SPrintedRow printed = PrintedRow(longLap, range);
    EXPECT_EQ(printed.date, "14 Nov 23 22:13");
    EXPECT_EQ(printed.minimum, row.minimum);
    EXPECT_EQ(printed.average, row.average);

    EXPECT_EQ(AxisRangeTexts(range), std::make_pair(std::string("   6.00"), std::string("   7.00")));
    EXPECT_EQ(AxisRangeTexts({ERangeKind::Distance, 120, 2500}),
              std::make_pair(std::string(" 120.00"), std::string("2500.00")));
    EXPECT_EQ(AxisRangeTexts({ERangeKind::All, 1, 2}), std::make_pair(std::string(), std::string()));
}

TEST(StatisticsRows, DistanceChartsTurnMetresIntoEachLapsIndices) {
    recording::CLapData lap = MakeLap("SPD", {10, 20, 30, 40, 50, 60}, 0);
    lap.distance = {0, 10, 20, 30, 40, 50};
    const SRangeStatistics r = StatisticsOf(lap, {ERangeKind::Distance, 20, 40});  // indices 2 to 4
    EXPECT_EQ(r.minimum, 20.0f);
    EXPECT_EQ(r.maximum, 40.0f);
    EXPECT_EQ(r.average, 35.0);
}

TEST(ValuesTexts, ShowTheValueAtOneOrTwoCursors) {
    const recording::CLapData lap = MakeLap("RPM", {123.456f, 100.0f, 1.5f});
    EXPECT_EQ(ChannelValueText(lap, {false, 0, std::nullopt}), "123.46 RPM");
    EXPECT_EQ(ChannelValueText(lap, {false, 2, std::nullopt}), "1.50   RPM");
    EXPECT_EQ(ChannelValueText(lap, {false, 0, 1}), "123.4 :: 100.0 D= -23.4 RPM");
    EXPECT_EQ(ChannelValueText(lap, {false, 3, std::nullopt}), kNoValueText);
    EXPECT_EQ(ChannelValueText(lap, {false, 0, 3}), kNoValueText);
    EXPECT_EQ(ChannelValueText(lap, {false, -1, std::nullopt}), kNoValueText);
    // Distance charts: the cursor's metres through the lap's distance lookup.
    recording::CLapData spaced = lap;
    spaced.distance = {0, 5, 10};
    EXPECT_EQ(ChannelValueText(spaced, {true, 5, std::nullopt}), "100.00 RPM");

    const auto header = lap.header;
    EXPECT_EQ(TrackNodeText(model::CTrackObj("OLDTOWN RING", header)), "OLDTWN Practice");
    EXPECT_EQ(AcquisitionNodeText(model::CAcquisitionObj(header)), "14 Nov 23  22:13  Ann");
    EXPECT_EQ(LapNodeText(model::CLapObj(3, 8345)), "Lap:03  1'23\"45");
    EXPECT_EQ(LapTimeText(8345), "1'23\"45");
}

TEST(PrintLayout, PagesRowsAndRegions) {
    EXPECT_EQ(PrintPageCount(0), 1);
    EXPECT_EQ(PrintPageCount(8), 1);
    EXPECT_EQ(PrintPageCount(9), 2);
    EXPECT_EQ(PrintPageCount(40), 2);
    EXPECT_EQ(PrintPageCount(41), 3);

    const STableRows one = TableRowsOfPage(1, 41), two = TableRowsOfPage(2, 41),
                     three = TableRowsOfPage(3, 41);
    EXPECT_EQ(std::make_tuple(one.first, one.count, one.capacity), std::make_tuple(0, 8, 8));
    EXPECT_EQ(std::make_tuple(two.first, two.count, two.capacity), std::make_tuple(8, 32, 32));
    EXPECT_EQ(std::make_tuple(three.first, three.count, three.capacity), std::make_tuple(40, 1, 32));
    EXPECT_EQ(TableRowsOfPage(1, 3).count, 3);
    EXPECT_EQ(TableRowsOfPage(4, 41).count, 0);

    const SPrintRect page = PageRect(4002, 2802);  // 1 pixel in from every edge
    EXPECT_EQ(page, (SPrintRect{1, 1, 4001, 2801}));
    const SPageRegions first = PageRegions(page, 1, false);
    EXPECT_EQ(first.header, (SPrintRect{1, 1, 4001, 71}));
    EXPECT_EQ(first.chart, (SPrintRect{1, 71, 4001, 71 + 2730 * 3 / 4}));
    EXPECT_EQ(first.table, (SPrintRect{1, 71 + 2730 * 3 / 4, 4001, 2801}));
    EXPECT_TRUE(first.trackUpper.Empty());
    const SPageRegions tracked = PageRegions(page, 1, true);
    EXPECT_EQ(tracked.chart.right, 3201);
    EXPECT_EQ(tracked.trackUpper, (SPrintRect{3201, 71, 4001, 71 + 2047 / 2}));
    EXPECT_EQ(tracked.trackLower, (SPrintRect{3201, 71 + 2047 / 2, 4001, 71 + 2047}));
    const SPageRegions later = PageRegions(page, 2, true);
    EXPECT_TRUE(later.chart.Empty());
    EXPECT_EQ(later.table, (SPrintRect{1, 71, 4001, 2801}));

    const STableGeometry g = TableGeometry({0, 0, 1004, 900}, 8);
    EXPECT_EQ(g.left, 2);
    EXPECT_EQ(g.right, 1002);
    EXPECT_EQ(g.title.Height(), 900 / 8 + 1);
    EXPECT_EQ(g.rowHeight, (900 - 113) / 9);
    EXPECT_EQ(TableGeometry({0, 0, 10, 0}, 0).rowHeight, 0);  // no division by a zero count

    const auto edges = ColumnEdges(2, 1002);
    EXPECT_EQ(edges, (std::array<int, 10>{2, 82, 262, 442, 532, 652, 702, 802, 902, 1002}));
    EXPECT_EQ(HeaderBand({0, 0, 1000, 50}), (SPrintRect{10, 0, 990, 50}));
    EXPECT_EQ(PageNumberText(2, 3), "Page 2 of 3");
    EXPECT_EQ(PrintDateText(5, 3, 2026), "05/03/2026");
}

}  // namespace
}  // namespace kestomir::numbers
