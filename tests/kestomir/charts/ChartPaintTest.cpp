// The chart's picture on key pixels: every pixel column spans the extremes of the samples it covers (and
// nothing beyond its neighbours), a one-sample spike survives a zoom of many samples per column, the
// sparse picture passes through each value, the cursors invert what lies below them, and printing draws
// black on white.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>

#include "kestomir/charts/ChartModel.h"
#include "kestomir/charts/ui/ChartPainter.h"

namespace {

using namespace kestomir::charts;
using namespace kestomir::charts::ui;

constexpr std::uint32_t kGreen = 0x0000FF00;  // 0x00BBGGRR
const QRgb kGreenRgb = qRgb(0, 255, 0);

std::unique_ptr<recording::CLapData> MakeLap(std::vector<float> values, const char* key, std::uint32_t colour,
                                             float minimum, float maximum) {
    auto lap = std::make_unique<recording::CLapData>();
    lap->values = std::move(values);
    lap->lapTicks = static_cast<std::int32_t>(lap->values.size());
    lap->key = key;
    lap->descriptor.longName = key;
    lap->descriptor.min = minimum;
    lap->descriptor.max = maximum;
    lap->colour = lap->secondColour = colour;
    lap->lapId = 1;
    return lap;
}

int Row(const CChartModel& model, double v, const SPlotRect& band) {
    const auto [bottom, top] = model.DisplayRange(*model.VisibleFrames().front());
    return static_cast<int>(std::lround(CChartModel::ValueToRow(v, bottom, top, band)));
}

// Rows of a pixel column painted in a colour, top and bottom; nothing when none.
std::optional<std::pair<int, int>> Painted(const QImage& image, int x, const SPlotRect& band, QRgb colour) {
    std::optional<std::pair<int, int>> out;
    for (int y = band.top; y <= band.bottom; ++y)
        if (image.pixel(x, y) == colour) {
            if (!out) out = {y, y};
            out->second = y;
        }
    return out;
}

const SChartPaintOptions kOptions{false, "Time History", ""};

// The cached picture: everything but the cursors.
QImage Draw(CChartModel& model, QSize size, const SChartPaintOptions& options = kOptions) {
    QImage image(size, QImage::Format_RGB32);
    model.SetPlotRect(PlotRectFor(model, size, !options.title.empty()));
    QPainter painter(&image);
    PaintChart(painter, model, size, options);
    return image;
}

TEST(ChartPaint, EveryColumnSpansItsSamplesExtremesAtEveryZoom) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-10.0f, 10.0f);
    std::vector<float> values(300000);
    for (float& v : values) v = noise(rng);
    std::uniform_int_distribution<std::size_t> at(0, values.size() - 1);
    for (int i = 0; i < 40; ++i) values[at(rng)] = i % 2 ? 95.0f : -95.0f;
    auto lap = MakeLap(values, "RPM", kGreen, -100, 100);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    // The whole lap (300 samples per column), a middle stretch (50) and a short one (3).
    const std::pair<std::int64_t, std::int64_t> zooms[] = {{0, 300000}, {12345, 62345}, {1000, 4000}};
    for (const auto& [start, end] : zooms) {
        if (start != 0) {
            ASSERT_TRUE(model.ShowRange(start, end));
        }
        const QImage image = Draw(model, QSize(1080, 400));
        const SPlotRect plot = model.Plot();
        ASSERT_EQ(plot.Width(), 1000);
        const SPlotRect band = model.FrameRects().front();
        const std::int64_t span = end - start;
        auto covered = [&](std::int64_t c) {
            return std::pair{start + c * span / 1000, start + (c + 1) * span / 1000};
        };
        for (std::int64_t c = 0; c < 1000; ++c) {
            const auto [from, to] = covered(c);
            ASSERT_LT(from, to);
            const auto [mn, mx] = std::minmax_element(values.begin() + from, values.begin() + to);
            const int x = plot.left + static_cast<int>(c);
            const auto painted = Painted(image, x, band, kGreenRgb);
            ASSERT_TRUE(painted) << "zoom " << start << " column " << c;
            // Nothing lost: the column reaches its largest and smallest sample.
            EXPECT_LE(painted->first, Row(model, *mx, band)) << "zoom " << start << " column " << c;
            EXPECT_GE(painted->second, Row(model, *mn, band)) << "zoom " << start << " column " << c;
            // Nothing invented: at most the joins to the neighbours' last and first values.
            int lo = Row(model, *mx, band), hi = Row(model, *mn, band);
            if (c > 0) {
                const int prev =
                    Row(model, values[static_cast<std::size_t>(covered(c - 1).second - 1)], band);
                lo = std::min(lo, prev), hi = std::max(hi, prev);
            }
            if (c < 999) {
                const int next = Row(model, values[static_cast<std::size_t>(covered(c + 1).first)], band);
                lo = std::min(lo, next), hi = std::max(hi, next);
            }
            EXPECT_GE(painted->first, lo) << "zoom " << start << " column " << c;
            EXPECT_LE(painted->second, hi) << "zoom " << start << " column " << c;
        }
    }
}

