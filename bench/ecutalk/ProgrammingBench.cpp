// Flash programming and the logger configuration against the simulator program at 234000 bit/s,
// each against a bare loop that sends the same lines with the same pacing over the same port.
//
// Programming: 64 KiB (8192 frames, a 200 us gap each with fast communication) from the first
// frame until the box has the last one, which is when its check value reaches the host: ProgBlock
// and the bare loop both start after the boot loader's handshake, and both end at that answer.
// Logger configuration: ProgFlashMem's 4201 items with fast communication (no pauses), and the
// bare loop's, each followed by the same status query, whose answer comes once the box has taken
// every item before it.
// Reported: seconds for each and their ratio (library / bare loop); the limit is 1.10.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EcuProtocol.h"
#include "EcusimProcess.h"
#include "FlashProgrammer.h"
#include "HexText.h"
#include "LoggerControl.h"
#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SteadyClock.h"
#include "common/ProgrammingGuard.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kLength = 64 * 1024;
constexpr std::uint32_t kAddress = 0x00000;
constexpr std::uint32_t kItems = 4201;

// The real port, noting when the host first saw a check value (a line of four hex digits): the
// moment the box had the last frame, plus the answer's few bytes on the wire.
class CWatchingTransport final : public ecutalk::ITransport {
  public:
    bool Open(const std::string& name, std::uint32_t rate) override { return port_.Open(name, rate); }
    void Close() override { port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    bool Write(std::string_view bytes, int timeoutMs) override { return port_.Write(bytes, timeoutMs); }
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override {
        const std::size_t n = port_.Read(buffer, capacity, timeoutMs);
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i] == '\r') {
                if (!checkSeen && recent_.size() == 4 && ecutalk::IsHexAnswer(recent_, 4))
                    checkSeen = Clock::now();
                recent_.clear();
            } else if (recent_.size() < 16) {
                recent_.push_back(buffer[i]);
            }
        }
        return n;
    }
    std::vector<std::string> ListPorts() const override { return port_.ListPorts(); }
    std::uint32_t LastError() const override { return port_.LastError(); }

    std::optional<Clock::time_point> checkSeen;

  private:
    ecutalk::CQtSerialTransport port_;
    std::string recent_;
};

// Its first frame's time, noted by the progress callback (called before each frame).
std::optional<Clock::time_point> g_firstFrame;
void NoteFrame(unsigned int index) {
    if (index == 0) g_firstFrame = Clock::now();
}

class CSession {
  public:
    CSession()
        : dir_(std::filesystem::temp_directory_path() / ("ecutalk-prog-bench-" + std::to_string(::getpid()))),
          link_(transport_, clock_, settings_),
          protocol_(link_, clock_, settings_, ui_),
          flash_(protocol_, link_, clock_, settings_, ui_),
          logger_(protocol_, link_, clock_) {
        std::filesystem::create_directories(dir_);
        if (!sim_.Start(ECUSIM_PROGRAM, (dir_ / "link").string(), {"--baud", "234000", "--no-cal"}).empty())
            return;
        settings_.WriteText(common::kVantorKey, ecutalk::kComPortValue, (dir_ / "link").string());
        settings_.WriteNumber(common::kVantorKey, ecutalk::kFastCommsValue, 1);
        ready_ = protocol_.Start(1);
    }
    ~CSession() {
        if (ready_) protocol_.Stop();
        sim_.Stop();
        std::filesystem::remove_all(dir_);
    }
    bool Ready() const { return ready_; }

