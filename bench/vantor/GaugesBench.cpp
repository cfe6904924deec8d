// The gauges page: painting 32 dials of 200 pixels next to painting 32 antialiased circles with
// one text each; saving and loading full buffers (79,999 samples of 32 gauges) next to a plain
// "%f"/strtod loop over the same numbers. Compare each BM_Gauges* with its BM_Plain* of the same
// run. With --cpu SECONDS the program instead runs a 32-gauge page on a 10 ms timer for that long
// and prints the share of one core it used; --cpu-online SECONDS ECUSIM LIBECUTALK EXAMPLES does
// the same in the main window connected to the simulator, each gauge reading a live value.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "EcusimProcess.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/gauges/DialPainter.h"
#include "vantor/live/gauges/GaugeCsv.h"
#include "vantor/live/gauges/GaugesPageWindow.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace {

using namespace vantor::live;

// Number of gauges on the page, and the side in pixels each dial is painted at.
constexpr int kGauges = 32;
constexpr int kSide = 200;

// Gives every benchmark the same 32 gauges: range 0 to 10000 rpm, green, yellow and red bands, one
// decimal, and each its own value i * 300, so gauge 20 reads 6000; Layout then fixes the
// rectangles that Rect(i) returns for painting.
void MakeGauges(CGaugeSet& set) {
    for (int i = 0; i < kGauges; ++i) {
        set.NewGauge();
        CGauge& g = *set.Gauge(i);
        g.Look().name = "Gauge " + std::to_string(i);
        g.Look().unit = "rpm";
        g.Look().valueDecimals = 1;
        g.SetRange(0, 10000);
        g.Look().green = {0, 7000};
        g.Look().yellow = {7000, 8500};
        g.Look().red = {8500, 10000};
        g.ApplyValue(i * 300.0, true, 0);
    }
    set.Layout(8 * kSide + 60, 4 * kSide + 150, 8 * kSide + 60);
}

QImage Canvas() {
    // 8 * 200 by 4 * 200 + 30, that is 1600 by 830 pixels, filled black once; the benchmarks paint
    // over the previous frame without clearing it.
    QImage image(8 * kSide, 4 * kSide + 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

void BM_GaugesPaint32Dials(benchmark::State& state) {
    CGaugeSet set;
    MakeGauges(set);
    QImage image = Canvas();
    for (auto _ : state) {
        // A new painter each iteration, so beginning and ending the paint is counted with the
        // dials.
        QPainter painter(&image);
        for (int i = 0; i < kGauges; ++i) PaintGauge(painter, *set.Gauge(i), set.Rect(i));
    }
}
BENCHMARK(BM_GaugesPaint32Dials)->Unit(benchmark::kMillisecond);

// As the page draws them: the part the look decides comes from each gauge's face cache.
void BM_GaugesPaint32DialsCached(benchmark::State& state) {
    CGaugeSet set;
    MakeGauges(set);
    QImage image = Canvas();
    // One face cache per gauge, kept across iterations so that from the second iteration on the
    // parts the look decides are reused rather than drawn again as in BM_GaugesPaint32Dials.
    std::vector<CDialFaceCache> faces(kGauges);
    for (auto _ : state) {
        QPainter painter(&image);
        for (int i = 0; i < kGauges; ++i) PaintGauge(painter, *set.Gauge(i), set.Rect(i), &faces[i]);
    }
}
BENCHMARK(BM_GaugesPaint32DialsCached)->Unit(benchmark::kMillisecond);

// The floor for painting: in each gauge's rectangle, an antialiased circle inset by one pixel with
// a 2-pixel white pen, and the gauge's value as text.
void BM_PlainPaint32Circles(benchmark::State& state) {
    CGaugeSet set;
    MakeGauges(set);
    QImage image = Canvas();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::black);
        for (int i = 0; i < kGauges; ++i) {
            const SGaugeRect r = set.Rect(i);
            painter.drawEllipse(QRectF(r.x + 1, r.y + 1, r.width - 2, r.height - 2));
            painter.drawText(QPointF(r.x + r.width / 2, r.y + r.height * 0.8),
                             QString::number(i * 300.0, 'f', 1));
        }
    }
}
BENCHMARK(BM_PlainPaint32Circles)->Unit(benchmark::kMillisecond);

