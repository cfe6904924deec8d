// Moving-average and FFT smoothing against values worked out independently.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "kestomir/math/Smoothing.h"

namespace kestomir::math {
namespace {

TEST(Smooth, WindowsAtTheStartMiddleAndEnd) {
    std::vector<float> v{1, 2, 4, 8, 16, 32};
    Smooth(v, 4);  // h = 2: value i becomes the mean of values i-2 .. i+1
    const std::vector<float> expected{1, 2, 3.75f, 7.5f, 12, 32};
    EXPECT_EQ(v, expected);

    std::vector<float> odd{0, 3, 6, 9, 12, 15, 18};
    Smooth(odd, 5);  // h = 2 as for 4
    EXPECT_EQ(odd, (std::vector<float>{0, 3, 4.5f, 7.5f, 10.5f, 13.5f, 18}));
}

TEST(Smooth, SmallStepsAndShortArraysChangeNothing) {
    std::vector<float> v{1, 5, 2};
    Smooth(v, 1);
    EXPECT_EQ(v, (std::vector<float>{1, 5, 2}));
    Smooth(v, 100);  // the window is wider than the array
    EXPECT_EQ(v, (std::vector<float>{1, 5, 2}));
    std::vector<float> empty;
    Smooth(empty, 4);
    EXPECT_TRUE(empty.empty());
}

TEST(Smooth, AGapSpoilsOnlyTheWindowsThatHoldIt) {
    std::vector<float> v(20, 2.0f);
    v[5] = std::numeric_limits<float>::quiet_NaN();
    Smooth(v, 4);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const bool holdsGap = i >= 4 && i <= 7;  // windows i-2 .. i+1 containing 5
        if (holdsGap)
            EXPECT_TRUE(std::isnan(v[i])) << i;
        else
            EXPECT_EQ(v[i], 2.0f) << i;
    }
}

// The published routine written out directly: straight line removed, zero padding, a plain DFT, the
// filter factors, inverse DFT, line restored.
std::vector<double> ReferenceFftSmooth(std::vector<double> values, double p) {
    const std::size_t n = values.size() - 1;
    std::vector<double> y(values.begin() + 1, values.end());
    std::size_t m = 2;
    while (m < n + static_cast<std::size_t>(2 * p + 0.5)) m *= 2;
    const double y1 = y[0], yn = y[n - 1];
    std::vector<double> d(m, 0.0);
    for (std::size_t j = 0; j < n; ++j) d[j] = y[j] - (y1 * (n - 1 - j) + yn * j) / (n - 1);
    std::vector<std::complex<double>> spectrum(m / 2 + 1);
    for (std::size_t k = 0; k <= m / 2; ++k)
        for (std::size_t j = 0; j < m; ++j)
            spectrum[k] += d[j] * std::polar(1.0, -2 * std::numbers::pi * k * j / m);
    const double c = (p / m) * (p / m);
    for (std::size_t k = 1; k < m / 2; ++k) spectrum[k] *= std::max(0.0, 1 - c * k * k);
    spectrum[m / 2] *= std::max(0.0, 1 - 0.25 * p * p);
    for (std::size_t j = 0; j < n; ++j) {
        double s = spectrum[0].real() + spectrum[m / 2].real() * ((j % 2) ? -1 : 1);
        for (std::size_t k = 1; k < m / 2; ++k)
            s += 2 * (spectrum[k] * std::polar(1.0, 2 * std::numbers::pi * k * j / m)).real();
        values[j + 1] = s / m + (y1 * (n - 1 - j) + yn * j) / (n - 1);
    }
    return values;
}

TEST(FftSmooth, MatchesTheReferenceRoutine) {
    std::vector<float> v;
    std::vector<double> d;
    for (int i = 0; i < 50; ++i) {
        const double x = 10 * std::sin(i * 0.3) + (i % 3) * 2.0 + 0.5 * i;
        v.push_back(static_cast<float>(x));
        d.push_back(static_cast<float>(x));
    }
    for (double step : {0.0, 1.0, 3.0, 7.5, 20.0}) {
        std::vector<float> got = v;
        FftSmooth(got, step);
        const std::vector<double> expected = ReferenceFftSmooth(d, step);
        EXPECT_EQ(got[0], v[0]);  // value 0 stays as it is
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-3) << step << " " << i;
    }
}

TEST(FftSmooth, StraightLinesStayAndGapsComeBack) {
    std::vector<float> line;
    for (int i = 0; i < 100; ++i) line.push_back(3.0f + 0.5f * i);
    std::vector<float> smoothed = line;
    FftSmooth(smoothed, 20);
    for (std::size_t i = 0; i < line.size(); ++i) EXPECT_NEAR(smoothed[i], line[i], 1e-3) << i;

    smoothed[40] = std::numeric_limits<float>::quiet_NaN();
    smoothed[0] = std::numeric_limits<float>::quiet_NaN();
    FftSmooth(smoothed, 20);
    EXPECT_TRUE(std::isnan(smoothed[40]));
    EXPECT_TRUE(std::isnan(smoothed[0]));
    EXPECT_NEAR(smoothed[41], line[41], 1e-3);

    std::vector<float> tiny{1, 2};
    FftSmooth(tiny, 5);
    EXPECT_EQ(tiny, (std::vector<float>{1, 2}));
}

}  // namespace
}  // namespace kestomir::math