    // The ECU switched off and on: its boot loader announces itself.
    void PowerCycle() {
        ::kill(sim_.Pid(), SIGUSR1);
        ::kill(sim_.Pid(), SIGUSR2);
    }
    // Waits for the check value seen by the port, reading on when the caller has not read it.
    std::optional<double> SecondsToCheckValue(Clock::time_point from) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!transport_.checkSeen && Clock::now() < deadline) link_.ReadLine(50);
        if (!transport_.checkSeen) return std::nullopt;
        return std::chrono::duration<double>(*transport_.checkSeen - from).count();
    }

    std::optional<double> LibraryProgramming(const std::vector<std::uint8_t>& data) {
        transport_.checkSeen.reset();
        g_firstFrame.reset();
        PowerCycle();
        if (!flash_.ProgBlock(kAddress, data.data(), kLength, &NoteFrame) || !g_firstFrame)
            return std::nullopt;
        return SecondsToCheckValue(*g_firstFrame);
    }

    std::optional<double> BareProgramming(const std::vector<std::uint8_t>& data) {
        transport_.checkSeen.reset();
        PowerCycle();
        std::optional<std::string> line;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!(line = link_.ReadLine(20)) && Clock::now() < deadline) {
        }
        if (line != "05") return std::nullopt;
        while (link_.ReadLine(1000)) {
        }
        link_.SendLine(ecutalk::CFlashProgrammer::GuardLine(common::kDefaultProgrammingGuard));
        clock_.SleepMs(50);
        link_.SendLine(ecutalk::CFlashProgrammer::HeaderLine(kAddress, kLength));
        if (link_.ReadLine(5000) != "06") return std::nullopt;
        // The same frames, built the same way, with the same gap; nothing else.
        const auto start = Clock::now();
        for (std::uint32_t f = 0; f < kLength / 8; ++f) {
            if (!link_.SendLine(ecutalk::CFlashProgrammer::FrameLine(data.data(), kLength, f)))
                return std::nullopt;
            clock_.PreciseSleepUs(ecutalk::CFlashProgrammer::kFastFrameGapUs);
        }
        return SecondsToCheckValue(start);
    }

    // Until the status query after the last item is answered.
    std::optional<double> LibraryLogger(const std::vector<std::uint8_t>& block) {
        const auto start = Clock::now();
        if (!logger_.ProgFlashMem(block.data(), kItems, nullptr)) return std::nullopt;
        return StatusAnswered(start);
    }

    std::optional<double> BareLogger(const std::vector<std::uint8_t>& block) {
        const auto start = Clock::now();
        std::string line;
        for (std::uint32_t i = 0; i < kItems; ++i) {
            line = "c" + ecutalk::HexField(i & 0xFF, 2) + ecutalk::HexField(i >> 8, 2);
            for (std::uint32_t b = 0; b < 4; ++b) line += ecutalk::HexField(block[4 * i + b], 2);
            if (!link_.SendLine(line)) return std::nullopt;
        }
        return StatusAnswered(start);
    }

    // The status query sent after the items; its answer comes once the box has taken them all (the
    // library's own query waits only a few milliseconds, as it should for a box that is not behind).
    std::optional<double> StatusAnswered(Clock::time_point start) {
        link_.SendLine("l73");
        if (link_.ReadLine(20000) != "00000006") return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

  private:
    std::filesystem::path dir_;
    testsupport::CEcusimProcess sim_;
    common::CMemorySettingsStore settings_;
    common::CConsoleInteraction ui_;
    CWatchingTransport transport_;
    ecutalk::CSteadyClock clock_;
    ecutalk::CSerialLink link_;
    ecutalk::CEcuProtocol protocol_;
    ecutalk::CFlashProgrammer flash_;
    ecutalk::CLoggerControl logger_;
    bool ready_ = false;
};

void Report(benchmark::State& state, double library, double bare, int runs) {
    state.counters["library_s"] = library / runs;
    state.counters["bare_loop_s"] = bare / runs;
    state.counters["ratio"] = library / bare;
    state.counters["limit"] = 1.10;
}

void Programming64KiB(benchmark::State& state) {
    CSession session;
    if (!session.Ready()) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    std::vector<std::uint8_t> data(kLength);
    for (std::uint32_t i = 0; i < kLength; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8));
    double library = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto a = session.LibraryProgramming(data);
        const auto b = session.BareProgramming(data);
        if (!a || !b) {
            state.SkipWithError("a programming run failed");
            return;
        }
        library += *a;
        bare += *b;
        ++runs;
    }
    Report(state, library, bare, runs);
}
BENCHMARK(Programming64KiB)->Iterations(2)->Unit(benchmark::kSecond);

void LoggerConfiguration(benchmark::State& state) {
    CSession session;
    if (!session.Ready()) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    std::vector<std::uint8_t> block(kItems * 4);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 11);
    const std::uint8_t marker[4] = {0xAA, 0xAA, 0x55, 0x55};
    std::copy(std::begin(marker), std::end(marker), block.begin() + 16796);
    double library = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto a = session.LibraryLogger(block);
        const auto b = session.BareLogger(block);
        if (!a || !b) {
            state.SkipWithError("a configuration run failed");
            return;
        }
        library += *a;
        bare += *b;
        ++runs;
    }
    Report(state, library, bare, runs);
}
BENCHMARK(LoggerConfiguration)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
