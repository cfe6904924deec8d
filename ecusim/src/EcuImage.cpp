/*
 * Builds the starting memory of the simulated ECU: a repeated pseudo-random firmware block over
 * erased flash, a static table of value addresses and sizes, and a calibration placed both at the
 * configured RAM base and in its flash copy. The calibration comes from a file when one is
 * configured and readable, otherwise from DefaultCalibration. Every write uses Poke, which
 * bypasses the write rules StoreByte applies, so flash and read-only live areas can be filled.
 */
#include "EcuImage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

#include "ecusim/EcuMap.h"

namespace ecusim {

namespace {
constexpr std::string_view kTitle = "VANTOR DEMO ECU  CAL 2.7 R01";
constexpr std::size_t kTitleLength = 32;
// The password field follows the 32-byte title at 0x20 and ends at 0x30, where the software id
// starts.
constexpr std::size_t kPasswordOffset = 0x20, kPasswordLength = 16;
constexpr std::string_view kSoftwareId = "VTR27-DEMO-0001";
constexpr std::size_t kSoftwareIdOffset = 0x30;
constexpr std::uint32_t kFirmwareSize = 0x10000;
constexpr std::uint32_t kFirmwareBlock = 0x1000;

struct SStaticEntry {
    std::uint32_t address;
    std::uint8_t size;
};
// What the firmware publishes: where its calibration, live values and save register are.
constexpr SStaticEntry kStaticTable[kStaticTableEntries] = {
    {kRamCalibration, 1},
    {kLiveValues + live::kEngineRpm, 2},
    {kLiveValues + live::kThrottle, 2},
    {kLiveValues + live::kVehicleSpeed, 2},
    {kLiveValues + live::kWaterTemp, 2},
    {kLiveValues + live::kOilTemp, 2},
    {kLiveValues + live::kBattery, 2},
    {kLiveValues + live::kGear, 1},
    {kLiveValues + live::kLateralAcc, 2},
    {kLiveValues + live::kLongitudinalAcc, 2},
    {kLiveValues + live::kLambda, 2},
    {kLiveValues + live::kManifold, 2},
    {kLiveValues + live::kIgnition, 2},
    {kLiveValues + live::kInjection, 2},
    {kFlashCalibrationCopy, 4},
    {kSaveRegister, 1},
};
}  // namespace

std::vector<std::uint8_t> DefaultCalibration() {
    std::vector<std::uint8_t> image(kCalibrationSize, 0);
    // The title area is padded with spaces first, so a title shorter than 32 bytes ends in spaces
    // rather than zeros.
    std::fill_n(image.begin(), kTitleLength, static_cast<std::uint8_t>(' '));
    std::copy(kTitle.begin(), kTitle.end(), image.begin());
    std::fill_n(image.begin() + kPasswordOffset, kPasswordLength, static_cast<std::uint8_t>(0xFF));
    std::copy(kSoftwareId.begin(), kSoftwareId.end(), image.begin() + kSoftwareIdOffset);
    return image;
}

std::optional<std::vector<std::uint8_t>> LoadCalibrationFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> image(kCalibrationSize, 0);
    file.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Only a hard read error fails. A short file sets eof and failbit but not badbit, so it is
    // accepted with the rest left zero.
    if (file.bad()) return std::nullopt;
    return image;
}

void BuildEcuImage(const SBoxConfig& config, CEcuMemory& memory) {
    // A recognisable but arbitrary firmware (a pseudo-random 4 KiB block, repeated: a box is made per
    // test and per fuzz input, so this stays cheap); the rest of the flash is erased.
    const std::unique_ptr<std::uint8_t[]> flash(new std::uint8_t[kFlashSize]);
    std::uint8_t* bytes = flash.get();
    std::memset(bytes, 0xFF, kFlashSize);
    std::uint32_t pattern = 0x12345678u;
    for (std::uint32_t i = 0; i < kFirmwareBlock; ++i) {
        // A fixed seed makes every box's firmware identical; only the top byte of each step is
        // kept.
        pattern = pattern * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(pattern >> 24);
    }
    // Copies the first block over the rest of the firmware region; the remainder of the buffer
    // keeps its 0xFF fill.
    for (std::uint32_t at = kFirmwareBlock; at < kFirmwareSize; at += kFirmwareBlock) {
        std::memcpy(bytes + at, bytes, kFirmwareBlock);
    }
    memory.Poke(kFlashStart, bytes, kFlashSize);

    for (std::uint32_t i = 0; i < kStaticTableEntries; ++i) {
        // Each entry is 6 bytes: a big-endian address, then the size byte, then a zero byte.
        // Example: entry 2 starts at kStaticTableOffset + 12.
        const std::uint32_t entry = kStaticTableOffset + 6 * i;
        memory.PokeDWord(entry, kStaticTable[i].address);
        memory.PokeByte(entry + 4, kStaticTable[i].size);
        memory.PokeByte(entry + 5, 0);
    }

    std::vector<std::uint8_t> calibration;
    if (!config.calibrationPath.empty()) {
        if (auto loaded = LoadCalibrationFile(config.calibrationPath)) calibration = std::move(*loaded);
    }
    // An empty path, an unreadable file or a failed read all fall back to the default image.
    if (calibration.empty()) calibration = DefaultCalibration();
    memory.Poke(config.baseAddress, calibration.data(), kCalibrationSize);
    memory.Poke(kFlashCalibrationCopy, calibration.data(), kCalibrationSize);
}

}  // namespace ecusim
