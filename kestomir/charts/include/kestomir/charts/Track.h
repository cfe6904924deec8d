#pragma once
// A track layout: the circuit reconstructed from one lap by dead reckoning (speed gives the distance per
// tick, lateral acceleration the change of heading), its track file (.trk) through the object archive,
// and the lookups the track window needs. Headless.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/Archive.h"
#include "recording/Format.h"

namespace kestomir::charts {

struct STrackPoint {
    float x = 0, y = 0;         // scaled to 0 .. 1000
    std::int16_t speed = 0;     // calibrated speed in metres per tick, whole part
    std::int16_t distance = 0;  // whole metres from the lap start (read as unsigned)
    std::int32_t index = 0;     // tick in the lap
    bool operator==(const STrackPoint&) const = default;
};

// Named parts of a layout, such as corners; read, kept, written and drawn as found in a file.
struct STrackSegment {
    std::string name;
    std::uint32_t first = 0, second = 0;
    float third = 0;
    std::uint32_t fourth = 0, fifth = 0;
    bool operator==(const STrackSegment&) const = default;
};

class CTrack {
  public:
    static constexpr char kMagicV22[20] = "@@ZARN-V22TRKFILE@@";
    static constexpr char kMagicV23[20] = "@@ZARN-V23TRKFILE@@";
    static constexpr std::uint32_t kMaxPoints = 10'000'000;
    static constexpr std::uint32_t kMaxSegments = 100'000;

    // The fields in file order.
    std::string trackName;  // the source lap's Place, upper case
    std::string source;     // base path of the recording
    recording::FileHeaderBytes header{};
    std::int16_t lapId = -1;  // -1: none
    std::string lateralG;     // channel name or "#" + expression
    std::string speed;
    float minY = 0, maxY = 0, minX = 0, maxX = 0;
    double lateralGOffset = 0, lateralGGain = 1;
    double speedOffset = 0, speedGain = 1;
    double angle = 0;  // initial heading, degrees
    std::int32_t flipVertical = 0;
    std::int32_t flipHorizontal = 0;
    std::int32_t closeTrack = 1;
    double kept1 = 1e-8, kept2 = -1e-8;
    std::vector<STrackPoint> points;
    std::vector<STrackSegment> segments;  // second version only
    double cornerThreshold = 0.3;
    std::int32_t cornerSmoothing = 20;

    // Rebuilds the points from a lap's lateral G and speed values (100 per second, uncalibrated). Either
    // empty keeps the previous points and gives false.
    bool Rebuild(std::span<const float> lateralG, std::span<const float> speed);

    // Reads or writes the object archive. Reading fails (archive not Ok) on a wrong class or a damaged
    // file; an unknown magic fails with IncompatibleText().
    void Store(common::CArchive& ar) const;
    bool Load(common::CArchive& ar);
    std::vector<std::uint8_t> Bytes() const;
    static std::string IncompatibleText() {
        return "Track file not compatible with this version of Kestomir";
    }

    // Files: Load gives nothing on any failure (the message says why); Save goes through the atomic writer
    // and on failure gives "Unable to open '%s', for writing!".
    static std::optional<CTrack> LoadFile(const std::filesystem::path& path, std::string* message = nullptr);
    bool SaveFile(const std::filesystem::path& path, std::string* message = nullptr) const;

    // The Build Track dialog's information, or "(Undefined)" without a source lap.
    std::string InformationText() const;
    // The point of the chart cursor's distance, by the window's binary search (point 0 when no step).
    std::size_t PointAtDistance(std::uint32_t distance) const;
    // Where a point lands in a rectangle; (65535, 65535) without points.
    std::pair<int, int> PointPosition(std::uint32_t distance, int left, int top, int right, int bottom) const;
};

}  // namespace kestomir::charts
