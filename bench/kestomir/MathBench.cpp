// Math channels against what they cost when written by hand, measured in the same run:
//  - a three-operator formula over one hour of 100-per-second values against a hand-written loop computing
//    the same array (gaps included) from the same loaded arrays (target: at most 1.3), and against the
//    same formula in numpy (formula_numpy.py, run by this program; target: below 1);
//  - a formula of five channel-with-channel operations against its hand-written loop (no target: it shows
//    what the fusion of channel-with-number operations leaves);
//  - FftSmooth of 360,000 values against one kissfft forward and inverse transform of the size it pads to
//    (target: at most 3);
//  - 20 channels of every lap of a one-hour recording loaded into a document with their distance arrays
//    against loading them without (target: at most 1.2).
#include <benchmark/benchmark.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "common/UserInteraction.h"
#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/Smoothing.h"
#include "kestomir/model/ChartDocument.h"
#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

constexpr std::size_t kHour = 360000;
const char* const kFormula = "RPM * 2 + SPEED / 3.6";

std::vector<float> Wave(float base, float amplitude, double period) {
    std::vector<float> v(kHour);
    for (std::size_t i = 0; i < kHour; ++i)
        v[i] = base + amplitude * static_cast<float>(std::sin(i / period));
    return v;
}

class CLap : public kestomir::math::IChannelSource {
  public:
    std::size_t LapLength() const override { return kHour; }
    std::optional<std::span<const float>> Channel(const std::string& name) override {
        return std::span<const float>(name == "RPM" ? rpm : speed);
    }
    std::vector<float> rpm = Wave(6000, 3000, 700), speed = Wave(150, 100, 1300);
};

void BM_Formula(benchmark::State& state) {
    kestomir::math::CMathFunctionStore functions;
    kestomir::math::CMathConstantStore constants;
    const kestomir::math::CMathNames names(functions, constants);
    kestomir::math::CSandCode code;
    if (!code.Compile(kFormula, names)) std::abort();
    CLap lap;
    kestomir::math::CSandBox box(names, lap);
    for (auto _ : state) {
        std::optional<std::vector<float>> out = box.Evaluate(code.Items());
        benchmark::DoNotOptimize(out->data());
    }
}

