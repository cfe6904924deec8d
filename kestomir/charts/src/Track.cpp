/*
 * Builds, stores and loads a track map reconstructed from a lap's lateral G and speed channels.
 * Rebuild integrates the calibrated samples into a path, scales it into a 0 .. 1000 square and
 * replaces the points. Store and Load write and read the same field order through a CArchive; Load
 * accepts two magic layouts, and only the newer one carries segments and corner settings. LoadFile
 * and SaveFile wrap these with whole-file reads and atomic writes, and the remaining methods turn
 * the stored header and points into display text and screen positions.
 */
#include "kestomir/charts/Track.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/SafeFile.h"

namespace kestomir::charts {

namespace {

constexpr double kPi = 3.1415926535;
// Km/h to m/s (0.2777...) scaled by 0.01 for one tick, so 100 km/h gives about 0.278 m per tick.
constexpr double kKmhToMetresPerTick = 0.2777777777777 * 0.01;
// Track files larger than 256 MiB are refused before any parsing.
constexpr std::uint64_t kMaxTrackFileBytes = 256ull << 20;

std::int16_t ClampToInt16(double v) {
    // NaN and infinities become 0; other values are truncated toward zero and clamped to the int16
    // range, so 40000.7 gives 32767.
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

// Whole metres in the 16 bits the point keeps; the charts read them unsigned.
std::int16_t Metres(double v) {
    if (!std::isfinite(v)) return 0;
    // Clamped to 0 .. 65535 and then reinterpreted, so 70000 stores 65535, which reads back as -1
    // when taken as signed; negatives store 0.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(std::clamp(std::trunc(v), 0.0, 65535.0)));
}

// An axis of zero extent (a straight track, a closed one collapsed to its start) cannot be stretched to
// 0 .. 1000: its points go to the middle instead of dividing by zero.
float Scale(double v, double minimum, double maximum) {
    const double extent = maximum - minimum;
    if (!(extent > 0.0) || !std::isfinite(extent)) return 500.0f;
    return static_cast<float>((v - minimum) * 1000.0 / extent);
}

}  // namespace

// Returns false before touching the points when either span is empty; otherwise only the first n
// samples, n being the length of the shorter span, are used.
bool CTrack::Rebuild(std::span<const float> lateralGValues, std::span<const float> speedValues) {
    const std::size_t n = std::min(lateralGValues.size(), speedValues.size());
    if (n == 0) return false;
    std::vector<double> a(n), w(n);
    // Gain and offset calibrate each raw sample: a holds lateral G and w holds speed.
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = lateralGValues[i] * lateralGGain + lateralGOffset;
        w[i] = speedValues[i] * speedGain + speedOffset;
    }
    std::vector<double> xs(n), ys(n);
    auto walk = [&](double dx, double dy) {
        // The heading starts at the configured angle, given in degrees and converted to radians,
        // with the path starting at the origin.
        double theta = angle * kPi / 180.0, x = 0.0, y = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Each step moves by the previous sample's speed times the 0.01 tick; the first step
            // reuses sample 0.
            const double step = (i == 0 ? w[0] : w[i - 1]) * 0.01;
            // The heading changes by lateral G over speed; a sample at standstill turns nothing
            // instead of dividing by zero.
            const double turn = w[i] != 0.0 ? a[i] * 0.1 / w[i] : 0.0;
            theta += turn;
            // A turn of a right angle in one tick would divide by zero: take the step as it is.
            const double c = std::cos(turn);
            const double length = std::abs(c) > 1e-12 ? step / c : step;
            // dx and dy are subtracted on every tick. The first walk passes zeros, and the second
            // passes the first walk's end point divided by n, which removes n equal shares so that
            // the last point lands back on the origin.
            x += std::sin(theta) * length - dx;
            y += std::cos(theta) * length - dy;
            xs[i] = x;
            ys[i] = y;
        }
    };
    walk(0.0, 0.0);
    if (closeTrack) walk(xs[n - 1] / static_cast<double>(n), ys[n - 1] / static_cast<double>(n));

