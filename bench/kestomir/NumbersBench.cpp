// The numbers read out of laps: exporting 20 channels over one hour of driving as delimited text against a
// buffered formatting loop writing the same text (target at most 1.5x), and the statistics of one hour
// against one plain pass computing minimum, maximum and sum (target at most 1.2x). Ratios are printed at
// the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "kestomir/numbers/Statistics.h"
#include "kestomir/numbers/TextExport.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

using namespace kestomir::numbers;

// Generates a one-hour, 20-channel recording in a fresh temporary folder, keeps it open for the
// exporter, lists its lap positions and channel names, and loads every lap's channels up front so
// the formatting loop measures only formatting and writing.
struct SHourRecording {
    std::filesystem::path folder, base;
    // Held open for the whole run because the exporter in BM_ExportHour is built on this same
    // file.
    std::unique_ptr<recording::CDataFile> file;
    std::vector<int> laps;
    std::vector<std::string> names;
    // The same lap channels, loaded once, for the plain loop.
    std::vector<std::vector<std::unique_ptr<recording::CLapData>>> loaded;

    SHourRecording() {
        std::string pattern = (std::filesystem::temp_directory_path() / "numbersbench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the string's own buffer, so the folder is read back from
        // that string afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        base = folder / "hour";
        recording::SGeneratorOptions options;
        options.hours = 1;
        options.channels = 20;
        std::string error;
        if (!recording::CRecordingGenerator(options).Generate(base, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        file = std::make_unique<recording::CDataFile>();
        // Both tables must be loaded before the loops below read the channel count and the laps.
        if (!file->Open(base, true) || !file->LoadChannelTable() || !file->LoadLapTable()) std::abort();
        for (int i = 0; i < file->LapCount(); ++i) laps.push_back(i);
        for (int c = 0; c < file->ChannelCount(); ++c) names.push_back(file->GetChannelLongName(c));
        for (const recording::SLapRecord& lap : file->Laps()) {
            loaded.emplace_back();
            for (const std::string& name : names)
                loaded.back().push_back(CTextExport::LoadRecorded(*file, lap.LapId(), name, nullptr));
        }
    }
    ~SHourRecording() {
        // The error_code form reports failure through ec instead of throwing from a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

SHourRecording& Hour() {
    // Built on the first call, which comes before any timed loop starts, so generating and loading
    // are not measured.
    static SHourRecording hour;
    return hour;
}

void BM_ExportHour(benchmark::State& state) {
    SHourRecording& h = Hour();
    STextExportOptions options;
    options.channels = h.names;
    CTextExport exporter(*h.file, options);
    for (auto _ : state) {
        std::string error;
        if (!exporter.Write(h.folder / "export.txt", h.laps, &error)) state.SkipWithError(error.c_str());
    }
    // The size of the export written by the last iteration, shown beside the loop's byte count.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(h.folder / "export.txt"));
}
BENCHMARK(BM_ExportHour)->Unit(benchmark::kMillisecond);

// The floor: the loaded values printed with "%lf" and the tab into a buffer that is written out whenever
// it fills, to a plain file.
void BM_FormatLoopHour(benchmark::State& state) {
    SHourRecording& h = Hour();
    std::size_t bytes = 0;
    for (auto _ : state) {
        FILE* out = std::fopen((h.folder / "loop.txt").c_str(), "wb");
        std::string buffer;
        // Headroom above the 1 MiB flush threshold, because a whole row is appended before the
        // size is checked.
        buffer.reserve((1u << 20) + 4096);
        char cell[400];
        for (const auto& lap : h.loaded) {
            // The row count comes from the lap's first channel, and every channel of the lap is
            // read at each of those rows.
            const std::size_t rows = lap.front()->Count();
            for (std::size_t j = 0; j < rows; ++j) {
                for (const auto& channel : lap) {
                    const int n =
                        std::snprintf(cell, sizeof cell, "%lf\t", static_cast<double>(channel->values[j]));
                    buffer.append(cell, static_cast<std::size_t>(n));
                }
                buffer += "\r\n";
                // A flush happens once the buffer reaches 1,048,576 bytes; the write after the
                // loops sends what is left.
                if (buffer.size() >= (1u << 20)) {
                    std::fwrite(buffer.data(), 1, buffer.size(), out);
                    buffer.clear();
                }
            }
        }
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        std::fclose(out);
        bytes = std::filesystem::file_size(h.folder / "loop.txt");
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatLoopHour)->Unit(benchmark::kMillisecond);

const std::vector<float>& HourValues() {
    // Made once with seed 7, so every run times the same 360,000 values drawn from -100 to 100.
    static const std::vector<float> v = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(-100.0f, 100.0f);
        std::vector<float> out(3600u * 100u);
        for (float& x : out) x = d(rng);
        return out;
    }();
    return v;
}

void BM_StatisticsHour(benchmark::State& state) {
    const auto& v = HourValues();
    for (auto _ : state) {
        const SRangeStatistics s = StatisticsOfRange(v, 1, 0);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_StatisticsHour);

void BM_PlainPassHour(benchmark::State& state) {
    const auto& v = HourValues();
    for (auto _ : state) {
        // Seeding the minimum and maximum with v[0] is sound because the vector is never empty.
        float lo = v[0], hi = v[0];
        // The sum is kept in double, as float would lose precision over 360,000 additions.
        double sum = 0;
        for (const float x : v) {
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
            sum += x;
        }
        // Each result goes to DoNotOptimize so the compiler cannot drop the pass.
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPassHour);

void PrintRatios(const bench::CRatioReporter& r) {
    // Each ratio is the first benchmark's time over the second's; 15 ms of export against 10 ms of
    // loop prints 1.50, right at the target.
    std::printf("export 20 channels x 1 hour / formatting loop: %.2f (target <= 1.5)\n",
                r.WallRatio("BM_ExportHour", "BM_FormatLoopHour"));
    std::printf("statistics of 1 hour / plain pass: %.2f (target <= 1.2)\n",
                r.WallRatio("BM_StatisticsHour", "BM_PlainPassHour"));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CRatioReporter reporter;
    // The reporter collects the timings while the benchmarks run, and PrintRatios reads them
    // afterwards.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
