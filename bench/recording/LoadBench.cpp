// Loading every channel of every lap of a long recording, against the floor: a plain loop that reads the
// data file once and produces the same 100-per-second values. Prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

// Path of the generated recording, set once by MakeRecording before SameValues or any benchmark
// reads it; its parent is the temporary directory that main deletes at the end.
std::filesystem::path g_base;

// Builds one hour of recording with 100 channels in a fresh temporary directory, and aborts on any
// failure so no benchmark runs against missing data.
void MakeRecording() {
    std::string pattern = (std::filesystem::temp_directory_path() / "recbench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the writable buffer in place, so afterwards pattern
    // names the directory it created.
    if (!::mkdtemp(pattern.data())) std::abort();
    g_base = std::filesystem::path(pattern) / "hour";
    recording::SGeneratorOptions options;
    options.hours = 1.0;
    options.channels = 100;
    options.versionCode = 1;
    std::string error;
    if (!recording::CRecordingGenerator(options).Generate(g_base, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
}

// Each iteration opens a new reader and loads both tables, so opening is timed with the loading;
// values grows over all iterations, and the kIsRate counter divides it by the total time to give
// values per second.
void BM_LoadEveryChannelOfEveryLap(benchmark::State& state) {
    std::size_t values = 0;
    for (auto _ : state) {
        recording::CDataFile file;
        if (!file.Open(g_base, true) || !file.LoadChannelTable() || !file.LoadLapTable()) std::abort();
        double sum = 0;
        for (const recording::SLapRecord& lap : file.Laps())
            for (int c = 0; c < file.ChannelCount(); ++c) {
                const auto data = file.LoadLapChannelByIndex(lap.LapId(), c);
                // Reading one value of each array into the sum that goes to DoNotOptimize keeps
                // the loads from being dropped as unused.
                sum += data->values[data->Count() / 2];
                values += data->Count();
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["values/s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
}

// One lap channel the plain way, straight from the bytes of the whole data file, with the same rules.
std::vector<float> PlainLapChannel(const std::vector<std::uint8_t>& bytes, const recording::SLapRecord& lap,
                                   const recording::SChannelDescriptor& ch, bool hold,
                                   std::size_t blockSize) {
    // One block per started second of 100 ticks, rounded up: 250 ticks give 3 blocks.
    const std::size_t blocks = static_cast<std::size_t>((lap.ticks + 99) / 100);
    const std::size_t ticks = static_cast<std::size_t>(lap.ticks);
    // step is how many ticks one stored sample covers: a 20-per-second channel has step 5, so
    // sample j of block b lands at tick b * 100 + j * 5.
    const std::size_t rate = static_cast<std::size_t>(ch.rate), step = 100 / rate;
    // Sized to whole blocks, the larger of the computed and the recorded count, so the writes of a
    // last partial block stay inside the vector.
    std::vector<float> v(std::max<std::size_t>(blocks, static_cast<std::size_t>(lap.blocks)) * 100, 0.0f);
    const std::uint8_t* p = bytes.data() + lap.StartByte() + ch.chunkOffset + 6;
    // p moves by one block per second and reads rate samples of two bytes each, low byte first,
    // turned into values by the channel's own Convert.
    for (std::size_t b = 0; b < blocks; ++b, p += blockSize)
        for (std::size_t j = 0; j < rate; ++j)
            v[(b * rate + j) * step] = ch.Convert(static_cast<std::uint16_t>(p[2 * j] | (p[2 * j + 1] << 8)));
    // Fills the ticks between stored samples: held channels repeat the earlier sample, the others
    // take the midpoint, so 1 and 3 at ticks 0 and 5 give 2 at ticks 1 to 4. Step 1 has no gaps,
    // and the ticks check also keeps ticks - 1 from wrapping at zero.
    if (step >= 2 && ticks >= 2) {
        for (std::size_t at = 0; at + step < ticks; at += step) {
            const float f = hold ? v[at] : (v[at] + v[at + step]) / 2.0f;
            std::fill(v.begin() + static_cast<std::ptrdiff_t>(at + 1),
                      v.begin() + static_cast<std::ptrdiff_t>(at + step), f);
        }
        // The last stored sample has no right neighbour, so the ticks after it copy it: 23 ticks
        // at step 5 give last 20, and ticks 21 and 22 repeat it.
        const std::size_t last = ((ticks - 1) / step) * step;
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(last + 1),
                  v.begin() + static_cast<std::ptrdiff_t>(ticks), v[last]);
    }
    return v;
}

// What the plain loop needs from the tables, gathered once outside the timed loop so only reading
// and converting are measured; hold runs parallel to channels.
struct SPlainSetup {
    std::vector<recording::SChannelDescriptor> channels;
    std::vector<recording::SLapRecord> laps;
    std::vector<bool> hold;
    std::size_t blockSize = 0;
    std::filesystem::path dataPath;
};

SPlainSetup PlainSetup() {
    recording::CDataFile file;
    if (!file.Open(g_base, true) || !file.LoadChannelTable() || !file.LoadLapTable()) std::abort();
    SPlainSetup s;
    for (int c = 0; c < file.ChannelCount(); ++c) s.channels.push_back(file.Channel(c));
    s.laps = file.Laps();
    s.blockSize = file.BlockSize();
    s.dataPath = file.DataPath();
    for (const recording::SChannelDescriptor& ch : s.channels) {
        const std::string& n = ch.longName;
        // rfind at position 0 is a prefix test: names starting with GPS Lat or GPS Long, or
        // exactly GPS course, hold instead of taking midpoints.
        s.hold.push_back(n.rfind("GPS Lat", 0) == 0 || n.rfind("GPS Long", 0) == 0 || n == "GPS course");
    }
    return s;
}

// One fread into a vector sized by file_size; it aborts if the file cannot be opened or reads
// short.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) std::abort();
    std::fclose(in);
    return bytes;
}

// The floor: read the whole data file once, convert every sample and fill to 100 per second, one array per
// lap and channel, with the same rules, and find each array's minimum and maximum.
void BM_PlainReadAndConvertLoop(benchmark::State& state) {
    const SPlainSetup setup = PlainSetup();
    std::size_t values = 0;
    for (auto _ : state) {
        // Read again every iteration, as the loader benchmark opens its file every iteration.
        const std::vector<std::uint8_t> bytes = ReadAll(setup.dataPath);
        double sum = 0;
        for (const recording::SLapRecord& lap : setup.laps) {
            const std::size_t ticks = static_cast<std::size_t>(lap.ticks);
            for (std::size_t c = 0; c < setup.channels.size(); ++c) {
                const std::vector<float> v =
                    PlainLapChannel(bytes, lap, setup.channels[c], setup.hold[c], setup.blockSize);
                // Eight independent running minima and maxima, all seeded with the first value,
                // reduced to one of each after the scan.
                float lo[8], hi[8];
                std::fill(std::begin(lo), std::end(lo), v[0]);
                std::fill(std::begin(hi), std::end(hi), v[0]);
                for (std::size_t i = 0; i + 8 <= ticks; i += 8)
                    for (std::size_t l = 0; l < 8; ++l) {
                        lo[l] = v[i + l] < lo[l] ? v[i + l] : lo[l];
                        hi[l] = v[i + l] > hi[l] ? v[i + l] : hi[l];
                    }
                // Middle value, minimum and maximum all feed the sum so none of the work is
                // optimised away.
                sum += v[ticks / 2] + *std::min_element(lo, lo + 8) + *std::max_element(hi, hi + 8);
                values += ticks;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["values/s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
}

// Both ways give the same values, or the comparison means nothing.
bool SameValues() {
    // Checks every lap and channel before any timing, stopping at the first null result or the
    // first value not exactly equal.
    const SPlainSetup setup = PlainSetup();
    const std::vector<std::uint8_t> bytes = ReadAll(setup.dataPath);
    recording::CDataFile file;
    if (!file.Open(g_base, true)) return false;
    for (const recording::SLapRecord& lap : setup.laps)
        for (std::size_t c = 0; c < setup.channels.size(); ++c) {
            const auto loaded = file.LoadLapChannelByIndex(lap.LapId(), static_cast<int>(c));
            const std::vector<float> plain =
                PlainLapChannel(bytes, lap, setup.channels[c], setup.hold[c], setup.blockSize);
            // Only the first lap.ticks values count; the padding up to whole blocks lies outside
            // the lap.
            if (!loaded || !std::equal(plain.begin(), plain.begin() + lap.ticks, loaded->values.begin()))
                return false;
        }
    return true;
}

// MinTime adds the suffix /min_time:2.000 to the run names, which main uses as keys.
BENCHMARK(BM_LoadEveryChannelOfEveryLap)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadAndConvertLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each run's adjusted real and CPU time per iteration by name, then hands the runs on to the
// normal console output.
class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times, cpuTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeRecording();
    if (!SameValues()) {
        std::fprintf(stderr, "the plain loop and the reader disagree\n");
        return 1;
    }
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a benchmark that did not run, say one filtered out, and the check
    // below then skips the ratio.
    const double load = reporter.times["BM_LoadEveryChannelOfEveryLap/min_time:2.000"];
    const double plain = reporter.times["BM_PlainReadAndConvertLoop/min_time:2.000"];
    const double loadCpu = reporter.cpuTimes["BM_LoadEveryChannelOfEveryLap/min_time:2.000"];
    const double plainCpu = reporter.cpuTimes["BM_PlainReadAndConvertLoop/min_time:2.000"];
    if (load > 0 && plain > 0 && plainCpu > 0)
        std::printf("ratio load/plain loop: %.2f real time, %.2f CPU time (target at most 1.5)\n",
                    load / plain, loadCpu / plainCpu);
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing.
    std::filesystem::remove_all(g_base.parent_path(), ec);
    return 0;
}
