#pragma once
// Desktop files (".dsk"): the open chart documents of each kind with their frames (in layout form), title,
// window rectangles and parallel mode, then what each kind keeps of its own. Written by Save; the reader
// exists so a desktop can be restored and so what is written is checked.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kestomir/model/ChartKind.h"

namespace common {
class CArchive;
}

namespace kestomir::model {

inline constexpr const char* kDesktopFilter = "Desktop file (*.dsk)|*.dsk||";
inline constexpr const char* kDesktopExtension = "dsk";

// One frame of a chart, in the order a layout stores its fields.
struct SFrameRecord {
    std::string key;
    std::int32_t index = 0;
    std::uint8_t visible = 1;
    std::int32_t channelCount = 0;
    double topValue = 0, bottomValue = 0;
    std::uint8_t flag = 0;
    std::string group;
    double topPercent = 0, bottomPercent = 100;
    std::array<std::int32_t, 4> rect{};
};

struct SWindowRect {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// A lap a document has loaded: its recording, lap id and the names its channels were loaded with.
struct SLoadedLap {
    std::string basePath;
    std::int32_t lapId = 0;
    std::vector<std::string> channels;
};

// One condition test of a histogram: whether it is on and the value it compares with.
struct SDesktopHistogramTest {
    bool on = false;
    float value = 0.0f;
    bool operator==(const SDesktopHistogramTest&) const = default;
};

// A histogram document's configuration, in the order it is written. A plain copy of the histogram module's
// own configuration: that module builds on this one, so it fills the record (see DesktopRecord).
struct SDesktopHistogram {
    double bottom = 0.0;
    double top = 100.0;
    std::uint16_t bars = 10;
    bool conditioned = false;
    std::string conditionChannel;
    bool differential = false;
    SDesktopHistogramTest greater, less, equal, notEqual;
    bool operator==(const SDesktopHistogram&) const = default;
};

struct SDesktopDocument {
    EChartKind kind = EChartKind::TimeHistory;
    std::int32_t layoutMode = 0;
    std::vector<SFrameRecord> frames;
    std::string title;
    std::vector<SWindowRect> windows;
    bool parallel = false;
    // History documents: the active lap id and the first and last tick on display.
    std::array<std::int32_t, 3> history{};
    // Histogram documents: their configuration, written ahead of the laps.
    SDesktopHistogram histogram;
    // Histogram and XY documents.
    std::vector<SLoadedLap> laps;
};

class CDesktopFile {
  public:
    static std::vector<std::uint8_t> Encode(const std::vector<SDesktopDocument>& documents);
    static bool Decode(std::span<const std::uint8_t> bytes, std::vector<SDesktopDocument>& documents,
                       std::string* error);
    static bool Save(const std::filesystem::path& path, const std::vector<SDesktopDocument>& documents,
                     std::string* error);
    static bool Load(const std::filesystem::path& path, std::vector<SDesktopDocument>& documents,
                     std::string* error);

    // The frame list as a layout file stores it; shared with layout files.
    static void WriteFrames(common::CArchive& out, std::int32_t mode,
                            const std::vector<SFrameRecord>& frames);
    static bool ReadFrames(common::CArchive& in, std::int32_t& mode, std::vector<SFrameRecord>& frames);

    // A histogram configuration as a desktop file stores it; flags are one byte, 1 when on (any
    // other byte fails the read).
    static void WriteHistogram(common::CArchive& out, const SDesktopHistogram& histogram);
    static bool ReadHistogram(common::CArchive& in, SDesktopHistogram& histogram);
};

}  // namespace kestomir::model
