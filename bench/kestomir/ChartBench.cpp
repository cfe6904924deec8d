// Column summaries: building one for an hour at 100 Hz against the floor of one pass computing the
// minimum and maximum (target at most 2x), and a 1000-column query over 10 million values against the
// same query over 10,000 (the summary makes it grow with log n, not n). The chart window's picture: the
// cached plot of a 1000-pixel-wide chart redrawn over 10 million samples against 10,000 (target 1.2x) and
// against drawing a 1000-point polyline on the same picture (target 2x); a cursor step as the window repaints
// it (the strips of the old and new cursors and the title row copied from the cache, the cursors and their
// text drawn over them) against blitting the whole cache (target 1.2x). Ratios are printed at the end; on a
// busy machine run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "kestomir/charts/ChartModel.h"
#include "kestomir/charts/ColumnSummary.h"
#include "kestomir/charts/ui/ChartPainter.h"

namespace {

using kestomir::charts::CColumnSummary;

std::vector<float> Values(std::size_t n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = d(rng);
    return v;
}

const std::vector<float>& Hour() {
    static const auto v = Values(3600u * 100u);
    return v;
}

void BM_MinMaxPass(benchmark::State& state) {
    const auto& v = Hour();
    for (auto _ : state) {
        float lo = v[0], hi = v[0];
        for (float x : v) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_MinMaxPass);

void BM_BuildSummaryHour(benchmark::State& state) {
    const auto& v = Hour();
    for (auto _ : state) {
        CColumnSummary s(v);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_BuildSummaryHour);

void BM_Query1000Columns(benchmark::State& state) {
    static std::map<std::size_t, std::vector<float>> data;
    const auto n = static_cast<std::size_t>(state.range(0));
    auto& v = data[n];
    if (v.empty()) v = Values(n);
    const CColumnSummary s(v);
    for (auto _ : state) {
        auto cols = s.Columns(0, n, 1000);
        benchmark::DoNotOptimize(cols.data());
    }
}
BENCHMARK(BM_Query1000Columns)->Arg(10000)->Arg(10000000);

// The window's picture: 1080 x 500 pixels, a plot 1000 pixels wide.
const QSize kPicture(1080, 500);

struct SChart {
    recording::CLapData lap;
    kestomir::charts::CChartModel model{kestomir::charts::EAxisMode::Time};
};

SChart& Chart(std::size_t n) {
    static std::map<std::size_t, std::unique_ptr<SChart>> charts;
    auto& chart = charts[n];
    if (!chart) {
        chart = std::make_unique<SChart>();
        chart->lap.values = Values(n);
        chart->lap.lapTicks = static_cast<std::int32_t>(n);
        chart->lap.key = "RPM";
        chart->lap.descriptor.longName = "Engine speed";
        chart->lap.descriptor.min = -100;
        chart->lap.descriptor.max = 100;
        chart->lap.colour = 0x0000FFFF;
        chart->model.AddLapChannel(chart->lap);
        chart->model.SetPlotRect(kestomir::charts::ui::PlotRectFor(chart->model, kPicture, true));
        chart->model.SetCursor(static_cast<std::int64_t>(n / 3));
    }
    return *chart;
}

const kestomir::charts::ui::SChartPaintOptions kOptions{false, "Time History\nbench Lap:01", ""};

void BM_RedrawChart(benchmark::State& state) {
    SChart& chart = Chart(static_cast<std::size_t>(state.range(0)));
    QImage image(kPicture, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        kestomir::charts::ui::PaintChart(painter, chart.model, kPicture, kOptions);
    }
}
BENCHMARK(BM_RedrawChart)->Arg(10000)->Arg(10000000);

// The floor: the picture cleared and one polyline of 1000 points drawn across it.
void BM_Polyline1000(benchmark::State& state) {
    QImage image(kPicture, QImage::Format_RGB32);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> row(40, 460);
    QPolygon line;
    for (int x = 0; x < 1000; ++x) line.append(QPoint(70 + x, row(rng)));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::black);
        painter.setPen(QPen(Qt::yellow, 0));
        painter.drawPolyline(line);
    }
}
BENCHMARK(BM_Polyline1000);

// The window's cached plot of a chart, as the cursor benchmarks copy it.
QImage CachedPlot(SChart& chart) {
    QImage cache(kPicture, QImage::Format_RGB32);
    QPainter painter(&cache);
    kestomir::charts::ui::PaintChart(painter, chart.model, kPicture, kOptions);
    painter.end();
    return cache;
}

void BM_BlitCache(benchmark::State& state) {
    SChart& chart = Chart(10000000);
    const QImage cache = CachedPlot(chart);
    QImage screen(kPicture, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.drawImage(0, 0, cache);
    }
}
BENCHMARK(BM_BlitCache);

void BM_CursorStep(benchmark::State& state) {
    SChart& chart = Chart(10000000);
    const QImage cache = CachedPlot(chart);
    QImage screen(kPicture, QImage::Format_RGB32);
    for (auto _ : state) {
        chart.model.MoveCursor(1);
        QPainter painter(&screen);
        painter.drawImage(0, 0, cache);
        kestomir::charts::ui::PaintCursors(painter, chart.model, kPicture, kOptions);
    }
}
BENCHMARK(BM_CursorStep);

// What the window repaints for a cursor step: the cache and the cursors within the title row and the strips
// of the old and the new cursor.
void BM_CursorStepWindow(benchmark::State& state) {
    SChart& chart = Chart(10000000);
    const QImage cache = CachedPlot(chart);
    QImage screen(kPicture, QImage::Format_RGB32);
    using kestomir::charts::ui::kCursorHalfWidth;
    for (auto _ : state) {
        const int before = *chart.model.CursorColumn();
        chart.model.MoveCursor(1);
        const int after = *chart.model.CursorColumn();
        QRegion region(QRect(0, 0, kPicture.width(), kestomir::charts::ui::kTitleHeight));
        for (int x : {before, after})
            region += QRect(x - kCursorHalfWidth, 0, 2 * kCursorHalfWidth + 1, kPicture.height());
        QPainter painter(&screen);
        kestomir::charts::ui::BlitRegion(painter, cache, region);
        kestomir::charts::ui::PaintCursors(painter, chart.model, kPicture, kOptions);
    }
}
BENCHMARK(BM_CursorStepWindow);

void PrintRatios(const bench::CRatioReporter& r) {
    // Wall clock: Qt spreads large fills and copies over a thread pool, which the processor time of this
    // thread does not see.
    std::printf("summary build / min-max pass: %.2f (target <= 2)\n",
                r.WallRatio("BM_BuildSummaryHour", "BM_MinMaxPass"));
    std::printf("1000 columns over 10M / over 10k values: %.2f\n",
                r.WallRatio("BM_Query1000Columns/10000000", "BM_Query1000Columns/10000"));
    std::printf("chart redraw over 10M / over 10k values: %.2f (target <= 1.2)\n",
                r.WallRatio("BM_RedrawChart/10000000", "BM_RedrawChart/10000"));
    std::printf("chart redraw over 10M values / 1000-point polyline: %.2f (target <= 2)\n",
                r.WallRatio("BM_RedrawChart/10000000", "BM_Polyline1000"));
    std::printf("cursor step, whole picture / cache blit: %.2f\n",
                r.WallRatio("BM_CursorStep", "BM_BlitCache"));
    std::printf("cursor step, the window's repaint / cache blit: %.2f (target <= 1.2)\n",
                r.WallRatio("BM_CursorStepWindow", "BM_BlitCache"));
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the chart's texts; no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