// 79,999 samples in each of 32 gauges.
CGaugeSet& FullSet() {
    // Built once on first use and shared by the save, format, load and parse benchmarks; each
    // calls it before its timed loop, so the building is never timed.
    static CGaugeSet set;
    static bool made = false;
    if (!made) {
        MakeGauges(set);
        // Recording starts at time 0 on every gauge before any sample arrives.
        set.SetStateAll(EGaugeState::Record, 0);
        // Sample s of gauge i is s * 1.37 + i * 11 wrapped below 10000, at time s * 10: sample
        // 1000 of gauge 2 is 1392 at time 10000. Every gauge gets sample s before any gets s + 1.
        for (int s = 0; s < kMaxSamples; ++s) {
            for (int i = 0; i < kGauges; ++i)
                set.Gauge(i)->ApplyValue(std::fmod(s * 1.37 + i * 11.0, 10000.0), true, s * 10);
        }
        made = true;
    }
    return set;
}

void BM_GaugesSaveFull(benchmark::State& state) {
    CGaugeSet& set = FullSet();
    for (auto _ : state) {
        // The whole set is turned into CSV text on each iteration.
        const std::string text = CsvText(set);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GaugesSaveFull)->Unit(benchmark::kMillisecond);

// The floor for saving: per sample, gauge 0's time with %lu, then the 32 values with %f, commas
// between them and a newline after the last.
void BM_PlainFormatFull(benchmark::State& state) {
    CGaugeSet& set = FullSet();
    for (auto _ : state) {
        std::string text;
        char buffer[64];
        for (int s = 0; s < kMaxSamples; ++s) {
            // snprintf returns the length it wrote, and that many bytes are appended; values below
            // 10000 with six decimals stay well inside the 64-byte buffer.
            text.append(buffer, static_cast<std::size_t>(
                                    std::snprintf(buffer, sizeof buffer, "%lu,",
                                                  static_cast<unsigned long>(set.Gauge(0)->TimeAt(s)))));
            for (int i = 0; i < kGauges; ++i) {
                const int n = std::snprintf(buffer, sizeof buffer, i + 1 < kGauges ? "%f," : "%f\n",
                                            set.Gauge(i)->ValueAt(s));
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlainFormatFull)->Unit(benchmark::kMillisecond);

void BM_GaugesLoadFull(benchmark::State& state) {
    CGaugeSet& full = FullSet();
    // The text is made once outside the loop; each iteration parses it into fresh data and applies
    // it to a set of the same gauges, leaving the header and error unread.
    const std::string text = CsvText(full);
    CGaugeSet set;
    MakeGauges(set);
    for (auto _ : state) {
        SCsvData data;
        std::string header, error;
        ParseCsv(text, set, data, header, error);
        ApplyCsv(set, data, 0);
    }
}
BENCHMARK(BM_GaugesLoadFull)->Unit(benchmark::kMillisecond);

void BM_PlainParseFull(benchmark::State& state) {
    const std::string text = CsvText(FullSet());
    // Room for one time and 32 values per sample; the parse stops when the text ends or the vector
    // is full.
    std::vector<double> values(static_cast<std::size_t>(kMaxSamples) * (kGauges + 1));
    for (auto _ : state) {
        // Starts after the first newline, skipping the header line.
        const char* p = std::strchr(text.c_str(), '\n') + 1;
        std::size_t k = 0;
        while (*p != '\0' && k < values.size()) {
            char* end = nullptr;
            values[k++] = std::strtod(p, &end);
            // Steps over the comma or newline that ended the number, so the next strtod starts on
            // the next field.
            p = (*end == ',' || *end == '\n') ? end + 1 : end;
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_PlainParseFull)->Unit(benchmark::kMillisecond);

// Setup makes 32 gauges like MakeGauges; each Periodic call advances t and moves needle i to 5000
// + 4000 * sin(t / 50 + i), always between 1000 and 9000, each gauge at its own phase.
const char* const kTickingPage = R"(
t = 0
function Setup()
  for i = 0, 31 do
    local g = NewGauge()
    SetName(g, "Gauge " .. i) SetUnit(g, "rpm") SetRange(g, 0, 10000) SetRanges(g, 0, 7000, 7000, 8500, 8500, 10000)
  end
end
function Periodic()
  t = t + 1
  for i = 0, 31 do UpdateNeedle(i, 5000 + 4000 * math.sin(t / 50 + i)) end
end
)";

// Host window for RunCpu: it says it is online and not recording and does nothing on every other
// call, so the page runs with no main window around it.
class COnlineHost final : public vantor::ecu::IHostWindow {
  public:
    bool IsOnline() const override { return true; }
    void GoOffline(bool) override {}
    void SetStatusText(const std::string&) override {}
    void SetEcuPaneText(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressValue(int) override {}
    void SetPageHelpText(const std::string&) override {}
    void RefreshSaveIndicator() override {}
    void PumpMessages() override {}
    void AddRecentFile(const std::string&) override {}
    void HideForDialog() override {}
    void RestoreAfterDialog() override {}
    void ModalBoxShow(bool) override {}
    void ModalBoxTitle(const std::string&) override {}
    void ModalBoxText(const std::string&) override {}
    bool IsRecording() const override { return false; }
};

// User plus system CPU time of the whole process in seconds, the microseconds added as fractions:
// 2 s and 500000 us give 2.5.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A page of 32 gauges on its 10 ms timer: Periodic feeds every gauge, every tick repaints the page.
int RunCpu(double seconds) {
    // The script goes in a temporary folder that is removed when the function returns; the
    // settings live only in memory.
    QTemporaryDir folder;
    const std::string script = (folder.path() + "/graph_bench.lua").toStdString();
    std::ofstream(script) << kTickingPage;
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    COnlineHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    vantor::ecu::SScriptContext context(&iface, &settings, &ui, &host, folder.path().toStdString());
    CGaugesPageWindow page(context, nullptr);
    page.resize(1600, 1000);
    page.SetPageTitle("Bench");
    page.SetScriptPath(script);
    page.show();
    // The script path is set before loading, and the timer period before the timer starts.
    page.LoadScript();
    page.SetTimerPeriod(10);
    page.StartPageTimer(0);
    QElapsedTimer wall;
    wall.start();
    // The wait below sleeps up to 50 ms when no event is due, so the loop itself adds little CPU;
    // the run can end up to about 50 ms past the requested time.
    const double cpu0 = CpuSeconds();
    while (wall.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double cpu = CpuSeconds() - cpu0;
    // CPU seconds over wall seconds, in percent: 0.5 s of CPU in 5 s is 10 %.
    const double share = 100.0 * cpu / (wall.elapsed() / 1000.0);
    std::printf("32 gauges ticking every 10 ms for %.1f s: %.1f %% of one core\n", wall.elapsed() / 1000.0,
                share);
    return 0;
}

// The program itself, connected to the simulator through the real link library, showing a page of
// 32 gauges that each read a live value with ReceiveData on every 10 ms tick.
int RunCpuOnline(double seconds, const std::string& ecusim, const std::string& ecutalk,
                 const std::string& examples) {
    namespace fs = std::filesystem;
    QTemporaryDir scratch;
    // The example scripts are copied to a scratch folder so the bench page can sit beside them
    // without touching the examples.
    const fs::path folder = fs::path(scratch.path().toStdString()) / "scripts";
    fs::copy(fs::path(examples) / "scripts", folder, fs::copy_options::recursive);
    // Gauge i reads ReceiveData((i % 13) * 2, 2), so gauges i and i + 13 use the same arguments:
    // 13 different reads in all.
    std::string page =
        "function Name() return 'Bench Gauges' end\nfunction Setup()\n for i = 0, 31 do\n"
        "  local g = NewGauge() SetName(g, 'Live ' .. i) SetRange(g, 0, 65535)\n end\nend\n"
        "function Periodic()\n for i = 0, 31 do UpdateNeedle(i, ReceiveData((i % 13) * 2, 2)) end\nend\n";
    std::ofstream(folder / "graph_bench.lua") << page;
    // The simulator's port is a path inside the scratch folder, removed with it.
    const std::string port = (fs::path(scratch.path().toStdString()) / "tty").string();
    testsupport::CEcusimProcess simulator;
    const std::string started = simulator.Start(
        ecusim, port, {"--cal", (fs::path(examples) / "calibrations" / "example.cal").string()});
    // Start returns an empty string on success, otherwise the message printed here.
    if (!started.empty()) {
        std::fprintf(stderr, "%s\n", started.c_str());
        return 1;
    }
    // The port, the scripts folder and a 10 ms timer are written before ReadSettings so startup
    // takes them up; in this mode main has pointed XDG_CONFIG_HOME at a temporary folder.
    common::CQtSettingsStore store;
    store.WriteText(common::kVantorKey, "COMPort", port);
    store.WriteText(common::kVantorKey, "ExtraCOMPorts", port);
    store.WriteText(common::kVantorKey, "ScriptPath0", folder.string());
    store.WriteNumber(common::kVantorKey, "TimerInterval", 10);
    common::CScriptedInteraction ui;
    vantor::app::CHostRelay relay;
    vantor::ecu::CInterface iface(store, ui, relay);
    // The link library must load before the startup controller and main window are built; without
    // it the run ends with 1.
    if (!vantor::session::LoadLinkLibraryFile(iface, ecutalk).loaded) return 1;
    vantor::app::CStartupController startup(store, ui, iface, relay);
    startup.ReadSettings();
    auto frame = std::make_unique<vantor::app::CMainFrame>(startup, iface, store, ui);
    // Attached so the interface's host calls reach the main window; detached again before that
    // window is destroyed.
    relay.Attach(frame.get());
    frame->BuildPages();
    frame->resize(1600, 1000);
    frame->show();
    QApplication::processEvents();
    // Clicks the online box and gives up with 1 if the window is not online afterwards.
    frame->OnlineBox()->click();
    if (!frame->IsOnline()) return 1;
    auto* tree = frame->findChild<QTreeWidget*>();
    // Opens the bench page by selecting its item in the page tree and pressing Return on it.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == "Bench Gauges") {
            tree->setCurrentItem(*it);
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Return);
        }
    }
    // The gauges page is looked up only after the page was opened; if none is found the run ends
    // with 1.
    auto* gauges = frame->findChild<CGaugesPageWindow*>();
    if (gauges == nullptr) return 1;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = CpuSeconds();
    // Changes of gauge 0's live value are counted to show that values from the simulator reach the
    // gauges during the measurement.
    double last = gauges->Gauges().Gauges().Gauge(0)->LiveValue();
    int changes = 0;
    while (wall.elapsed() < seconds * 1000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double now = gauges->Gauges().Gauges().Gauge(0)->LiveValue();
        if (now != last) ++changes;
        last = now;
    }
    const double cpu = CpuSeconds() - cpu0;
    std::printf(
        "32 gauges reading the simulator every 10 ms for %.1f s: %.1f %% of one core (%d value changes "
        "of gauge 0)\n",
        wall.elapsed() / 1000.0, 100.0 * cpu / (wall.elapsed() / 1000.0), changes);
    // Goes offline, then detaches the relay, then destroys the window, so the relay no longer
    // points at the window being freed.
    frame->OnlineBox()->click();
    relay.Detach();
    frame.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Static, so the folder outlives the QApplication and is removed only at program exit.
    static QTemporaryDir config;
    // Only the online mode gets its own config folder, set before the QApplication is created and
    // before anything reads settings.
    if (argc >= 6 && std::strcmp(argv[1], "--cpu-online") == 0) {
        // The program and the link library meet in settings of their own.
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    // Offscreen is the default only when no platform is set, so a caller can still choose a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Either CPU mode returns here and runs no benchmark; the argc checks make sure every argument
    // it reads is there.
    if (argc >= 3 && std::strcmp(argv[1], "--cpu") == 0) return RunCpu(std::atof(argv[2]));
    if (argc >= 6 && std::strcmp(argv[1], "--cpu-online") == 0) {
        return RunCpuOnline(std::atof(argv[2]), argv[3], argv[4], argv[5]);
    }
    // Without a mode, the arguments go to the benchmark library as usual.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
