// What the charts draw, as numbers: the histogram's axis, bars, labels and boundaries; the XY chart's
// mapping and runs of points; the fixed-width value texts and header lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kestomir/histogram/ChartTexts.h"
#include "kestomir/histogram/HistogramPicture.h"
#include "kestomir/histogram/XYPicture.h"

namespace kestomir::histogram {
namespace {

SHistogramResult WithPercentages(std::vector<double> p) {
    SHistogramResult r;
    r.percentages = std::move(p);
    r.counts.assign(r.percentages.size(), 0);
    return r;
}

SHistogramConfig FourBars() {
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 2;
    c.bars = 4;
    return c;
}

TEST(HistogramPicture, NormalModeAxisBarsAndLabels) {
    const SPlotRect plot{100, 50, 800, 400};
    // Largest percentage 34: A = int(3.4 + 0.5) + 1 = 4, the axis runs 40 .. 0 in four steps.
    const auto p = BuildHistogramPicture(
        plot, FourBars(), {WithPercentages({34, 0, 16, 50.0 / 3}), WithPercentages({10, 20, 30, 0})}, 2,
        false);
    EXPECT_EQ(p.axisTop, 40);
    ASSERT_EQ(p.labels.size(), 5u);
    EXPECT_EQ(p.labels[0].value, 40);
    EXPECT_DOUBLE_EQ(p.labels[0].y, 50);
    EXPECT_EQ(p.labels[4].value, 0);
    EXPECT_DOUBLE_EQ(p.labels[4].y, 450);
    EXPECT_FALSE(p.labels[0].grid);
    EXPECT_TRUE(p.labels[2].grid);
    // e = 2 lap channels, 4 bars: each bar 100 pixels, side by side per position.
    ASSERT_EQ(p.bars.size(), 8u);
    const SBarShape& first = p.bars[0];
    EXPECT_DOUBLE_EQ(first.left, 100);
    EXPECT_DOUBLE_EQ(first.right, 200);
    EXPECT_DOUBLE_EQ(first.bottom, 450);
    EXPECT_DOUBLE_EQ(first.top, 450 - 400 * 34.0 / 40);
    EXPECT_EQ(first.label, "34.00");
    EXPECT_DOUBLE_EQ(first.labelY, first.top - 15);
    const SBarShape& secondOfPosition1 = p.bars[3];  // j = 1, i = 1
    EXPECT_EQ(secondOfPosition1.channel, 1u);
    EXPECT_DOUBLE_EQ(secondOfPosition1.left, 100 + 3 * 100);
    EXPECT_EQ(p.bars[2].label, "");  // a bar of zero carries no label
    EXPECT_EQ(p.bars[6].label, "16.67");
    // Five boundaries, value texts of width 6 with the first channel's decimals.
    ASSERT_EQ(p.boundaries.size(), 5u);
    EXPECT_DOUBLE_EQ(p.boundaries[1].x, 300);
    EXPECT_EQ(p.boundaries[1].text, "0.50");
    EXPECT_EQ(p.boundaries[4].text, "2.00");
    // Each value stands 20 pixels right of its tick and 45 pixels below the plot.
    for (const SBoundary& b : p.boundaries) {
        EXPECT_DOUBLE_EQ(b.labelX, b.x + 20);
        EXPECT_DOUBLE_EQ(b.labelY, plot.Bottom() + 45);
    }
}

TEST(HistogramPicture, WithoutLapChannelsTheAxisRunsToAHundred) {
    const auto p = BuildHistogramPicture({0, 0, 500, 100}, FourBars(), {}, 0, false);
    EXPECT_EQ(p.axisTop, 100);
    EXPECT_EQ(p.labels.size(), 11u);
    EXPECT_TRUE(p.bars.empty());
}

TEST(HistogramPicture, NoWidthMeansNoBarsAndNoBoundaries) {
    SHistogramConfig c = FourBars();
    c.top = c.bottom;
    const auto p = BuildHistogramPicture({0, 0, 500, 100}, c, {WithPercentages({})}, 0, false);
    EXPECT_TRUE(p.bars.empty());
    EXPECT_TRUE(p.boundaries.empty());
    EXPECT_EQ(p.axisTop, 10);
}

TEST(HistogramPicture, DifferentialModeDrawsTheDifferenceAroundZero) {
    const SPlotRect plot{0, 0, 400, 200};
    // d = 25, 0, -37, 12: A = max(int(2.5 + 0.5), int(0.5 + 3.7)) + 1 = 5.
    const auto p = BuildHistogramPicture(
        plot, FourBars(), {WithPercentages({50, 20, 3, 27}), WithPercentages({25, 20, 40, 15})}, 1, true);
    ASSERT_TRUE(p.differential);
    EXPECT_EQ(p.axisTop, 50);
    EXPECT_EQ(p.axisBottom, -50);
    EXPECT_EQ(p.labels.size(), 11u);
    EXPECT_DOUBLE_EQ(p.zeroY, 100);
    ASSERT_EQ(p.bars.size(), 3u);  // the zero difference draws nothing
    EXPECT_EQ(p.bars[0].channel, 0u);
    EXPECT_DOUBLE_EQ(p.bars[0].left, 0);
    EXPECT_DOUBLE_EQ(p.bars[0].right, 100);
    EXPECT_DOUBLE_EQ(p.bars[0].top, 100 - 100 * 25.0 / 50);
    EXPECT_EQ(p.bars[0].label, "25.00");
    EXPECT_EQ(p.bars[1].channel, 1u);
    EXPECT_DOUBLE_EQ(p.bars[1].bottom, 100 + 100 * 37.0 / 50);
    EXPECT_DOUBLE_EQ(p.bars[1].labelY, p.bars[1].bottom + 75);
    EXPECT_EQ(p.bars[1].label, "-37.0");
    // With one lap channel differential mode falls back to the normal picture.
    EXPECT_FALSE(
        BuildHistogramPicture(plot, FourBars(), {WithPercentages({1, 2, 3, 4})}, 1, true).differential);
}

TEST(XYPicture, MappingAndSafeRanges) {
    const SPlotRect plot{10, 20, 200, 100};
    const SXYRange r{0, 100, -50, 50};
    EXPECT_EQ(PixelOf(r, plot, 50, 0), (SPointF{110, 70}));
    EXPECT_EQ(PixelOf(r, plot, 0, 50), (SPointF{10, 20}));
    const SPointF v = ValueAt(r, plot, 110, 70);
    EXPECT_DOUBLE_EQ(v.x, 50);
    EXPECT_DOUBLE_EQ(v.y, 0);
    EXPECT_EQ(SafeRange({5, 5, 3, 1}), (SXYRange{4, 6, 1, 3}));
    EXPECT_EQ(SafeRange({NAN, 1, -INFINITY, 0}), (SXYRange{0, 1, -1, 1}));
    const SPointF p = PixelOf({7, 7, 0, 0}, plot, 7, 0);  // max equal to min: no division by zero
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(XYPicture, RunsUseThePreviousValueAndBreakAtGaps) {
    const SPlotRect plot{0, 0, 100, 100};
    const SXYRange r{0, 100, 0, 100};
    const std::vector<float> x = {10, 20, 20.2f, NAN, 40, 50};
    const std::vector<float> y = {10, 20, 19.8f, 30};  // shorter: the last value is used
    const auto runs = XYRuns(r, plot, x, y);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);  // 20.2 falls on the pixel of 20
    EXPECT_EQ(runs[0][1], (SPointF{20, 80}));
    ASSERT_EQ(runs[1].size(), 2u);
    EXPECT_EQ(runs[1][0], (SPointF{40, 70}));
    EXPECT_EQ(runs[1][1], (SPointF{50, 70}));
    EXPECT_TRUE(XYRuns(r, plot, x, {}).empty());
}

TEST(XYPicture, FormulaCharacters) {
    EXPECT_TRUE(LooksLikeFormula("RPM / 2"));
    EXPECT_TRUE(LooksLikeFormula("Air/Fuel"));
    EXPECT_TRUE(LooksLikeFormula("SQRT(Speed)"));
    EXPECT_FALSE(LooksLikeFormula("Engine Speed"));
}

TEST(ChartTexts, FixedWidthValueText) {
    struct {
        double value;
        int width, decimals;
        bool removeBlanks;
        const char* text;
    } const cases[] = {
        {12.5, 5, 2, true, "12.50"},         {3.14159, 5, 2, true, "3.14"},
        {3.14159, 10, 2, false, "3.14    "}, {100, 5, 2, true, "100.0"},
        {-37, 5, 2, true, "-37.0"},          {1500, 6, 0, true, "1500"},
        {0.25, 6, 3, true, "0.250"},         {FLT_MAX, 10, 2, true, "3402823466"},
        {DBL_MAX, 6, 1, true, "179769"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedWidthText(c.value, c.width, c.decimals, c.removeBlanks), c.text) << c.value;
}

TEST(ChartTexts, HeaderLines) {
    EXPECT_EQ(HistogramHeaderText(0, 100), "Range  0, 100");
    EXPECT_EQ(HistogramHeaderText(-2.5, 7.5), "Range -2,  8");
    EXPECT_EQ(XYHeaderText(1234.4, -3.6), "X:1234 Y:-4");
    EXPECT_EQ(TestValueText(3000), "3000.000");
    EXPECT_EQ(HistogramHeaderText(DBL_MAX, 0).size(), 6 + 309 + 2 + 2);
}

}  // namespace
}  // namespace kestomir::histogram
