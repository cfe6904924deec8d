// Column summaries against a brute-force reference on noisy data with single-sample spikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "kestomir/charts/ColumnSummary.h"

using kestomir::charts::CColumnSummary;
using kestomir::charts::SColumn;

namespace {

// Builds a sine of amplitude 100 with unit normal noise, then overwrites 12 random positions with
// spikes far outside that band. The seed comes from the caller, so each size is reproducible.
// Callers pass n of at least 1, because the index distribution runs up to n - 1. Two spikes may
// land on one index, and the later one wins.
std::vector<float> NoisyWithSpikes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = 100.0f * std::sin(static_cast<float>(i) * 0.01f) + noise(rng);
    std::uniform_int_distribution<std::size_t> at(0, n - 1);
    // Spikes alternate in sign and grow with s: s = 0 gives -1e4, s = 1 gives +2e4 and s = 11
    // gives +1.2e5, so a range's extremes are often lone samples.
    for (int s = 0; s < 12; ++s) v[at(rng)] = (s % 2 ? 1.0e4f : -1.0e4f) * static_cast<float>(s + 1);
    return v;
}

// Gives the brute-force answer for the half-open range [from, to): the first and last samples,
// plus a linear scan for minimum and maximum. An empty range returns a default SColumn untouched.
SColumn Reference(const std::vector<float>& v, std::size_t from, std::size_t to) {
    SColumn c;
    if (from >= to) return c;
    c.empty = false;
    c.first = v[from];
    c.last = v[to - 1];
    c.minimum = *std::min_element(v.begin() + from, v.begin() + to);
    c.maximum = *std::max_element(v.begin() + from, v.begin() + to);
    return c;
}

void ExpectColumns(const std::vector<float>& v, const CColumnSummary& s, std::size_t begin, std::size_t end,
                   std::size_t width) {
    const auto got = s.Columns(begin, end, width);
    ASSERT_EQ(got.size(), width);
    const std::size_t e = std::min(end, v.size());
    const std::size_t span = e > begin ? e - begin : 0;
    for (std::size_t c = 0; c < width; ++c) {
        // Columns share the span by integer division. With span 10 and width 3 they are [0,3),
        // [3,6) and [6,10). With span 3 and width 5, columns 0 and 2 get from equal to to, so they
        // come out empty.
        const std::size_t from = begin + c * span / width, to = begin + (c + 1) * span / width;
        // When begin lies past the data, from stays at begin while to is clamped below it, so
        // Reference sees from >= to and reads nothing.
        const SColumn want = Reference(v, from, std::min(to, v.size()));
        SCOPED_TRACE(testing::Message()
                     << "range " << begin << ".." << end << " width " << width << " column " << c);
        ASSERT_EQ(got[c].empty, want.empty);
        if (want.empty) continue;
        // Exact float equality holds because every field is a sample picked from the data, not a
        // computed value.
        ASSERT_EQ(got[c].first, want.first);
        ASSERT_EQ(got[c].last, want.last);
        ASSERT_EQ(got[c].minimum, want.minimum);
        ASSERT_EQ(got[c].maximum, want.maximum);
    }
}

}  // namespace

TEST(ColumnSummary, AgreesWithBruteForceAtEveryZoom) {
    for (std::size_t n : {1u, 2u, 3u, 7u, 16u, 17u, 64u, 128u, 1000u, 1024u, 4097u, 30011u}) {
        const auto v = NoisyWithSpikes(n, static_cast<unsigned>(n));
        const CColumnSummary s(v);
        std::mt19937 rng(static_cast<unsigned>(n) * 7u);
        // Whole lap at widths from one column to more columns than values, then random zooms.
        for (std::size_t width : {1u, 2u, 5u, 17u, 640u, 1000u, 1920u, 40000u})
            ExpectColumns(v, s, 0, n, width);
        // Either end may be any of 0..n, so empty ranges (a == b) and ranges ending exactly at n
        // are drawn as well.
        std::uniform_int_distribution<std::size_t> pos(0, n);
        std::uniform_int_distribution<std::size_t> w(1, 1200);
        for (int i = 0; i < 150; ++i) {
            std::size_t a = pos(rng), b = pos(rng);
            if (a > b) std::swap(a, b);
            ExpectColumns(v, s, a, b, w(rng));
        }
    }
}

