// Math channels against what they cost when written by hand, measured in the same run:
//  - a three-operator formula over one hour of 100-per-second values against a hand-written loop computing
//    the same array (gaps included) from the same loaded arrays (target: at most 1.3);
//  - FftSmooth of 360,000 values against one kissfft forward and inverse transform of the size it pads to
//    (target: at most 3).
#include <benchmark/benchmark.h>
#include <kiss_fftr.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/math/Smoothing.h"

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

BENCHMARK(BM_Formula)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HandLoopVectorised)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FftSmooth)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KissForwardInverse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* a, const char* b, const char* what, double target) {
        const double x = reporter.cpu[std::string(a) + "/min_time:1.000"];
        const double y = reporter.cpu[std::string(b) + "/min_time:1.000"];
        if (x > 0 && y > 0)
            std::printf("ratio %s: %.2f CPU time (target at most %.1f)\n", what, x / y, target);
    };
    ratio("BM_Formula", "BM_HandLoop", "formula/hand-written loop", 1.3);
    ratio("BM_Formula", "BM_HandLoopVectorised", "formula/hand-written vectorisable loop", 1.3);
    ratio("BM_FftSmooth", "BM_KissForwardInverse", "FftSmooth/kissfft forward+inverse", 3.0);
    return 0;
}
