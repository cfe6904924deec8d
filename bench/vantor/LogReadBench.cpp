// The logger download on a full 256 KiB ring with 22 channels: the whole download (reads from an
// instant memory, laps, the recording written to a temporary folder), the same without the files, and
// a plain loop building the same data file in memory. The ratios of this run are printed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "vantor/logread/LoggerDownload.h"
#include "vantor/logread/LoggerImage.h"

namespace {

using namespace vantor::logread;

// Addresses inside CMemory's bytes: the control words at kControl, the channel records from
// kChannels, kHeader passed on in Args, and the ring from kRing up to kRing + kRingMax.
constexpr std::uint32_t kControl = 0x100, kChannels = 0x200, kHeader = 0x1000, kRing = 0x10000;
// Channel k gets kRates[k % 7] and kCodes[k % 7]. Image writes only the code into the record,
// while BM_PlainLoop uses the rate directly, so the two tables must stay paired by index. Every
// rate divides 100 exactly, which the plain loop's 100 / rate period relies on.
constexpr int kRates[] = {100, 50, 20, 10, 5, 2, 1};
constexpr std::uint8_t kCodes[] = {1, 2, 4, 8, 16, 32, 64};

// Logger memory that is served from one vector, so every read is an instant memcpy and the timing
// excludes any link.
class CMemory final : public ILoggerMemory {
  public:
    bool Read(std::uint32_t address, std::uint8_t* out, std::uint32_t length,
              const std::function<void(std::uint32_t)>& progress) override {
        // The sum is taken in 64 bits so a large address plus a length cannot wrap in 32 bits. A
        // range past the end fails with nothing copied, and progress is reported once with the
        // whole length.
        if (std::uint64_t{address} + length > bytes.size()) return false;
        std::memcpy(out, bytes.data() + address, length);
        if (progress) progress(length);
        return true;
    }
    // Sized so the ring, which starts at kRing and is kRingMax bytes long, ends exactly at the end
    // of the vector.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kRing + kRingMax, 0);
};

// Answers every message with Ok, returns nothing from each text, file and folder prompt, ignores
// progress and wait calls and never reports Escape, so DownloadLog runs to the end without input.
class CQuiet final : public common::IUserInteraction {
  public:
    common::EAnswer Message(const std::string&, const std::string&, common::EButtons,
                            common::EIcon) override {
        return common::EAnswer::Ok;
    }
    std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&,
                                       bool) override {
        return std::nullopt;
    }
    std::string OpenFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string SaveFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    std::string ChooseFolder(const std::string&, const std::string&) override { return {}; }
    void ShowWait(const std::string&, const std::string&) override {}
    void HideWait() override {}
    void OpenProgress(const std::string&, const std::string&, std::int64_t) override {}
    void UpdateProgress(std::int64_t, const std::string&) override {}
    void CloseProgress() override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void PumpMessages() override {}
    bool EscapePressed() override { return false; }
};

// 22 channels at every rate, one and two bytes; laps of about a minute; the ring full and wrapped.
CMemory& Image() {
    // Built once, on the first call from whichever benchmark runs first and outside its timed
    // loop, then shared unchanged by all three benchmarks.
    static CMemory memory = [] {
        CMemory m;
        std::size_t rowBytes = 0;
        // Record k gets the id "CH<k>", its rate code, and a size of '2' for even k and '1' for
        // odd k.
        for (std::uint32_t k = 0; k < kChannelRecords; ++k) {
            const std::uint32_t at = kChannels + kChannelRecordStride * k;
            const std::string id = "CH" + std::to_string(k);
            std::memcpy(&m.bytes[at], id.data(), id.size());
            m.bytes[at + kRecordRateCode] = kCodes[k % 7];
            m.bytes[at + kRecordSizeText] = k % 2 == 0 ? '2' : '1';
            const float gain = 1.0f;
            std::uint32_t bits;
            // The gain 1.0f is stored as its IEEE bits in big-endian order at bytes 62 to 65 of
            // the record, so 0x3F800000 becomes 3F 80 00 00.
            std::memcpy(&bits, &gain, 4);
            for (int i = 0; i < 4; ++i)
                m.bytes[at + 62 + i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
            // rowBytes is the sum of rate times size over the records. For the 22 channels this
            // gives 978, for example 200 for channel 0 (100 samples of 2 bytes) and 1 for channel
            // 13.
            rowBytes += static_cast<std::size_t>(kRates[k % 7]) * (k % 2 == 0 ? 2 : 1);
        }
        std::vector<std::uint8_t> data;
        std::uint32_t seed = 1;
        // Data stops at kRingMax - 1 bytes. Each lap is a 16-byte marker (four 0xAA bytes, eight
        // zeros, four 0xAA bytes) followed by up to 60 rows of rowBytes, so the last lap can be
        // cut short.
        while (data.size() < kRingMax - 1) {
            for (int i = 0; i < 4; ++i) data.push_back(0xAA);
            for (int i = 0; i < 8; ++i) data.push_back(0);
            for (int i = 0; i < 4; ++i) data.push_back(0xAA);
            for (std::size_t i = 0; i < 60 * rowBytes && data.size() < kRingMax - 1; ++i) {
                // A linear congruential step from the fixed seed 1, so every process builds the
                // same payload.
                seed = seed * 1664525u + 1013904223u;
                data.push_back(static_cast<std::uint8_t>((seed >> 24) & 0x7F));  // never 0xAA
            }
        }
        // Written from the middle of the ring, so reading it unwraps.
        const std::uint32_t readAt = kRingMax / 2;
        // Byte i goes to ring offset (readAt + i) mod kRingMax. Data byte kRingMax / 2 therefore
        // lands at ring offset 0, just past the end of the ring.
        for (std::size_t i = 0; i < data.size(); ++i) m.bytes[kRing + (readAt + i) % kRingMax] = data[i];
        // Four big-endian words at kControl, each offset from 0x100000: the ring start, the read
        // position, the write position and the ring end. Because data fills kRingMax - 1 bytes,
        // the write offset is readAt - 1, one byte behind the read position.
        const std::uint32_t positions[] = {
            0x100000, 0x100000 + readAt,
            0x100000 + static_cast<std::uint32_t>((readAt + data.size()) % kRingMax), 0x100000 + kRingMax};
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 4; ++i)
                m.bytes[kControl + 4 * p + i] = static_cast<std::uint8_t>(positions[p] >> (24 - 8 * i));
        return m;
    }();
    return memory;
}

