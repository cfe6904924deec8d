// Reads a 16 KB calibration with GetBlock from the simulator program, paced at 234000 bit/s, and
// reports wire time (bytes on the line in both directions at 23400 bytes/s) over measured time,
// and the CPU time the simulator spent per read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "EcuProtocol.h"
#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SimulatorProcess.h"
#include "SteadyClock.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

constexpr std::uint32_t kCalibration = 0x40000;
constexpr std::uint32_t kLength = 16384;
constexpr double kBytesPerSecond = 23400.0;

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
    const auto dir = std::filesystem::temp_directory_path() / ("ecutalk-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SimulatorProcess sim(ECUSIM_PROGRAM, dir / "link", {"--baud", "234000"});
    if (!sim.Ready()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    common::CMemorySettingsStore settings;
    settings.WriteText(common::kVantorKey, ecutalk::kComPortValue, (dir / "link").string());
    settings.WriteNumber(common::kVantorKey, ecutalk::kFastCommsValue, fast ? 1 : 0);
    common::CConsoleInteraction ui;
    ecutalk::CQtSerialTransport transport;
    ecutalk::CSteadyClock clock;
    ecutalk::CSerialLink link(transport, clock, settings);
    ecutalk::CEcuProtocol protocol(link, clock, settings, ui);
    if (!protocol.Start(1)) {
        state.SkipWithError("no session with the simulator");
        return;
    }
    std::vector<std::uint8_t> image(kLength);
    double measured = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = protocol.GetBlock(kCalibration, image.data(), kLength, nullptr);
        measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("block read failed");
            break;
        }
        benchmark::DoNotOptimize(image.data());
    }
    protocol.Stop();
    const double wire = WireBytes(kLength) / kBytesPerSecond * static_cast<double>(state.iterations());
    state.counters["wire_s"] = wire / static_cast<double>(state.iterations());
    state.counters["measured_s"] = measured / static_cast<double>(state.iterations());
    state.counters["wire_ratio"] = measured > 0 ? wire / measured : 0;
    std::filesystem::remove_all(dir);
}

// The same requests from a bare loop on the terminal (write, then blocking reads up to the
// carriage return, no pacing): what the simulator and this machine allow at best right now.
void BareRequestLoopWith(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("ecutalk-bare-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SimulatorProcess sim(ECUSIM_PROGRAM, dir / "link", {"--baud", "234000", "--relay-always"});
    const int fd = sim.Ready() ? ::open((dir / "link").c_str(), O_RDWR | O_NOCTTY) : -1;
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

BENCHMARK(BareRequestLoop)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockRead)->Arg(0)->ArgName("fast")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlockRead)->Arg(1)->ArgName("fast")->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