void BM_HandLoop(benchmark::State& state) {
    CLap lap;
    for (auto _ : state) {
        std::vector<float> out(kHour);
        const float* rpm = lap.rpm.data();
        const float* speed = lap.speed.data();
        for (std::size_t i = 0; i < kHour; ++i) {
            const float v = rpm[i] * 2.0f + speed[i] / 3.6f;
            out[i] = std::isfinite(v) ? v : std::numeric_limits<float>::quiet_NaN();
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_FftSmooth(benchmark::State& state) {
    const std::vector<float> values = Wave(100, 50, 300);
    for (auto _ : state) {
        std::vector<float> v = values;
        kestomir::math::FftSmooth(v, 20);
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_KissForwardInverse(benchmark::State& state) {
    std::size_t m = 2;
    while (m < kHour - 1 + 40) m *= 2;  // the size FftSmooth pads 360,000 values to at step 20
    const std::vector<float> values = Wave(100, 50, 300);
    for (auto _ : state) {
        std::vector<float> buffer(m, 0.0f);
        std::copy(values.begin(), values.end(), buffer.begin());
        std::vector<kiss_fft_cpx> spectrum(m / 2 + 1);
        kiss_fftr_cfg forward = kiss_fftr_alloc(static_cast<int>(m), 0, nullptr, nullptr);
        kiss_fftr_cfg inverse = kiss_fftr_alloc(static_cast<int>(m), 1, nullptr, nullptr);
        kiss_fftr(forward, buffer.data(), spectrum.data());
        kiss_fftri(inverse, spectrum.data(), buffer.data());
        kiss_fftr_free(forward);
        kiss_fftr_free(inverse);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// The same loop written the way the library's fused blocks are (a vectorisable test for gaps).
void BM_HandLoopVectorised(benchmark::State& state) {
    CLap lap;
    for (auto _ : state) {
        std::vector<float> out(kHour);
        const float* rpm = lap.rpm.data();
        const float* speed = lap.speed.data();
        for (std::size_t i = 0; i < kHour; ++i) {
            const float v = rpm[i] * 2.0f + speed[i] / 3.6f;
            out[i] = std::fabs(v) <= std::numeric_limits<float>::max()
                         ? v
                         : std::numeric_limits<float>::quiet_NaN();
        }
        benchmark::DoNotOptimize(out.data());
    }
}

const char* const kChannelFormula = "(RPM - SPEED) * (RPM + SPEED) / (SPEED + RPM)";

void BM_ChannelFormula(benchmark::State& state) {
    kestomir::math::CMathFunctionStore functions;
    kestomir::math::CMathConstantStore constants;
    const kestomir::math::CMathNames names(functions, constants);
    kestomir::math::CSandCode code;
    if (!code.Compile(kChannelFormula, names)) std::abort();
    CLap lap;
    kestomir::math::CSandBox box(names, lap);
    for (auto _ : state) {
        std::optional<std::vector<float>> out = box.Evaluate(code.Items());
        benchmark::DoNotOptimize(out->data());
    }
}

void BM_ChannelHandLoop(benchmark::State& state) {
    CLap lap;
    for (auto _ : state) {
        std::vector<float> out(kHour);
        const float* rpm = lap.rpm.data();
        const float* speed = lap.speed.data();
        for (std::size_t i = 0; i < kHour; ++i) {
            const float v = (rpm[i] - speed[i]) * (rpm[i] + speed[i]) / (speed[i] + rpm[i]);
            out[i] = std::fabs(v) <= std::numeric_limits<float>::max()
                         ? v
                         : std::numeric_limits<float>::quiet_NaN();
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// A one-hour recording of the standard 20 channels, made once.
class CHourRecording {
  public:
    CHourRecording() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mathbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        recording::SGeneratorOptions options;
        options.hours = 1.0;
        options.channels = 20;
        std::string error;
        if (!recording::CRecordingGenerator(options).Generate(folder_ / "hour", &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        recording::CDataFile file;
        if (!file.Open(Base(), true) || !file.LoadLapTable() || !file.LoadChannelTable()) std::abort();
        for (const recording::SLapRecord& lap : file.Laps()) laps.push_back(lap.LapId());
        for (int c = 0; c < file.ChannelCount(); ++c) names.push_back(file.GetChannelLongName(c));
    }
    ~CHourRecording() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path Base() const { return folder_ / "hour"; }
    std::vector<int> laps;
    std::vector<std::string> names;

  private:
    std::filesystem::path folder_;
};

const CHourRecording& HourRecording() {
    static const CHourRecording recording;
    return recording;
}

// Every lap's 20 channels into one document, as the File Manager loads a selection. The XY chart takes the
// channels alone; the distance chart takes each with its distance.
void LoadTwenty(benchmark::State& state, kestomir::model::EChartKind kind) {
    const CHourRecording& hour = HourRecording();
    kestomir::model::SKestomirSettings settings;
    kestomir::model::CLapChannelLoader loader(std::filesystem::temp_directory_path() / "no-stores",
                                              &settings);
    for (auto _ : state) {
        recording::CDataFile file;
        if (!file.Open(hour.Base(), true)) std::abort();
        kestomir::model::CChannelColourMap colours;
        common::CScriptedInteraction ui;
        kestomir::model::CChartDocument doc(kind, colours, ui);
        doc.SetChannelLoader(&loader);
        if (!doc.LoadSelection(file, hour.laps, hour.names)) std::abort();
        if (doc.LapChannels().size() != hour.laps.size() * hour.names.size() || !ui.records.empty())
            std::abort();
        if (kind == kestomir::model::EChartKind::SpaceHistory && doc.LapChannels().front()->distance.empty())
            std::abort();
        benchmark::DoNotOptimize(doc.LapChannels().back()->values.data());
    }
}

void BM_LoadTwentyChannels(benchmark::State& state) { LoadTwenty(state, kestomir::model::EChartKind::XY); }
void BM_LoadTwentyChannelsWithDistance(benchmark::State& state) {
    LoadTwenty(state, kestomir::model::EChartKind::SpaceHistory);
}

BENCHMARK(BM_Formula)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_ChannelFormula)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_ChannelHandLoop)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_LoadTwentyChannels)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_LoadTwentyChannelsWithDistance)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_HandLoopVectorised)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_FftSmooth)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_KissForwardInverse)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                // The best of the repetitions: other work on the machine only ever adds time.
                const std::string name = run.run_name.function_name;
                const double c = run.GetAdjustedCPUTime(), r = run.GetAdjustedRealTime();
                cpu[name] = cpu.count(name) ? std::min(cpu[name], c) : c;
                real[name] = real.count(name) ? std::min(real[name], r) : r;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu, real;
};

// The numpy script's median CPU time of one evaluation in milliseconds; negative when it cannot run.
double NumpyMilliseconds() {
    // Debian's interpreter, where python3-numpy installs, before whatever python3 the PATH finds.
    const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command =
        std::string(python) + " '" + KESTOMIR_NUMPY_SCRIPT + "' " + std::to_string(kHour) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[256];
    double ms = -1;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "numpy_ms %lf", &ms) != 1) std::fputs(line, stderr);
    ::pclose(pipe);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b, const char* what, double target) {
        const double x = reporter.cpu[a];
        const double y = reporter.cpu[b];
        if (x > 0 && y > 0)
            std::printf("ratio %s: %.2f CPU time (target at most %.1f)\n", what, x / y, target);
    };
    ratio("BM_Formula", "BM_HandLoop", "formula/hand-written loop", 1.3);
    ratio("BM_Formula", "BM_HandLoopVectorised", "formula/hand-written vectorisable loop", 1.3);
    {
        const double x = reporter.cpu["BM_ChannelFormula"];
        const double y = reporter.cpu["BM_ChannelHandLoop"];
        if (x > 0 && y > 0)
            std::printf("ratio channel-with-channel formula/hand-written loop: %.2f CPU time (no target)\n",
                        x / y);
    }
    ratio("BM_FftSmooth", "BM_KissForwardInverse", "FftSmooth/kissfft forward+inverse", 3.0);
    const auto loadRatio = [&](const char* a, const char* b) {
        const double x = reporter.cpu[a];
        const double y = reporter.cpu[b];
        if (x > 0 && y > 0)
            std::printf("ratio 20 channels with distance/without: %.2f CPU time (target at most 1.2)\n",
                        x / y);
    };
    loadRatio("BM_LoadTwentyChannelsWithDistance", "BM_LoadTwentyChannels");
    // CPU time on both sides: a loaded machine stretches wall-clock times unevenly.
    const double formula = reporter.cpu["BM_Formula"];
    if (formula > 0) {
        const double numpy = NumpyMilliseconds();
        if (numpy > 0)
            std::printf("ratio formula/numpy: %.2f CPU time (%.3f ms against %.3f ms; target below 1)\n",
                        formula / numpy, formula, numpy);
        else
            std::printf("numpy: not available (install python3-numpy)\n");
    }
    return 0;
}
