// Reads a 16 KB calibration with GetBlock from the simulator program, paced at 234000 bit/s, and
// reports wire time (bytes on the line in both directions at 23400 bytes/s) over measured time,
// the CPU time the simulator spent per read and the host's own CPU time per read.
//
// Fast communication's 1 ms pause after each send is measured both ways in the same run: "wait:0"
// spins on the clock for the whole pause (as the library once did), "wait:1" is the library's
// precise sleep. BlockRead compares their host CPU with normal communication's 2 ms sleeps;
// FramePacing writes 16 KB with SetBlock, whose 8-byte frames go out one pause apart with no
// answer in between, and reports the time from one frame to the next: the pacing on the wire.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "EcuProtocol.h"
#include "EcusimProcess.h"
#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SteadyClock.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

constexpr std::uint32_t kCalibration = 0x40000;
constexpr std::uint32_t kLength = 16384;
constexpr double kBytesPerSecond = 23400.0;

// The steady clock with the pause as it used to be: spinning for the whole of it.
class CSpinningClock final : public ecutalk::IClock {
  public:
    TimePoint Now() const override { return steady_.Now(); }
    void SleepMs(int milliseconds) override { steady_.SleepMs(milliseconds); }
    void PreciseSleepMs(int milliseconds) override {
        const auto until = Now() + std::chrono::milliseconds(milliseconds);
        while (Now() < until) std::this_thread::yield();
    }

  private:
    ecutalk::CSteadyClock steady_;
};

// CPU time of this process (the host side: protocol, port and pauses).
double OwnCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The simulator on its link for one benchmark, and a session with it on the real serial port.
class CBenchSession {
  public:
    CBenchSession(const std::string& name, bool fast, bool spin, const std::vector<std::string>& options)
        : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))),
          link_(transport_, Clock(spin), settings_),
          protocol_(link_, Clock(spin), settings_, ui_) {
        std::filesystem::create_directories(dir_);
        if (!sim_.Start(ECUSIM_PROGRAM, (dir_ / "link").string(), options).empty()) return;
        settings_.WriteText(common::kVantorKey, ecutalk::kComPortValue, (dir_ / "link").string());
        settings_.WriteNumber(common::kVantorKey, ecutalk::kFastCommsValue, fast ? 1 : 0);
        ready_ = protocol_.Start(1);
    }
    ~CBenchSession() {
        if (ready_) protocol_.Stop();
        sim_.Stop();
        std::filesystem::remove_all(dir_);
    }
    CBenchSession(const CBenchSession&) = delete;
    CBenchSession& operator=(const CBenchSession&) = delete;

    bool Ready() const { return ready_; }
    ecutalk::CEcuProtocol& Protocol() { return protocol_; }

  private:
    ecutalk::IClock& Clock(bool spin) {
        if (spin) return spinning_;
        return steady_;
    }

    std::filesystem::path dir_;
    testsupport::CEcusimProcess sim_;
    common::CMemorySettingsStore settings_;
    common::CConsoleInteraction ui_;
    ecutalk::CQtSerialTransport transport_;
    ecutalk::CSteadyClock steady_;
    CSpinningClock spinning_;
    ecutalk::CSerialLink link_;
    ecutalk::CEcuProtocol protocol_;
    bool ready_ = false;
};

// Bytes a block read puts on the line: each request "s0053" + 8 + 2 digits + CR, each answer
// 2 digits per byte + CR.
double WireBytes(std::uint32_t length) {
    double bytes = 0;
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t count = std::min<std::uint32_t>(length - done, 80);
        bytes += 16 + 2.0 * count + 1;
        done += count;
    }
    return bytes;
}

// CPU time of the children this process has reaped: the simulator's own cost once it has exited.
double ReapedChildCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The simulator's CPU time per iteration, counted when it has been stopped.
void ReportSimulatorCpu(benchmark::State& state, double cpuBefore) {
    if (state.iterations() == 0) return;
    state.counters["sim_cpu_ms"] =
        (ReapedChildCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(state.iterations());
}

void BlockReadWith(benchmark::State& state) {
    const bool fast = state.range(0) != 0;
    const bool spin = state.range(1) == 0;
    CBenchSession session("ecutalk-bench", fast, spin, {"--baud", "234000"});
    if (!session.Ready()) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    std::vector<std::uint8_t> image(kLength);
    double measured = 0;
    const double cpuBefore = OwnCpuSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = session.Protocol().GetBlock(kCalibration, image.data(), kLength, nullptr);
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("block read failed");
            break;
        }
        benchmark::DoNotOptimize(image.data());
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double wire = WireBytes(kLength) / kBytesPerSecond;
    state.counters["host_cpu_ms"] = (OwnCpuSeconds() - cpuBefore) * 1000.0 / iterations;
    state.counters["wire_s"] = wire;
    state.counters["measured_s"] = measured / iterations;
    state.counters["wire_ratio"] = measured > 0 ? wire * iterations / measured : 0;
}