// The 16 is the length of the four control words that Image writes.
SLogReadArgs Args() { return {kControl, 16, kChannels, kChannelRecordStride, kRing, kRingMax, kHeader, 139}; }

// Named after the process id so that two runs at the same time do not share or delete each other's
// output. It is static so every call returns the same path, and main removes it at the end.
std::filesystem::path Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("logread-bench-" + std::to_string(::getpid()));
    return folder;
}

void BM_DownloadLog(benchmark::State& state) {
    CMemory& memory = Image();
    CQuiet ui;
    SDownloadOptions options;
    options.folder = Folder();
    // A fixed clock, so every iteration's download sees the same time.
    std::time_t when = 1700000000;
    options.clock = [&when] { return when; };
    for (auto _ : state) {
        const SDownloadOutcome outcome = DownloadLog(Args(), memory, ui, options);
        // A failed download is reported as an error for this benchmark instead of as a timing.
        if (outcome.result != EDownloadResult::Saved) state.SkipWithError("download failed");
        // The written files are deleted outside the timed region, so each iteration writes into an
        // absent folder and only the download itself is measured.
        state.PauseTiming();
        std::filesystem::remove_all(Folder());
        state.ResumeTiming();
    }
    // All three benchmarks count kRingMax bytes per iteration, so their throughputs compare
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRingMax);
}
BENCHMARK(BM_DownloadLog)->Unit(benchmark::kMillisecond);

