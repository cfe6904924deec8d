// Column summaries: building one for an hour at 100 Hz against the floor of one pass computing the
// minimum and maximum (target at most 2x), and a 1000-column query over 10 million values against the
// same query over 10,000 (the summary makes it grow with log n, not n). Ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "kestomir/charts/ColumnSummary.h"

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

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b) {
            return times_.count(a) && times_.count(b) && times_[b] > 0 ? times_[a] / times_[b] : 0.0;
        };
        std::printf("summary build / min-max pass: %.2f (target <= 2)\n",
                    ratio("BM_BuildSummaryHour", "BM_MinMaxPass"));
        std::printf("1000 columns over 10M / over 10k values: %.2f\n",
                    ratio("BM_Query1000Columns/10000000", "BM_Query1000Columns/10000"));
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
