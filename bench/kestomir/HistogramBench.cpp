// A histogram of one hour at 100 values per second (20 bars, some values outside the range) against the
// floor of a plain counting loop over the same values (target at most 1.5x); the conditioned count is
// shown beside it. The ratios (of CPU time) are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "kestomir/histogram/HistogramCount.h"

namespace {

using kestomir::histogram::CountHistogram;
using kestomir::histogram::SHistogramConfig;

const std::vector<float>& Hour(unsigned seed) {
    static std::map<unsigned, std::vector<float>> cache;
    auto& v = cache[seed];
    if (v.empty()) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-500.0f, 10500.0f);
        v.resize(3600u * 100u);
        for (auto& x : v) x = d(rng);
    }
    return v;
}

SHistogramConfig Config() {
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 10000;
    c.bars = 20;
    return c;
}

void BM_PlainCountingLoop(benchmark::State& state) {
    const auto& v = Hour(1);
    const double lo = 0, hi = 10000, w = (hi - lo) / 20;
    for (auto _ : state) {
        std::vector<std::uint64_t> counts(20, 0);
        for (const float x : v)
            if (x >= lo && x < hi) ++counts[static_cast<std::size_t>((x - lo) / w)];
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_PlainCountingLoop);

void BM_HistogramHour(benchmark::State& state) {
    const auto& v = Hour(1);
    const SHistogramConfig c = Config();
    for (auto _ : state) {
        auto r = CountHistogram(c, v);
        benchmark::DoNotOptimize(r.counts.data());
    }
}
BENCHMARK(BM_HistogramHour);

void BM_ConditionedHistogramHour(benchmark::State& state) {
    const auto& v = Hour(1);
    const auto& condition = Hour(2);
    SHistogramConfig c = Config();
    c.conditioned = true;
    c.greater = {true, 3000};
    c.notEqual = {true, 5000};
    for (auto _ : state) {
        auto r = CountHistogram(c, v, std::span<const float>(condition));
        benchmark::DoNotOptimize(r.counts.data());
    }
}
BENCHMARK(BM_ConditionedHistogramHour);

// CPU time: the machines these run on are shared, and wall time there measures the neighbours.
void PrintRatios(const bench::CRatioReporter& r) {
    std::printf("histogram of an hour / plain counting loop: %.2f (target <= 1.5)\n",
                r.CpuRatio("BM_HistogramHour", "BM_PlainCountingLoop"));
    std::printf("conditioned histogram / plain counting loop: %.2f\n",
                r.CpuRatio("BM_ConditionedHistogramHour", "BM_PlainCountingLoop"));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
