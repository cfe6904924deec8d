// Hostile recordings: the input is a header file and a data file (the first three bytes give the header's
// length). Everything the reader offers is exercised, and, when the fourth byte asks, the lap edits on a
// writable copy.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "recording/DataFile.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "recfuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void Write(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Exercise(recording::CDataFile& file) {
    if (!file.LoadChannelTable() || !file.LoadLapTable()) return;
    (void)file.GetFastestLap();
    (void)file.FindSpeedChannel({"SPD", "{END}"});
    (void)file.GetChannelIndexByLongName("gps latitude 1");
    (void)file.GetChannelIndexById("latlo");
    (void)file.CheckLapData();
    for (const recording::SLapRecord& lap : file.Laps()) {
        if (lap.ticks > 20000 || lap.blocks > 200) continue;  // long laps are valid but slow to fuzz
        for (int c = 0; c < file.ChannelCount(); ++c) (void)file.LoadLapChannelByIndex(lap.LapId(), c);
        (void)file.LoadLapChannelByName(lap.LapId(), "GPS Latitude");
        (void)file.LoadLapChannelByName(lap.LapId(), "GPS Longitude");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Bytes 0-2: the header file's length; bit 7 of byte 3: also edit a writable copy (slow: files are
    // synced).
    const bool edit = (data[3] & 0x80) != 0;
    const std::size_t headerSize =
        std::min<std::size_t>(size - 4, data[0] | (data[1] << 8) | (data[2] << 16));
    const std::filesystem::path base = Folder() / "r";
    Write(Folder() / "r.dtt", data + 4, headerSize);
    Write(Folder() / "r.dtd", data + 4 + headerSize, size - 4 - headerSize);
    {
        recording::CDataFile file;
        if (file.Open(base, true)) Exercise(file);
    }
    if (!edit) return 0;
    recording::CDataFile file;
    if (!file.Open(base, false) || !file.LoadChannelTable() || !file.LoadLapTable()) return 0;
    const int laps = file.LapCount();
    if (laps > 0) {
        (void)file.SplitLap(1, 150);
        (void)file.MergeLaps(1);
        (void)file.DeleteLap(file.LapCount());
        if (file.ChannelCount() > 0) {
            file.Channel(0).longName = "Changed";
            (void)file.UpdateChannelDescriptor(0);
        }
        Exercise(file);
    }
    return 0;
}