TEST(ChartPaint, AOneSampleSpikeShowsAmongTwoThousandSamplesPerColumn) {
    std::vector<float> values(2'000'000, 0.0f);
    const std::size_t spike = 1'234'567, dip = 333'333;
    values[spike] = 100.0f;
    values[dip] = -100.0f;
    auto lap = MakeLap(std::move(values), "RPM", kGreen, -100, 100);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    const QImage image = Draw(model, QSize(1080, 400));
    const SPlotRect plot = model.Plot();
    const SPlotRect band = model.FrameRects().front();
    std::vector<int> atTop, atBottom;
    for (int x = plot.left; x < plot.right; ++x) {
        if (image.pixel(x, band.top) == kGreenRgb) atTop.push_back(x);
        if (image.pixel(x, band.bottom) == kGreenRgb) atBottom.push_back(x);
    }
    // 2000 samples per column: the spike's and the dip's columns only.
    EXPECT_EQ(atTop, std::vector<int>{plot.left + static_cast<int>(spike / 2000)});
    EXPECT_EQ(atBottom, std::vector<int>{plot.left + static_cast<int>(dip / 2000)});
    // Elsewhere the flat line runs through the middle of the band.
    EXPECT_EQ(image.pixel(plot.left + 700, Row(model, 0.0, band)), kGreenRgb);
}

TEST(ChartPaint, FewerSamplesThanColumnsDrawThePolylineThroughEachValue) {
    std::vector<float> values;
    for (int i = 0; i < 50; ++i) values.push_back(static_cast<float>((i * 37) % 100));
    auto lap = MakeLap(values, "TPS", kGreen, 0, 100);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    const QImage image = Draw(model, QSize(1080, 400));
    const SPlotRect plot = model.Plot();
    const SPlotRect band = model.FrameRects().front();
    for (int p = 0; p < 50; ++p) {
        const int x = plot.left + p * 1000 / 50;
        EXPECT_EQ(image.pixel(x, Row(model, values[static_cast<std::size_t>(p)], band)), kGreenRgb) << p;
    }
    // The curve ends at the right edge on the range's last value.
    EXPECT_EQ(image.pixel(plot.right, Row(model, values.back(), band)), kGreenRgb);
}

TEST(ChartPaint, CursorsInvertThePictureBelowThemWithTheirMarkers) {
    auto lap = MakeLap(std::vector<float>(10000, 0.0f), "RPM", kGreen, -1, 1);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    model.SetCursor(2345);
    model.SetSecondCursorActive(true);
    model.SetSecondCursor(7777);
    const QImage withCursors = RenderChart(model, QSize(1080, 400), kOptions);
    const QImage plain = Draw(model, withCursors.size());
    const SPlotRect plot = model.Plot();
    const int x1 = *model.CursorColumn(), x2 = *model.SecondCursorColumn();
    EXPECT_EQ(x1, plot.left + 2345 * 1000 / 10000);
    const QRgb colourMask = 0x00FFFFFF;
    for (int y = plot.top; y <= plot.bottom; ++y) {
        EXPECT_EQ(withCursors.pixel(x1, y) & colourMask,
                  (plain.pixel(x1, y) ^ qRgb(255, 255, 0)) & colourMask)
            << y;
        EXPECT_EQ(withCursors.pixel(x2, y) & colourMask,
                  (plain.pixel(x2, y) ^ qRgb(255, 128, 0)) & colourMask)
            << y;
    }
    // Where the curve crosses, the line shows the inverse of the curve's colour.
    EXPECT_EQ(withCursors.pixel(x1, Row(model, 0.0, model.FrameRects().front())), qRgb(255, 0, 0));
    // The filled markers above and below the plot.
    EXPECT_EQ(withCursors.pixel(x1, plot.top - 4), qRgb(0, 255, 255));
    EXPECT_EQ(withCursors.pixel(x1, plot.bottom + 4), qRgb(0, 255, 255));
    EXPECT_EQ(withCursors.pixel(x1 + 20, plot.top - 4), plain.pixel(x1 + 20, plot.top - 4));
}

TEST(ChartPaint, PrintingDrawsBlackOnWhiteWithBlueCursors) {
    std::vector<float> values(5000, 0.0f);
    values[2500] = 100.0f;
    auto lap = MakeLap(values, "RPM", 0x00FFFFFF, -100, 100);
    CChartModel model(EAxisMode::Time);
    model.AddLapChannel(*lap);
    model.SetCursor(1000);
    const QImage image = RenderChart(model, QSize(1080, 400), {true, "Time History", ""});
    const SPlotRect plot = model.Plot();
    const SPlotRect band = model.FrameRects().front();
    EXPECT_EQ(image.pixel(plot.left + 350, plot.top + 15), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(plot.left + 500, band.top), qRgb(0, 0, 0)) << "a white curve prints black";
    EXPECT_EQ(image.pixel(*model.CursorColumn(), plot.top + 15), qRgb(0, 0, 255));
}

TEST(ChartPaint, EmptyAndMessageChartsDrawWithoutData) {
    CChartModel model(EAxisMode::Space);
    const QImage empty = RenderChart(model, QSize(300, 200), kOptions);
    EXPECT_EQ(empty.pixel(model.Plot().left + 10, model.Plot().top + 10), qRgb(0, 0, 0));
    // A picture smaller than its margins leaves a plot of no width: nothing divides by it.
    const QImage tiny = RenderChart(model, QSize(20, 20), kOptions);
    EXPECT_EQ(model.Plot().Width(), 0);
    EXPECT_FALSE(tiny.isNull());
    CChartModel time(EAxisMode::Time);
    const QImage message =
        RenderChart(time, QSize(400, 300), {false, "Time History\n(No Active Lap)", kActiveLapRequiredText});
    // No cursor line and no grid: the message stands instead of the plot.
    EXPECT_EQ(message.pixel(time.Plot().left, time.Plot().top + 40), qRgb(0, 0, 0));
    EXPECT_EQ(message.pixel(time.Plot().left + 1, time.Plot().top), qRgb(0, 0, 0));
}

}  // namespace