// The download's work in memory: channels, unwrap, laps, rows and the data file, no files written.
void BM_DownloadInMemory(benchmark::State& state) {
    CMemory& memory = Image();
    for (auto _ : state) {
        // Records that ChannelFromRecord rejects are left out, as in the download.
        std::vector<SLogChannel> channels;
        for (std::uint32_t k = 0; k < kChannelRecords; ++k)
            if (auto c = ChannelFromRecord(std::span<const std::uint8_t>(
                    memory.bytes.data() + kChannels + kChannelRecordStride * k, kChannelRecordStride)))
                channels.push_back(*c);
        std::vector<std::uint8_t> ring(kRingMax);
        memory.Read(kRing, ring.data(), kRingMax, {});
        // The extent is found from the same 16 control bytes that Args points the download at.
        const auto extent =
            RingExtent(std::span<const std::uint8_t>(memory.bytes.data() + kControl, 16), kRingMax);
        const std::vector<std::uint8_t> data = Unwrap(ring, *extent);
        const auto laps = FindLaps(data);
        const auto plan = PlanRows(channels);
        // The header bytes are touched as well, so the writer's header work cannot be optimised
        // away.
        recording::CRecordingWriter writer(0, {}, Descriptors(channels));
        const std::vector<std::uint8_t> file = EncodeLaps(writer, data, laps, *plan);
        benchmark::DoNotOptimize(file.data());
        benchmark::DoNotOptimize(writer.HeaderFileBytes().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRingMax);
}
BENCHMARK(BM_DownloadInMemory)->Unit(benchmark::kMillisecond);

// The same data file built plainly: the ring copied out in order, markers found by a byte loop, and
// each lap's blocks written straight from the rows with a precomputed slot table.
void BM_PlainLoop(benchmark::State& state) {
    CMemory& memory = Image();
    // rate is samples per 100 slots, size is bytes per sample, and offsets is each sample's byte
    // position within a row.
    struct SChannel {
        int rate, size;
        std::vector<std::uint32_t> offsets;
    };
    std::vector<SChannel> channels;
    for (std::uint32_t k = 0; k < kChannelRecords; ++k)
        channels.push_back({kRates[k % 7], k % 2 == 0 ? 2 : 1, {}});
    // Builds the row layout. At slot s, each channel whose period 100 / rate divides s adds one
    // sample, taken in channel order. A rate of 20 therefore has period 5 and 20 offsets, and row
    // ends equal to rowBytes (978).
    std::uint32_t row = 0;
    for (int slot = 0; slot < 100; ++slot)
        for (SChannel& c : channels)
            if (slot % (100 / c.rate) == 0) {
                c.offsets.push_back(row);
                row += static_cast<std::uint32_t>(c.size);
            }
    std::size_t block = 0;
    // Each channel's block is a 6-byte head plus every sample widened to 2 bytes.
    for (const SChannel& c : channels) block += 6 + 2 * static_cast<std::size_t>(c.rate);
    const std::uint32_t readAt = kRingMax / 2;
    for (auto _ : state) {
        // The ring is unwrapped by the fixed layout that Image wrote, starting at readAt and
        // wrapping, without reading the control words.
        std::vector<std::uint8_t> data(kRingMax - 1);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = memory.bytes[kRing + (readAt + i) % kRingMax];
        std::vector<std::size_t> markers;
        // Only bytes 0 to 3 and 12 to 15 of a marker are tested. After a match, i moves on by 16
        // in total, so the marker's own bytes are not scanned again.
        for (std::size_t i = 0; i + 16 <= data.size(); ++i)
            if (data[i] == 0xAA && data[i + 1] == 0xAA && data[i + 2] == 0xAA && data[i + 3] == 0xAA &&
                data[i + 12] == 0xAA && data[i + 13] == 0xAA && data[i + 14] == 0xAA &&
                data[i + 15] == 0xAA) {
                markers.push_back(i);
                i += 15;
            }
        std::vector<std::uint8_t> out;
        // A full lap of 60 rows needs at most 60 blocks, so 61 per lap is room to spare.
        out.reserve(markers.size() * 61 * block);
        for (std::size_t m = 0; m < markers.size(); ++m) {
            const std::size_t begin = markers[m] + 16;
            // A lap runs up to the next marker, or up to the end of the data for the last lap.
            const std::size_t end = m + 1 < markers.size() ? markers[m + 1] : data.size();
            const std::size_t length = end - begin;
            // Ticks are hundredths of a row. A full lap of 58,680 bytes gives 6000 ticks and 60
            // blocks, and a lap of 489 bytes gives 50 ticks and 1 block.
            const std::size_t ticks = length * 100 / row;
            const std::size_t blocks = (ticks + 99) / 100;
            for (std::size_t b = 0; b < blocks; ++b) {
                for (std::size_t c = 0; c < channels.size(); ++c) {
                    // The head holds the block number as 16 bits, little-endian, then the low byte
                    // of the lap index, then the channel index.
                    const std::uint8_t head[6] = {
                        static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8),
                        static_cast<std::uint8_t>(m), 0,
                        static_cast<std::uint8_t>(c), 0};
                    out.insert(out.end(), head, head + 6);
                    const SChannel& ch = channels[c];
                    for (std::size_t j = 0; j < ch.offsets.size(); ++j) {
                        const std::size_t at = b * row + ch.offsets[j];
                        std::uint16_t v = 0;
                        // A sample whose tick or bytes fall beyond the lap stays 0, so the last
                        // block is padded with zeros. Two-byte samples are read high byte first
                        // and written low byte first.
                        if (b * 100 + j * (100 / ch.rate) < ticks && at + ch.size <= length)
                            v = ch.size == 2
                                    ? static_cast<std::uint16_t>(data[begin + at] << 8 | data[begin + at + 1])
                                    : data[begin + at];
                        out.push_back(static_cast<std::uint8_t>(v));
                        out.push_back(static_cast<std::uint8_t>(v >> 8));
                    }
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRingMax);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

class CRatioReporter : public benchmark::ConsoleReporter {
  public:
    // Only iteration runs are kept, not aggregates, and a later run under the same name replaces
    // an earlier one. The ratios divide two of these times, so the unit multiplier cancels.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                real[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
                cpu[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> real, cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Wall time includes the synced writes of the recording's two files; CPU time is the work itself.
    const auto ratio = [&reporter](const char* a, const char* b) {
        const auto x = reporter.real.find(a), y = reporter.real.find(b);
        const auto cx = reporter.cpu.find(a), cy = reporter.cpu.find(b);
        // A pair is printed only if both benchmarks ran (a filter can skip one) and the divisors
        // are positive.
        if (x != reporter.real.end() && y != reporter.real.end() && y->second > 0 && cy->second > 0)
            std::printf("%s / %s: %.2f wall, %.2f CPU\n", a, b, x->second / y->second,
                        cx->second / cy->second);
    };
    ratio("BM_DownloadLog", "BM_PlainLoop");
    ratio("BM_DownloadInMemory", "BM_PlainLoop");
    // This overload reports failure through ec instead of throwing, so a folder that is already
    // gone does not end the run with an error.
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