    double minimumX = 30000, maximumX = -30000, minimumY = 30000, maximumY = -30000;
    std::vector<STrackPoint> built(n);
    double distance = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Distance sums the raw speed samples from the second one on, so point 0 sits at 0 m,
        // while the stored speed uses the calibrated value.
        if (i > 0) distance += speedValues[i] * kKmhToMetresPerTick;
        built[i].speed = i == 0 ? 0 : ClampToInt16(w[i] * kKmhToMetresPerTick);
        built[i].distance = i == 0 ? 0 : Metres(distance);
        built[i].index = static_cast<std::int32_t>(i);
        minimumX = std::min(minimumX, xs[i]);
        maximumX = std::max(maximumX, xs[i]);
        minimumY = std::min(minimumY, ys[i]);
        maximumY = std::max(maximumY, ys[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Each axis is stretched to 0 .. 1000 on its own, so the shape keeps no common aspect
        // ratio; the flips mirror within that square.
        float x = Scale(xs[i], minimumX, maximumX), y = Scale(ys[i], minimumY, maximumY);
        if (flipVertical) y = 1000.0f - y;
        if (flipHorizontal) x = 1000.0f - x;
        built[i].x = x;
        built[i].y = y;
    }
    // The unscaled bounds are kept alongside the scaled points.
    minX = static_cast<float>(minimumX);
    maxX = static_cast<float>(maximumX);
    minY = static_cast<float>(minimumY);
    maxY = static_cast<float>(maximumY);
    // The points are replaced only after every step has run.
    points = std::move(built);
    return true;
}

void CTrack::Store(common::CArchive& ar) const {
    // The field order here must match Load exactly. The newer magic is always written, so saved
    // files always carry segments and corner settings.
    if (!ar.WriteObjectStart(this, "CTrack", 0)) return;
    ar.WriteBytes({reinterpret_cast<const std::uint8_t*>(kMagicV23), sizeof kMagicV23});
    ar.WriteString(trackName);
    ar.WriteString(source);
    ar.WriteBytes(header);
    ar.WriteI16(lapId);
    ar.WriteString(lateralG);
    ar.WriteString(speed);
    ar.WriteI32(static_cast<std::int32_t>(points.size()));
    for (float v : {minY, maxY, minX, maxX}) ar.WriteFloat(v);
    for (double v : {lateralGOffset, lateralGGain, speedOffset, speedGain, angle}) ar.WriteDouble(v);
    // Booleans are written as 32-bit integers.
    ar.WriteI32(flipVertical);
    ar.WriteI32(flipHorizontal);
    ar.WriteI32(closeTrack);
    ar.WriteDouble(kept1);
    ar.WriteDouble(kept2);
    for (const auto& p : points) {
        ar.WriteFloat(p.x);
        ar.WriteFloat(p.y);
        ar.WriteI16(p.speed);
        ar.WriteI16(p.distance);
        ar.WriteI32(p.index);
    }
    ar.WriteCount(static_cast<std::uint32_t>(segments.size()));
    for (const auto& s : segments) {
        // Each segment is its own object; they are distinct, so every one after the first names its class.
        if (!ar.WriteObjectStart(&s, "CTrackSegment", 0)) continue;
        ar.WriteString(s.name);
        ar.WriteU32(s.first);
        ar.WriteU32(s.second);
        ar.WriteFloat(s.third);
        ar.WriteU32(s.fourth);
        ar.WriteU32(s.fifth);
    }
    ar.WriteDouble(cornerThreshold);
    ar.WriteI32(cornerSmoothing);
}

std::vector<std::uint8_t> CTrack::Bytes() const {
    common::CArchive ar;
    Store(ar);
    return ar.Bytes();
}

bool CTrack::Load(common::CArchive& ar) {
    // Reads into a fresh track and assigns it only at the end, so any failure leaves this track
    // unchanged.
    if (!ar.ExpectObject("CTrack", 0)) return false;
    const auto magic = ar.ReadBytes(sizeof kMagicV23);
    if (!ar.Ok()) return false;
    const bool v23 = std::memcmp(magic.data(), kMagicV23, sizeof kMagicV23) == 0;
    // A file with neither magic fails with the incompatible-format text.
    if (!v23 && std::memcmp(magic.data(), kMagicV22, sizeof kMagicV22) != 0) {
        ar.Fail(IncompatibleText());
        return false;
    }
    CTrack t;
    t.trackName = ar.ReadString();
    t.source = ar.ReadString();
    // The header is read at the fixed size of the header field.
    const auto h = ar.ReadBytes(t.header.size());
    if (!ar.Ok()) return false;
    std::copy(h.begin(), h.end(), t.header.begin());
    t.lapId = ar.ReadI16();
    t.lateralG = ar.ReadString();
    t.speed = ar.ReadString();
    const std::int32_t count = ar.ReadI32();
    t.minY = ar.ReadFloat();
    t.maxY = ar.ReadFloat();
    t.minX = ar.ReadFloat();
    t.maxX = ar.ReadFloat();
    t.lateralGOffset = ar.ReadDouble();
    t.lateralGGain = ar.ReadDouble();
    t.speedOffset = ar.ReadDouble();
    t.speedGain = ar.ReadDouble();
    t.angle = ar.ReadDouble();
    t.flipVertical = ar.ReadI32();
    t.flipHorizontal = ar.ReadI32();
    t.closeTrack = ar.ReadI32();
    t.kept1 = ar.ReadDouble();
    t.kept2 = ar.ReadDouble();
    if (!ar.Ok()) return false;
    // The count is checked against the bytes left before anything is allocated.
    if (count < 0 || static_cast<std::uint32_t>(count) > kMaxPoints ||
        static_cast<std::size_t>(count) * 16 > ar.Remaining()) {
        // Each point takes 16 bytes on disk (two floats, two int16 and one int32), so a count that
        // needs more bytes than remain is rejected before the resize.
        ar.Fail("The track file holds " + std::to_string(count) + " points, more than it has bytes for");
        return false;
    }
    t.points.resize(static_cast<std::size_t>(count));
    for (auto& p : t.points) {
        p.x = ar.ReadFloat();
        p.y = ar.ReadFloat();
        p.speed = ar.ReadI16();
        p.distance = ar.ReadI16();
        p.index = ar.ReadI32();
    }
    // Only the newer layout goes on to segments and corner settings; an older file keeps their
    // default values.
    if (v23) {
        const std::uint32_t segmentCount = ar.ReadCount(2, kMaxSegments);
        // Reading stops at the first archive error or at a segment object that does not match.
        for (std::uint32_t i = 0; i < segmentCount && ar.Ok(); ++i) {
            // Only the layout's own class has a fixed schema; a segment's fields are the same whatever
            // number its writer gave the class.
            if (!ar.ExpectObject("CTrackSegment", UINT16_MAX)) break;
            STrackSegment s;
            s.name = ar.ReadString();
            s.first = ar.ReadU32();
            s.second = ar.ReadU32();
            s.third = ar.ReadFloat();
            s.fourth = ar.ReadU32();
            s.fifth = ar.ReadU32();
            t.segments.push_back(std::move(s));
        }
        t.cornerThreshold = ar.ReadDouble();
        t.cornerSmoothing = ar.ReadI32();
    }
    if (!ar.Ok()) return false;
    *this = std::move(t);
    return true;
}

std::optional<CTrack> CTrack::LoadFile(const std::filesystem::path& path, std::string* message) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The whole file is read under the 256 MiB cap; either a read error or an archive error
    // becomes the message.
    if (!common::ReadWholeFile(path, bytes, kMaxTrackFileBytes, &error)) {
        if (message) *message = error;
        return std::nullopt;
    }
    common::CArchive ar(bytes);
    CTrack track;
    if (!track.Load(ar)) {
        if (message) *message = ar.Error();
        return std::nullopt;
    }
    return track;
}

