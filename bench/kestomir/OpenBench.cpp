// Opening a 2-hour, 100-channel recording and listing it as the File Manager does (the folder's recording
// list, then the chosen recording's laps and channels), against the floor: the recording library reading the
// header and the lap table alone. Prints the ratio (target at most 1.5) and, after loading channels into a
// document, the memory the program holds against the header plus the channels loaded (target under 1.2): the
// data file stays mapped, never copied.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "common/UserInteraction.h"
#include "kestomir/model/FileManagerModel.h"
#include "kestomir/model/KestomirDoc.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

std::filesystem::path g_folder, g_base;

void MakeRecording() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestomirbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    g_base = g_folder / "twohours";
    recording::SGeneratorOptions options;
    options.hours = 2.0;
    options.channels = 100;
    options.versionCode = 1;
    std::string error;
    if (!recording::CRecordingGenerator(options).Generate(g_base, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // On disk, so that the cold runs below can drop the header file's cached pages (only clean pages go).
    std::filesystem::path header = g_base;
    header += ".dtt";
    const int fd = ::open(header.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

// A cold open: the header file is read from the disk again, as when a recording is opened for the first time
// after a start of the machine. The folder's own entries stay cached (dropping them needs privileges).
void DropHeaderFromCache(benchmark::State& state) {
    state.PauseTiming();
    std::filesystem::path header = g_base;
    header += ".dtt";
    const int fd = ::open(header.c_str(), O_RDONLY);
    if (fd < 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) std::abort();
    ::close(fd);
    state.ResumeTiming();
}

// What the File Manager does when it opens: the folder's recording list, then the chosen recording's laps
// and channels.
void OpenAndList() {
    kestomir::model::SKestomirSettings settings;
    settings.dataFolder = g_folder.string();
    common::CScriptedInteraction ui;
    kestomir::model::CFileManagerModel model(settings, ui);
    const auto& rows = model.Refresh();
    if (rows.size() != 1 || !model.Choose(rows[0].basePath)) std::abort();
    benchmark::DoNotOptimize(model.LapTexts());
    benchmark::DoNotOptimize(model.ChannelRows());
}

// The floor: the recording library reading the header and the lap table alone.
void ReadHeaderAndLapTable() {
    recording::CDataFile file;
    if (!file.Open(g_base, true) || !file.LoadLapTable()) std::abort();
    benchmark::DoNotOptimize(file.LapCount());
}

void BM_LibraryHeaderAndLapTable(benchmark::State& state) {
    for (auto _ : state) ReadHeaderAndLapTable();
}

void BM_FileManagerOpenAndList(benchmark::State& state) {
    for (auto _ : state) OpenAndList();
}

void BM_LibraryHeaderAndLapTableCold(benchmark::State& state) {
    for (auto _ : state) {
        DropHeaderFromCache(state);
        ReadHeaderAndLapTable();
    }
}

void BM_FileManagerOpenAndListCold(benchmark::State& state) {
    for (auto _ : state) {
        DropHeaderFromCache(state);
        OpenAndList();
    }
}

// What the File Manager reads of a chosen recording, with the library alone.
void BM_LibraryHeaderLapAndChannelTables(benchmark::State& state) {
    for (auto _ : state) {
        recording::CDataFile file;
        if (!file.Open(g_base, true) || !file.LoadLapTable() || !file.LoadChannelTable()) std::abort();
        benchmark::DoNotOptimize(file.ChannelCount());
    }
}

// The Directory tab's row of the recording alone.
void BM_FileManagerList(benchmark::State& state) {
    for (auto _ : state) {
        kestomir::model::SKestomirSettings settings;
        settings.dataFolder = g_folder.string();
        common::CScriptedInteraction ui;
        kestomir::model::CFileManagerModel model(settings, ui);
        if (model.Refresh().size() != 1) std::abort();
    }
}

BENCHMARK(BM_LibraryHeaderAndLapTable)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LibraryHeaderLapAndChannelTables)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FileManagerList)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FileManagerOpenAndList)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LibraryHeaderAndLapTableCold)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_FileManagerOpenAndListCold)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Bytes the heap holds: what the program copied into its own memory (a mapped data file is not there).
long HeapInUse() { return static_cast<long>(::mallinfo2().uordblks); }

void ReportMemory() {
    const long before = HeapInUse();
    common::CScriptedInteraction ui;
    kestomir::model::SKestomirSettings settings;
    settings.dataFolder = g_folder.string();
    kestomir::model::CFileManagerModel model(settings, ui);
    model.Refresh();
    if (!model.Choose(g_base)) std::abort();
    kestomir::model::CChannelColourMap colours;
    kestomir::model::CKestomirDoc doc(colours, ui);
    // The first five channels of two laps, as a chart of two laps would hold them.
    std::vector<std::string> names;
    for (const auto& row : model.ChannelRows())
        if (names.size() < 5) names.push_back(row.loadName);
    model.LoadInto(doc, nullptr, {0, 1}, names);
    const long after = HeapInUse();
    std::size_t channelBytes = 0;
    for (const auto& lap : doc.LapChannels()) channelBytes += lap->values.capacity() * sizeof(float);
    std::error_code ec;
    const auto headerBytes = std::filesystem::file_size(model.Recording()->HeaderPath(), ec);
    const auto dataBytes = std::filesystem::file_size(model.Recording()->DataPath(), ec);
    const double limit = static_cast<double>(headerBytes + channelBytes);
    std::printf(
        "memory while open: %ld bytes held, header %zu + channels loaded %zu = %.0f (data file %zu, "
        "mapped)\n",
        after - before, static_cast<std::size_t>(headerBytes), channelBytes, limit,
        static_cast<std::size_t>(dataBytes));
    std::printf("ratio memory/(header + channels): %.2f (target under 1.2)\n",
                static_cast<double>(after - before) / limit);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MakeRecording();
    bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string library = "BM_LibraryHeaderAndLapTable/min_time:1.000";
    const std::string withChannels = "BM_LibraryHeaderLapAndChannelTables/min_time:1.000";
    const std::string row = "BM_FileManagerList/min_time:1.000";
    const std::string listing = "BM_FileManagerOpenAndList/min_time:1.000";
    std::printf("ratio File Manager list (Directory row) / library header and lap table: %.2f\n",
                reporter.WallRatio(row, library));
    std::printf(
        "ratio File Manager open and list (row, laps, channels) / library header and lap table: %.2f "
        "(target at most 1.5)\n",
        reporter.WallRatio(listing, library));
    std::printf("ratio File Manager open and list / library header, lap and channel tables: %.2f\n",
                reporter.WallRatio(listing, withChannels));
    std::printf(
        "ratio cold (header file dropped from the cache) File Manager open and list / library header and lap "
        "table: %.2f\n",
        reporter.WallRatio("BM_FileManagerOpenAndListCold/min_time:1.000",
                           "BM_LibraryHeaderAndLapTableCold/min_time:1.000"));
    // On a machine busy with other work the wall clock measures the queue as much as the code.
    std::printf(
        "processor time: open and list / header and lap table: %.2f; / header, lap and channel tables: "
        "%.2f\n",
        reporter.CpuRatio(listing, library), reporter.CpuRatio(listing, withChannels));
    ReportMemory();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
