// Counting into bars: the range's edges, the condition tests, differential percentages, and ranges that
// would divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kestomir/histogram/HistogramCount.h"

namespace kestomir::histogram {
namespace {

// Builds a config that sets only the range and the bar count; every other field keeps the struct's
// default.
SHistogramConfig Range(double bottom, double top, std::uint16_t bars) {
    SHistogramConfig c;
    c.bottom = bottom;
    c.top = top;
    c.bars = bars;
    return c;
}

// Ten bars of width 10 over 0..100: a value's bar is (value - bottom) / width, so 5 and 0 go to
// bar 0, 10 to bar 1 and 99.9 to bar 9. 100 equals the top and counts as at-top, while -1 below
// the range and the NaN gap are left out. Percentages divide by all 7 values, left-out ones
// included.
TEST(HistogramCount, EdgesOfTheRange) {
    const SHistogramConfig c = Range(0, 100, 10);
    const std::vector<float> v = {5.0f, 99.9f, 100.0f, -1.0f, 0.0f, 10.0f, std::nanf("")};
    const SHistogramResult r = CountHistogram(c, v);
    ASSERT_EQ(r.counts.size(), 10u);
    EXPECT_EQ(r.counts[0], 2u);  // 5 and 0
    EXPECT_EQ(r.counts[1], 1u);  // 10 starts the second bar
    EXPECT_EQ(r.counts[9], 1u);  // 99.9
    EXPECT_EQ(r.atTop, 1u);      // 100: past the last bar, in none
    EXPECT_EQ(r.leftOut, 2u);    // -1 and the gap
    EXPECT_EQ(r.values, 7u);
    EXPECT_DOUBLE_EQ(r.percentages[0], 2 * 100.0 / 7);
    EXPECT_DOUBLE_EQ(r.percentages[9], 100.0 / 7);
    std::uint64_t total = 0;
    for (auto n : r.counts) total += n;
    // Each value lands in exactly one place: a bar, at-top or left-out.
    EXPECT_EQ(total + r.atTop + r.leftOut, r.values);
}

TEST(HistogramCount, ValueJustBelowTheTopStaysInTheLastBar) {
    // A top one step above a recorded value: the value's quotient rounds up to the number of bars.
    const float value = -176.42424f;
    // The top is the next double above the value toward zero, so the value lies inside the range,
    // yet its quotient, computed in double, reaches 10.
    const SHistogramConfig c = Range(-605, std::nextafter(static_cast<double>(value), 0.0), 10);
    ASSERT_LT(static_cast<double>(value), c.top);
    // These ASSERTs make sure the rounding really happens here; BarOf and CountHistogram must both
    // still clamp the value to the last bar, 9.
    ASSERT_GE(static_cast<std::size_t>((value - c.bottom) / ((c.top - c.bottom) / c.bars)), 10u);
    const std::vector<float> v = {value};
    const SHistogramResult r = CountHistogram(c, v);
    ASSERT_EQ(r.counts.size(), 10u);
    EXPECT_EQ(r.counts[9], 1u);
    EXPECT_EQ(r.leftOut, 0u);
    ASSERT_TRUE(BarOf(c, value).has_value());
    EXPECT_EQ(*BarOf(c, value), 9u);
}

// Equal ends, zero bars, reversed ends and an infinite top all give no usable bar width. No bars
// are made, every value is left out, BarOf finds nothing and BarWidth reports 0 instead of
// dividing.
TEST(HistogramCount, EmptyRangesCountNothingAndDivideByNothing) {
    const std::vector<float> v = {1, 2, 3};
    for (const SHistogramConfig& c : {Range(5, 5, 10), Range(0, 100, 0), Range(10, 0, 5),
                                      Range(0, std::numeric_limits<double>::infinity(), 5)}) {
        const SHistogramResult r = CountHistogram(c, v);
        EXPECT_TRUE(r.counts.empty());
        EXPECT_EQ(r.leftOut, 3u);
        EXPECT_FALSE(BarOf(c, 1.0).has_value());
        EXPECT_EQ(BarWidth(c), 0.0);
    }
    // With no values at all each percentage is 0, not 0 / 0.
    const SHistogramResult none = CountHistogram(Range(0, 100, 10), std::span<const float>());
    EXPECT_EQ(none.values, 0u);
    for (double p : none.percentages) EXPECT_EQ(p, 0.0);
}

// One row of the condition table: a label, the four tests as {on, limit}, the value h checked
// against them and whether it should take part.
struct SConditionCase {
    const char* what;
    STest greater, less, equal, notEqual;
    float h;
    bool takesPart;
};

TEST(HistogramCount, ConditionTests) {
    // A value-initialised STest is a test that is off.
    const STest off{};
    // Greater and less are inclusive at their limits. A not-equal test on the same limit leaves
    // the limit in, but on another value it refuses both that value and the limit itself.
    // Not-equal alone refuses its value, greater and less together act as a window, and with every
    // test off any value takes part.
    const SConditionCase cases[] = {
        {"greater alone at the limit", {true, 3000}, off, off, off, 3000, true},
        {"greater alone below", {true, 3000}, off, off, off, 2999, false},
        {"greater and not-equal same value at the limit", {true, 3000}, off, off, {true, 3000}, 3000, true},
        {"greater and not-equal differ: above, not d", {true, 3000}, off, off, {true, 4000}, 3500, true},
        {"greater and not-equal differ: at a", {true, 3000}, off, off, {true, 4000}, 3000, false},
        {"greater and not-equal differ: at d", {true, 3000}, off, off, {true, 4000}, 4000, false},
        {"less and not-equal same value at the limit", off, {true, 50}, off, {true, 50}, 50, true},
        {"less and not-equal differ: below, at d", off, {true, 50}, off, {true, 20}, 20, false},
        {"less and not-equal differ: at b", off, {true, 50}, off, {true, 20}, 50, false},
        {"less alone at the limit", off, {true, 50}, off, off, 50, true},
        {"equal", off, off, {true, 4}, off, 4, true},
        {"equal, other value", off, off, {true, 4}, off, 5, false},
        {"not-equal alone", off, off, off, {true, 4}, 4, false},
        {"greater and less: inside", {true, 10}, {true, 20}, off, off, 15, true},
        {"greater and less: outside", {true, 10}, {true, 20}, off, off, 25, false},
        {"no test on", off, off, off, off, -7, true},
    };
    for (const SConditionCase& c : cases) {
        SHistogramConfig config = Range(0, 100, 10);
        config.conditioned = true;
        config.greater = c.greater;
        config.less = c.less;
        config.equal = c.equal;
        config.notEqual = c.notEqual;
        // TakesPart is given only the config and h; the range set above plays no part in the
        // answer.
        EXPECT_EQ(TakesPart(config, c.h), c.takesPart) << c.what;
    }
}

// Values pair with the condition channel by index: 5 with 3000 passes the inclusive greater test,
// 15 with 2000 is refused, 25 with 4000 passes, and 35 has no condition value. That leaves two
// values out.
TEST(HistogramCount, ConditionedCountingLeavesOutRefusedValuesAndShortConditions) {
    SHistogramConfig c = Range(0, 100, 10);
    c.conditioned = true;
    c.greater = {true, 3000};
    const std::vector<float> v = {5, 15, 25, 35};
    const std::vector<float> rpm = {3000, 2000, 4000};  // shorter: the last value takes no part
    const SHistogramResult r = CountHistogram(c, v, std::span<const float>(rpm));
    EXPECT_EQ(r.counts[0], 1u);
    EXPECT_EQ(r.counts[1], 0u);
    EXPECT_EQ(r.counts[2], 1u);
    EXPECT_EQ(r.counts[3], 0u);
    EXPECT_EQ(r.leftOut, 2u);
    EXPECT_DOUBLE_EQ(r.percentages[0], 25.0);  // of all four values

    // A condition channel that could not be loaded, passed as nullopt, leaves every value out, so
    // no bar counts anything.
    const SHistogramResult unloadable = CountHistogram(c, v, std::nullopt);
    for (auto n : unloadable.counts) EXPECT_EQ(n, 0u);
    EXPECT_EQ(unloadable.leftOut, 4u);
}

// Percentages go bar by bar over four bars of width 1. a gives 50, 25, 0, 25 and b gives 25, 0,
// 75, 0, so a minus b is 25, 25, -75, 25.
TEST(HistogramCount, DifferencesAreFirstMinusSecond) {
    const SHistogramConfig c = Range(0, 4, 4);
    const std::vector<float> a = {0.5f, 0.5f, 1.5f, 3.5f};
    const std::vector<float> b = {0.5f, 2.5f, 2.5f, 2.5f};
    const std::vector<double> d = Differences(CountHistogram(c, a), CountHistogram(c, b));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_DOUBLE_EQ(d[0], 25.0);
    EXPECT_DOUBLE_EQ(d[1], 25.0);
    EXPECT_DOUBLE_EQ(d[2], -75.0);
    EXPECT_DOUBLE_EQ(d[3], 25.0);
}

}  // namespace
}  // namespace kestomir::histogram