// SetBlock's data frames follow each other one pause apart: the time per frame is the pacing the
// line sees (a frame's 22 bytes take 0.94 ms at this rate, so the line does not set the pace).
void FramePacing(benchmark::State& state) {
    const bool spin = state.range(0) == 0;
    CBenchSession session("ecutalk-pacing", true, spin, {"--baud", "234000"});
    if (!session.Ready()) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    std::vector<std::uint8_t> data(kLength, 0x5a);
    double measured = 0;
    const double cpuBefore = OwnCpuSeconds();
    for (auto _ : state) {
        data[0] = static_cast<std::uint8_t>(state.iterations());
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = session.Protocol().SetBlock(kCalibration, data.data(), kLength, nullptr);
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("block write failed");
            break;
        }
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // One pause after each header (every 248 bytes) and after each 8-byte frame.
    const double pauses = kLength / 8.0 + (kLength + 247) / 248;
    state.counters["pause_ms"] = measured * 1000.0 / iterations / pauses;
    state.counters["host_cpu_ms"] = (OwnCpuSeconds() - cpuBefore) * 1000.0 / iterations;
}

// The same requests from a bare loop on the terminal (write, then blocking reads up to the
// carriage return, no pacing): what the simulator and this machine allow at best right now.
void BareRequestLoopWith(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("ecutalk-bare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    testsupport::CEcusimProcess sim;
    const bool started =
        sim.Start(ECUSIM_PROGRAM, (dir / "link").string(), {"--baud", "234000", "--relay-always"}).empty();
    const int fd = started ? ::open((dir / "link").c_str(), O_RDWR | O_NOCTTY) : -1;
    if (fd < 0) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    double measured = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (std::uint32_t done = 0; done < kLength;) {
            const std::uint32_t count = std::min<std::uint32_t>(kLength - done, 80);
            char request[32];
            const int n =
                std::snprintf(request, sizeof request, "s0053%08x%02x\r", kCalibration + done, count);
            if (::write(fd, request, static_cast<std::size_t>(n)) != n) break;
            std::size_t got = 0;
            char answer[256];
            while (got == 0 || answer[got - 1] != '\r') {
                const ssize_t r = ::read(fd, answer + got, sizeof answer - got);
                if (r <= 0) break;
                got += static_cast<std::size_t>(r);
            }
            done += count;
        }
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    ::close(fd);
    sim.Stop();
    const double wire = WireBytes(kLength) / kBytesPerSecond * static_cast<double>(state.iterations());
    state.counters["measured_s"] = measured / static_cast<double>(state.iterations());
    state.counters["wire_ratio"] = measured > 0 ? wire / measured : 0;
    std::filesystem::remove_all(dir);
}

void BlockRead(benchmark::State& state) {
    const double cpuBefore = ReapedChildCpuSeconds();
    BlockReadWith(state);
    ReportSimulatorCpu(state, cpuBefore);
}

void BareRequestLoop(benchmark::State& state) {
    const double cpuBefore = ReapedChildCpuSeconds();
    BareRequestLoopWith(state);
    ReportSimulatorCpu(state, cpuBefore);
}

// The pause itself, away from the port: how long a 1 ms wait really lasts (mean and the slowest
// in a hundred), and the processor time it holds.
void PauseLength(benchmark::State& state) {
    const bool spin = state.range(0) == 0;
    ecutalk::CSteadyClock steady;
    CSpinningClock spinning;
    ecutalk::IClock& clock = spin ? static_cast<ecutalk::IClock&>(spinning) : steady;
    constexpr int kPauses = 500;
    std::vector<double> lengths;
    const double cpuBefore = OwnCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kPauses; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            clock.PreciseSleepMs(1);
            lengths.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    if (lengths.empty()) return;
    std::sort(lengths.begin(), lengths.end());
    double sum = 0;
    for (double length : lengths) sum += length;
    state.counters["mean_ms"] = sum / static_cast<double>(lengths.size());
    state.counters["p99_ms"] = lengths[lengths.size() * 99 / 100];
    state.counters["shortest_ms"] = lengths.front();
    state.counters["cpu_per_pause_ms"] =
        (OwnCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(lengths.size());
}

void Pacing(benchmark::State& state) {
    const double cpuBefore = ReapedChildCpuSeconds();
    FramePacing(state);
    ReportSimulatorCpu(state, cpuBefore);
}

// wait: 0 spins through fast communication's pause, 1 sleeps it precisely (normal communication
// sleeps its 2 ms either way).
BENCHMARK(BareRequestLoop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockRead)
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"fast", "wait"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PauseLength)->Arg(0)->Arg(1)->ArgName("wait")->Iterations(4)->UseRealTime();
BENCHMARK(Pacing)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("wait")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