bool CTrack::SaveFile(const std::filesystem::path& path, std::string* message) const {
    const auto bytes = Bytes();
    // On failure the message names the path; a very long path is cut to fit the 4200-byte buffer.
    if (common::WriteFileAtomically(path, bytes)) return true;
    if (message) {
        char text[4200];
        std::snprintf(text, sizeof text, "Unable to open '%s', for writing!", path.string().c_str());
        *message = text;
    }
    return false;
}

std::string CTrack::InformationText() const {
    // A lap id of -1 marks a track with no lap behind it.
    if (lapId == -1) return "(Undefined)";
    const recording::SHeaderInfo info = recording::DecodeFileHeader(header);
    std::string shortName = info.trackName, driver = info.driver;
    // The track name and driver are upper-cased byte by byte.
    for (auto* s : {&shortName, &driver})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::toupper(c); });
    // Seconds since 1970 shown in local time, as the File Manager and every printout show the same date.
    const std::time_t when = info.dateTime;
    std::tm tm{};
    localtime_r(&when, &tm);
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[600];
    // Five lines: track, driver, date with the year as its last two digits, time and lap. The
    // month index is clamped so that it stays inside the table.
    std::snprintf(text, sizeof text, "%s\n%s\n%02d %s %02d\n%02d:%02d\nLap:%d", shortName.c_str(),
                  driver.c_str(), tm.tm_mday, kMonths[std::clamp(tm.tm_mon, 0, 11)], tm.tm_year % 100,
                  tm.tm_hour, tm.tm_min, static_cast<int>(lapId));
    return text;
}

std::size_t CTrack::PointAtDistance(std::uint32_t distance) const {
    // Binary search on the distances read as unsigned 16-bit, relying on them rising with the
    // index. It returns the last index probed, not the nearest one: for distances 0, 10, 20, 30,
    // asking for 25 probes 2 then 3 and returns 3, and asking for 15 probes 2 then 1 and returns
    // 1. With fewer than two points it returns 0.
    std::size_t lo = 0, hi = points.size(), mid = 0;
    while (hi - lo > 1) {
        mid = lo + (hi - lo) / 2;
        const std::uint32_t d = static_cast<std::uint16_t>(points[mid].distance);
        if (d < distance)
            lo = mid;
        else if (d > distance)
            hi = mid;
        else
            break;
    }
    return mid;
}

std::pair<int, int> CTrack::PointPosition(std::uint32_t distance, int left, int top, int right,
                                          int bottom) const {
    // An empty track gives 65535, 65535.
    if (points.empty()) return {65535, 65535};
    const STrackPoint& p = points[PointAtDistance(distance)];
    auto truncated = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : 0;
    };
    // Maps 0 .. 1000 into the rectangle inset by 4 pixels on each side: with left 0 and right
    // 1008, x 500 gives 4 + 500 * 1000 / 1000 = 504.
    return {left + 4 + truncated(p.x) * (right - left - 8) / 1000,
            top + 4 + truncated(p.y) * (bottom - top - 8) / 1000};
}

}  // namespace kestomir::charts