TEST(ColumnSummary, SpikeStaysVisibleAtAnyZoom) {
    // At width 1000 each column covers 100 samples, so the two lone spikes survive only if columns
    // keep extremes rather than one representative sample.
    std::vector<float> v(100000, 1.0f);
    v[54321] = 9000.0f;  // one sample, a limiter cut
    v[77777] = -500.0f;
    const CColumnSummary s(v);
    for (std::size_t width : {1u, 3u, 100u, 999u, 1000u}) {
        const auto cols = s.Columns(0, v.size(), width);
        float hi = -1e9f, lo = 1e9f;
        for (const auto& c : cols) {
            hi = std::max(hi, c.maximum);
            lo = std::min(lo, c.minimum);
        }
        EXPECT_EQ(hi, 9000.0f) << width;
        EXPECT_EQ(lo, -500.0f) << width;
    }
    float lo = 0, hi = 0;
    ASSERT_TRUE(s.MinMax(0, v.size(), lo, hi));
    EXPECT_EQ(lo, -500.0f);
    EXPECT_EQ(hi, 9000.0f);
}

TEST(ColumnSummary, EdgesNeverReadOutOfRange) {
    const std::vector<float> v{3.0f, 1.0f, 2.0f};
    const CColumnSummary s(v);
    EXPECT_TRUE(s.Columns(0, 3, 0).empty());  // zero-width plot
    // A range starting past a shorter lap's end: only empty columns.
    for (const auto& c : s.Columns(10, 20, 4)) EXPECT_TRUE(c.empty);
    // A range running past the end is cut at the last value.
    const auto cut = s.Columns(1, 50, 2);
    // End 50 clamps to 3, so the span [1, 3) splits into [1, 2) and [2, 3). The first column
    // starts with v[1] = 1 and the second ends with v[2] = 2.
    ASSERT_FALSE(cut[0].empty);
    EXPECT_EQ(cut[0].first, 1.0f);
    EXPECT_EQ(cut[1].last, 2.0f);
    float lo = 0, hi = 0;
    EXPECT_FALSE(s.MinMax(2, 2, lo, hi));
    // A summary built from nothing still returns the number of columns asked for, but has no
    // extremes for any range.
    const CColumnSummary none;
    EXPECT_EQ(none.Columns(0, 10, 3).size(), 3u);
    EXPECT_FALSE(none.MinMax(0, 10, lo, hi));
    // 800 values over 800 columns is the largest count that still fits one value per column.
    EXPECT_TRUE(CColumnSummary::AtMostOnePerColumn(0, 800, 800));
    EXPECT_FALSE(CColumnSummary::AtMostOnePerColumn(0, 801, 800));
}

// A range's ends are read only where they can still widen what its whole blocks give: an extreme sitting in
// the part of a block that a range covers at either end, on any level, must still be found.
TEST(ColumnSummary, ExtremesInThePartialBlocksAtEitherEndAreFound) {
    std::vector<float> v(40000);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (auto& x : v) x = noise(rng);
    const std::size_t spike = 20000 + 3;  // not on any block boundary
    // Noise stays within [-1, 1], so a spike of 50 or -50 is the range's only extreme. Each
    // distance sits on a power of two from 16 to 8192, or one off it. Because after is at least 1,
    // the spike is always inside [begin, end).
    for (const float height : {50.0f, -50.0f})
        for (std::size_t before : {0u, 1u, 7u, 15u, 16u, 17u, 127u, 129u, 1023u, 1025u, 8191u, 8193u})
            for (std::size_t after : {1u, 2u, 9u, 16u, 100u, 128u, 1000u, 5000u, 9000u}) {
                std::vector<float> w = v;
                w[spike] = height;
                const CColumnSummary summary(w);
                const std::size_t begin = spike - before, end = spike + after;
                float lo = 0, hi = 0;
                ASSERT_TRUE(summary.MinMax(begin, end, lo, hi));
                SCOPED_TRACE(testing::Message() << begin << ".." << end << " spike " << height);
                EXPECT_EQ(lo, *std::min_element(w.begin() + begin, w.begin() + end));
                EXPECT_EQ(hi, *std::max_element(w.begin() + begin, w.begin() + end));
            }
}
