// The scope's drawing costs. Compare within one run:
//  - BM_LiveTick/100 and BM_LiveTick/70000: one timer tick of a 32-channel page (Periodic appending
//    32 values, the live plot update, the incremental draw, the frame advance) early in a recording
//    and 70,000 frames into it: the tick must not grow with the recording (ratio <= 1.2);
//  - BM_LiveTick/70000 against BM_PausedRebuild: the live tick against a full paused rebuild of the
//    same plot (ratio < 0.3);
//  - BM_PausedRebuild10k against BM_PlainMinMax10k: the paused rebuild with 10,000 frames in view
//    against a plain per-column min/max pass over the same frames plus one batched line draw
//    (ratio <= 2).
// Use the CPU times: other work on the machine inflates the real times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/scope/OScopeWidget.h"
#include "vantor/live/scope/ScopeColumns.h"
#include "vantor/live/scope/ScopePageModel.h"

namespace {

using namespace vantor::live;

constexpr int kWidth = 1000;
constexpr int kHeight = 600;

const char* const kScript = R"(
function setup()
    for c = 0, 31 do
        scope.SetName(c, "ch" .. c)
        scope.SetRange(-1.5, 1.5, 2, c)
    end
    n = 0
end
function Periodic()
    n = n + 1
    for c = 0, 31 do scope.Append(math.sin(n / 20 + c), c) end
end
)";

struct SScopeRig {
    SScopeRig() : iface(settings, ui, host), page(context, nullptr) {
        std::ofstream(dir.filePath("scope_bench.lua").toStdString()) << kScript;
        context.iface = &iface;
        context.settings = &settings;
        context.ui = &ui;
        context.host = &host;
        context.scriptFolder = dir.path().toStdString();
        host.online = true;
        widget = std::make_unique<COScopeWidget>(page.Recorder());
        widget->resize(kWidth, kHeight);
        page.SetScriptPath(dir.filePath("scope_bench.lua").toStdString());
        page.Recorder().SetClock([this] { return now; });
        page.Recorder().SetClientSize(kWidth, kHeight);
        page.LoadScript();
        widget->ResetImages();
        page.Recorder().Record();
    }
    // Records frames without drawing, as a long recording leaves the buffers.
    void Fill(int frames, int stepMs) {
        CScopeRecorder& r = page.Recorder();
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < kScopeChannels; ++c)
                r.Append(std::sin(f / 20.0 + c) + (f % 97 == 0 ? 1 : 0), c);
            now += stepMs;
            r.AdvanceFrame();
        }
    }
    QTemporaryDir dir;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface;
    vantor::ecu::SScriptContext context;
    CScopePageModel page;
    std::unique_ptr<COScopeWidget> widget;
    std::int64_t now = 0;
};

class CViewAdapter : public IScopeView {
  public:
    explicit CViewAdapter(COScopeWidget& w) : w_(w) {}
    void ResetImages() override { w_.ResetImages(); }
    void DrawLive(const SLiveStep& step) override { w_.DrawLive(step); }

  private:
    COScopeWidget& w_;
};

void BM_LiveTick(benchmark::State& state) {
    SScopeRig rig;
    CViewAdapter view(*rig.widget);
    rig.page.SetView(&view);
    rig.Fill(static_cast<int>(state.range(0)), 10);
    for (auto _ : state) {
        rig.now += 10;
        rig.page.TimerTick();
    }
    rig.page.SetView(nullptr);
}
BENCHMARK(BM_LiveTick)->Arg(100)->Arg(70000)->Unit(benchmark::kMicrosecond);

// What painting does in a paused state: the view from the frames, drawn over the grid.
void PausedRebuild(SScopeRig& rig) {
    QImage image = rig.widget->GridImage().copy();
    const SPausedView view = BuildPausedView(rig.page.Recorder());
    rig.widget->DrawPausedView(image, view);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_PausedRebuild(benchmark::State& state) {
    SScopeRig rig;
    rig.Fill(70000, 10);
    rig.page.Recorder().Pause();
    rig.widget->Composed();
    for (auto _ : state) PausedRebuild(rig);
}
BENCHMARK(BM_PausedRebuild)->Unit(benchmark::kMicrosecond);

// 10,000 frames in view: 100 ms per pixel, a frame every 8 ms over a plot of about 800 pixels.
void BM_PausedRebuild10k(benchmark::State& state) {
    SScopeRig rig;
    rig.page.Recorder().SetMsPerPixel(100);
    rig.Fill(20000, 8);
    rig.page.Recorder().Pause();
    rig.widget->Composed();
    int first = 0, last = 0;
    FrameColumns(rig.page.Recorder(), rig.page.Recorder().Layout(), first, last);
    state.counters["frames_in_view"] = last - first + 1;
    for (auto _ : state) PausedRebuild(rig);
}
BENCHMARK(BM_PausedRebuild10k)->Unit(benchmark::kMicrosecond);

// The floor: the same frames copied into plain arrays, one min/max pass per pixel column and
// channel, and all the lines drawn in one call.
void BM_PlainMinMax10k(benchmark::State& state) {
    SScopeRig rig;
    rig.page.Recorder().SetMsPerPixel(100);
    rig.Fill(20000, 8);
    rig.page.Recorder().Pause();
    const CScopeRecorder& r = rig.page.Recorder();
    const SScopeLayout l = r.Layout();
    int first = 0, last = 0;
    const std::vector<SFrameColumn> columns = FrameColumns(r, l, first, last);
    std::vector<std::vector<double>> values(kScopeChannels);
    for (int c = 0; c < kScopeChannels; ++c)
        for (int f = 0; f < r.Count(); ++f) values[static_cast<std::size_t>(c)].push_back(r.Value(c, f));
    const double scale = l.PlotHeight() / 3.0;
    std::vector<QLine> lines;
    for (auto _ : state) {
        QImage image = rig.widget->GridImage().copy();
        lines.clear();
        for (int c = 0; c < kScopeChannels; ++c) {
            const std::vector<double>& v = values[static_cast<std::size_t>(c)];
            int previousMid = 0;
            bool havePrevious = false;
            int previousX = 0;
            for (const SFrameColumn& column : columns) {
                double lo = DBL_MAX, hi = -DBL_MAX;
                for (int f = column.begin; f < column.end; ++f) {
                    lo = std::min(lo, v[static_cast<std::size_t>(f)]);
                    hi = std::max(hi, v[static_cast<std::size_t>(f)]);
                }
                const int yLo = l.plotBottom - static_cast<int>((lo + 1.5) * scale);
                const int yHi = l.plotBottom - static_cast<int>((hi + 1.5) * scale);
                const int mid = (yLo + yHi) / 2;
                lines.emplace_back(column.x, yLo, column.x, yHi);
                if (havePrevious) lines.emplace_back(previousX, previousMid, column.x, mid);
                previousMid = mid;
                previousX = column.x;
                havePrevious = true;
            }
        }
        QPainter p(&image);
        p.setPen(Qt::green);
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainMinMax10k)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
