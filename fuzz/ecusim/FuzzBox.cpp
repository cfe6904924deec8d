// Random bytes from the host, in random splits, with random faults: the box must never crash, never
// grow without bound, and stay silent once it has vanished.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "ecusim/Box.h"

namespace {
// File storage holding two files smaller than the answer bound below, the same at every run.
std::string FreshStorage() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ecusim-fuzz-files-" + std::to_string(::getpid()));
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "a.dtt", std::ios::binary) << std::string(150, '\x11');
    std::ofstream(folder / "b.dtd", std::ios::binary) << "\x18\r\x13";
    return folder.string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    ecusim::SBoxConfig config;
    config.echoIdentity = (data[0] & 1) != 0;
    config.requireGo = (data[0] & 2) != 0;
    config.ecuCanBitRateCode = (data[0] >> 2) % 4 - 1;
    config.maxLineLength = 16 + data[1];
    if ((data[0] & 0x10) != 0) config.logFilesPath = FreshStorage();
    ecusim::CBox box(config);
    auto now = std::chrono::steady_clock::time_point{};
    box.SetClock([&now] { return now; });
    ecusim::SFaultPlan& faults = box.Faults();
    const std::uint8_t plan = data[2];
    if (plan & 0x01) faults.drop.at = data[3] % 8 + 1;
    if (plan & 0x02) faults.garble.next = data[3] % 4;
    if (plan & 0x04) faults.late.next = 2;
    if (plan & 0x08) faults.stall.at = data[3] % 16 + 1;
    if (plan & 0x10) faults.vanish.at = data[3] % 32 + 1;
    if (plan & 0x20) faults.reset.next = 1;
    if (plan & 0x40) faults.unplug.at = data[3] % 16 + 1;
    if (plan & 0x80) {
        // Flash programming's own faults.
        faults.noHeaderAck.at = data[3] % 3 + 1;
        faults.garbleFrame.at = data[3] % 5 + 1;
        faults.vanishAtFrame.at = data[3] % 7 + 2;
    }
    faults.lateSeconds = 0.01;
    data += 4;
    size -= 4;

    std::size_t produced = 0;
    std::size_t boots = 0;
    std::size_t at = 0;
    while (at < size) {
        // The first byte of each piece says how long the piece is.
        const std::size_t length = std::min<std::size_t>(1 + data[at] % 64, size - at - 0);
        box.Receive(std::string_view(reinterpret_cast<const char*>(data + at), length));
        at += length;
        now += std::chrono::milliseconds(3);
        const bool gone = box.Vanished() || box.Unplugged();
        const std::string output = box.TakeOutput();
        if (gone && !output.empty()) std::abort();
        produced += output.size();
        if (data[at - 1] == 0x7F) box.Advance(0.5);
        if (data[at - 1] == 0x7E) box.PlugIn();
        // The ignition: off, and on again (the boot loader announces itself unasked).
        if (data[at - 1] == 0x7D) box.SetIgnition(false);
        if (data[at - 1] == 0x7C) {
            box.SetIgnition(true);
            ++boots;
        }
        if (data[at - 1] == 0x7B) now += std::chrono::seconds(4);  // past the boot loader's window
    }
    // Every answer is bounded by the longest one (a block read) per line received, and each
    // power-up adds its announcements.
    if (produced > (box.ReceivedLines().size() + 1) * 200 + boots * 16) std::abort();
    return 0;
}
