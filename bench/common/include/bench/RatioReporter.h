#pragma once
// Console reporter that keeps each benchmark's time so a program can print ratios of one run at its end.
// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true on a busy machine: the
// repetitions of the benchmarks compared then share the machine's load alike, and the median of each is kept.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const std::string name = run.run_name.str();
                Keep(name, run);
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !run.error_occurred &&
                       medians_.count(run.benchmark_name()) == 0) {
                Keep(run.benchmark_name(), run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Wall-clock time of a benchmark by its name as printed (without the aggregate's suffix); 0 when it did
    // not run.
    double Wall(const std::string& name) const { return Find(wall_, name); }
    double Cpu(const std::string& name) const { return Find(cpu_, name); }

    // a / b, or 0 when either did not run.
    double WallRatio(const std::string& a, const std::string& b) const { return Ratio(wall_, a, b); }
    double CpuRatio(const std::string& a, const std::string& b) const { return Ratio(cpu_, a, b); }

  private:
    void Keep(const std::string& name, const Run& run) {
        wall_[name] = run.GetAdjustedRealTime();
        cpu_[name] = run.GetAdjustedCPUTime();
    }
    static double Find(const std::map<std::string, double>& times, const std::string& name) {
        const auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
    static double Ratio(const std::map<std::string, double>& times, const std::string& a,
                        const std::string& b) {
        const double x = Find(times, a), y = Find(times, b);
        return x > 0 && y > 0 ? x / y : 0.0;
    }

    std::map<std::string, double> wall_, cpu_;
    std::set<std::string> medians_;
};

}  // namespace bench
