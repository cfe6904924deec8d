// Copies a 1 MiB log file from the simulator program's file storage, paced at 234000 bit/s, with the
// link library's download, and the same file with a bare loop making the same requests on the raw
// terminal (write the command, read the chunk, nothing else). Reports, from the same run, the
// download's share of the wire rate (the file's bytes and the answers at 23400 bytes/s over the
// measured time) and its time over the bare loop's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "EcuProtocol.h"
#include "EcusimProcess.h"
#include "LogDownload.h"
#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SteadyClock.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 1 << 20;
constexpr std::size_t kChunk = 4096;
constexpr double kBytesPerSecond = 23400.0;
constexpr const char* kName = "LOG0001.dtd";

// What the box sends for one file: the open answer, the chunks and "file done".
double WireSeconds() {
    const double open = std::string(kName).size() + 1 + std::to_string(kFileBytes).size() + 1;
    return (open + kFileBytes + 10) / kBytesPerSecond;
}

bool ReadLine(int fd) {
    char c = 0;
    for (;;) {
        if (::read(fd, &c, 1) != 1) return false;
        if (c == '\r') return true;
    }
}

// The bare loop: the same commands on the raw terminal, each chunk read whole before the next "m".
bool BareDownload(const fs::path& link) {
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const std::string open = std::string("lr") + kName + "\r";
    bool ok = ::write(fd, open.data(), open.size()) == static_cast<ssize_t>(open.size()) && ReadLine(fd);
    std::vector<char> chunk(kChunk);
    for (std::size_t done = 0; ok && done < kFileBytes;) {
        const std::size_t want = std::min(kChunk, kFileBytes - done);
        ok = ::write(fd, "m\r", 2) == 2;
        for (std::size_t got = 0; ok && got < want;) {
            const ssize_t n = ::read(fd, chunk.data() + got, want - got);
            ok = n > 0;
            got += ok ? static_cast<std::size_t>(n) : 0;
        }
        done += want;
    }
    ok = ok && ::write(fd, "f\r", 2) == 2 && ReadLine(fd);
    ::close(fd);
    return ok;
}

void LogFileDownload(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("ecutalk-logbench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "box");
    fs::create_directories(dir / "data");
    {
        std::mt19937 random(7);
        std::string bytes(kFileBytes, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        std::ofstream(dir / "box" / kName, std::ios::binary) << bytes;
    }
    testsupport::CEcusimProcess sim;
    if (!sim.Start(ECUSIM_PROGRAM, (dir / "link").string(),
                   {"--no-cal", "--baud", "234000", "--log-files", (dir / "box").string()})
             .empty()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    common::CMemorySettingsStore settings;
    settings.WriteText(common::kVantorKey, ecutalk::kComPortValue, (dir / "link").string());
    common::CConsoleInteraction ui;
    ui.answer = common::EAnswer::No;
    ecutalk::CQtSerialTransport transport;
    ecutalk::CSteadyClock clock;
    ecutalk::CSerialLink link(transport, clock, settings);
    ecutalk::CEcuProtocol protocol(link, clock, settings, ui);
    ecutalk::CLogDownload download(protocol, link, clock, settings, ui, (dir / "data").string());

    double library = 0, bare = 0;
    for (auto _ : state) {
        if (link.IsOpen()) link.Close();  // the bare loop has the terminal meanwhile
        auto t0 = std::chrono::steady_clock::now();
        const bool bareOk = BareDownload(dir / "link");
        bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!bareOk || !protocol.CheckConnected()) {
            state.SkipWithError("the bare loop or the connection failed");
            break;
        }
        t0 = std::chrono::steady_clock::now();
        const bool ok =
            download.DownloadFile(kName, kFileBytes, dir / "data", false, kFileBytes, 0, clock.Now());
        library += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["wire_s"] = WireSeconds();
    state.counters["library_s"] = library / n;
    state.counters["bare_s"] = bare / n;
    state.counters["wire_ratio"] = library > 0 ? WireSeconds() * n / library : 0;
    state.counters["bare_wire_ratio"] = bare > 0 ? WireSeconds() * n / bare : 0;
    state.counters["vs_bare"] = bare > 0 ? library / bare : 0;
    if (link.IsOpen()) link.Close();
    sim.Stop();
    fs::remove_all(dir);
}

BENCHMARK(LogFileDownload)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
