// Track layouts: the exact bytes of a default and a built layout, the older file version read and written
// back as the newer, the Part's straight and closed laps, flips, damaged files and the cursor marker.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "../TestRecordings.h"
#include "kestomir/charts/Track.h"
#include "kestomir/charts/TrackBuild.h"
#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"

using kestomir::charts::CTrack;
using kestomir::charts::STrackSegment;

namespace {

struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& U8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
    Bytes& F64(double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        return U32(static_cast<std::uint32_t>(u)).U32(static_cast<std::uint32_t>(u >> 32));
    }
    Bytes& Text(std::string_view s) {
        U8(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// Everything of a layout up to its points.
Bytes HeadOf(std::string_view magic, std::uint32_t points, float minY, float maxY, float minX, float maxX,
             std::uint32_t closeTrack = 1) {
    Bytes x;
    x.U16(0xFFFF).U16(0).U16(6);
    for (char c : std::string_view("CTrack")) x.U8(static_cast<std::uint8_t>(c));
    for (char c : magic) x.U8(static_cast<std::uint8_t>(c));
    x.U8(0);
    x.Text("").Text("").Zeros(291).U16(0xFFFF).Text("").Text("").U32(points);
    x.F32(minY).F32(maxY).F32(minX).F32(maxX);
    x.F64(0).F64(1).F64(0).F64(1).F64(0).U32(0).U32(0).U32(closeTrack).F64(1e-8).F64(-1e-8);
    return x;
}

std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() /
               ("tracktest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(Track, DefaultLayoutBytes) {
    Bytes want = HeadOf("@@ZARN-V23TRKFILE@@", 0, 0, 0, 0, 0);
    want.U16(0).F64(0.3).U32(20);  // empty segment list, threshold, smoothing step
    EXPECT_EQ(CTrack().Bytes(), want.b);
}

TEST(Track, BuiltLayoutBytes) {
    CTrack t;
    t.closeTrack = 0;
    const std::vector<float> g(4, 0.0f), v(4, 720.0f);  // 7.2 per step straight ahead
    ASSERT_TRUE(t.Rebuild(g, v));
    const auto bytes = t.Bytes();
    Bytes want = HeadOf("@@ZARN-V23TRKFILE@@", 4, t.minY, t.maxY, 0, 0, 0);
    EXPECT_FLOAT_EQ(t.minY, 7.2f);
    EXPECT_FLOAT_EQ(t.maxY, 28.8f);
    // x has no extent: the middle. Speed 720 x 0.2777777777777 x 0.01 is just under 2: 1 per tick, and the
    // distance sums the same just-under-2 steps.
    want.F32(500).F32(0).U16(0).U16(0).U32(0);
    want.F32(500).F32(t.points[1].y).U16(1).U16(1).U32(1);
    want.F32(500).F32(t.points[2].y).U16(1).U16(3).U32(2);
    want.F32(500).F32(1000).U16(1).U16(5).U32(3);
    want.U16(0).F64(0.3).U32(20);
    ASSERT_EQ(bytes.size(), want.b.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], want.b[i]) << "byte " << i;
    EXPECT_NEAR(t.points[1].y, 333.333f, 1e-3);
    EXPECT_NEAR(t.points[2].y, 666.667f, 1e-3);
}

TEST(Track, OlderVersionReadsWithoutSegmentsAndIsRewrittenAsTheNewer) {
    Bytes old = HeadOf("@@ZARN-V22TRKFILE@@", 1, 1, 2, 3, 4);
    old.F32(250).F32(750).U16(7).U16(40).U32(9);
    common::CArchive in(old.b);
    CTrack t;
    t.segments.push_back({"old", 1, 2, 3, 4, 5});  // a load replaces everything
    ASSERT_TRUE(t.Load(in)) << in.Error();
    EXPECT_TRUE(t.segments.empty());
    ASSERT_EQ(t.points.size(), 1u);
    EXPECT_EQ(t.points[0].distance, 40);
    EXPECT_EQ(t.maxX, 4.0f);
    Bytes want = HeadOf("@@ZARN-V23TRKFILE@@", 1, 1, 2, 3, 4);
    want.F32(250).F32(750).U16(7).U16(40).U32(9).U16(0).F64(0.3).U32(20);
    EXPECT_EQ(t.Bytes(), want.b);
}

TEST(Track, FilesRoundTripWithSegmentsAndRefuseWhatTheyCannotRead) {
    const auto dir = TempDir();
    CTrack t;
    t.trackName = "MONZA";
    t.lapId = 4;
    t.lateralG = "#ACC*2";
    t.segments = {{"Parabolica", 10, 20, 0.5f, 30, 40}, {"Ascari", 1, 2, 3.0f, 4, 5}};
    t.cornerThreshold = 0.4;
    ASSERT_TRUE(t.Rebuild(std::vector<float>(50, 0.5f), std::vector<float>(50, 100.0f)));
    ASSERT_TRUE(t.SaveFile(dir / "monza.trk"));
    std::string message;
    const auto back = CTrack::LoadFile(dir / "monza.trk", &message);
    ASSERT_TRUE(back.has_value()) << message;
    EXPECT_EQ(back->Bytes(), t.Bytes());
    EXPECT_EQ(back->segments, t.segments);

    EXPECT_FALSE(t.SaveFile(dir / "missing" / "x.trk", &message));
    EXPECT_EQ(message, "Unable to open '" + (dir / "missing" / "x.trk").string() + "', for writing!");

    auto bytes = t.Bytes();
    auto write = [&](const std::vector<std::uint8_t>& b) {
        std::ofstream(dir / "bad.trk", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return CTrack::LoadFile(dir / "bad.trk", &message);
    };
    auto wrongMagic = bytes;
    wrongMagic[12 + 8] = '4';  // V24
    EXPECT_FALSE(write(wrongMagic).has_value());
    EXPECT_EQ(message, "Track file not compatible with this version of Kestomir");
    auto wrongClass = bytes;
    wrongClass[6] = 'X';
    EXPECT_FALSE(write(wrongClass).has_value());
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{5}, std::size_t{40}, std::size_t{400}, bytes.size() - 1}) {
        EXPECT_FALSE(write({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)}).has_value())
            << cut;
    }
    // A point count far beyond the bytes is refused before anything is allocated.
    auto huge = HeadOf("@@ZARN-V23TRKFILE@@", 0x7FFFFFF0u, 0, 0, 0, 0).b;
    EXPECT_FALSE(write(huge).has_value());
    EXPECT_FALSE(CTrack::LoadFile(dir / "none.trk").has_value());
    std::filesystem::remove_all(dir);
}

// The segment list byte by byte: the first segment introduces its class (index 3, after the layout's class
// and object), the second names that class by reference. The layout's own class carries schema 0, but
// nothing fixes the segment class's schema, so a file whose segments carry another one is read all the same.
TEST(Track, SegmentListBytesAndSegmentsOfAnySchema) {
    auto segmentList = [](std::uint16_t schema) {
        Bytes x = HeadOf("@@ZARN-V23TRKFILE@@", 0, 0, 0, 0, 0);
        x.U16(2);
        x.U16(0xFFFF).U16(schema).U16(13);
        for (char c : std::string_view("CTrackSegment")) x.U8(static_cast<std::uint8_t>(c));
        x.Text("T1").U32(1).U32(2).F32(0.5f).U32(4).U32(5);
        x.U16(0x8003).Text("T2").U32(6).U32(7).F32(8.0f).U32(9).U32(10);
        x.F64(0.25).U32(15);
        return x.b;
    };
    CTrack t;
    t.segments = {{"T1", 1, 2, 0.5f, 4, 5}, {"T2", 6, 7, 8.0f, 9, 10}};
    t.cornerThreshold = 0.25;
    t.cornerSmoothing = 15;
    EXPECT_EQ(t.Bytes(), segmentList(0));
    for (const std::uint16_t schema : {0, 1, 2, 0x7FFF}) {
        const auto bytes = segmentList(schema);
        common::CArchive in(bytes);
        CTrack back;
        ASSERT_TRUE(back.Load(in)) << "schema " << schema << ": " << in.Error();
        EXPECT_EQ(back.segments, t.segments) << "schema " << schema;
        EXPECT_EQ(back.cornerThreshold, 0.25);
        EXPECT_EQ(back.cornerSmoothing, 15);
    }
}

TEST(Track, StraightAndClosedLapsFlipsAndMissingChannels) {
    const std::vector<float> g(100, 0.0f), v(100, 150.0f);
    CTrack straight;
    straight.closeTrack = 0;
    ASSERT_TRUE(straight.Rebuild(g, v));
    for (const auto& p : straight.points) EXPECT_EQ(p.x, 500.0f);  // a line in the y direction
    EXPECT_EQ(straight.points.front().y, 0.0f);
    EXPECT_EQ(straight.points.back().y, 1000.0f);
    EXPECT_EQ(straight.points[99].index, 99);

    CTrack closed;  // closing spreads the whole run back: every point at the start
    ASSERT_TRUE(closed.Rebuild(g, v));
    for (const auto& p : closed.points) {
        EXPECT_EQ(p.x, 500.0f);
        EXPECT_EQ(p.y, 500.0f);
    }

    CTrack sideways;  // heading 90 degrees: a line in x, 0, 250, 500, 750, 1000
    sideways.closeTrack = 0;
    sideways.angle = 90;
    sideways.flipHorizontal = 1;
    ASSERT_TRUE(sideways.Rebuild(std::vector<float>(5, 0.0f), std::vector<float>(5, 100.0f)));
    EXPECT_NEAR(sideways.points[1].x, 750.0f, 1e-3);  // flip maps 250 to 750
    EXPECT_NEAR(sideways.points[4].x, 0.0f, 1e-3);

    CTrack turning;  // a constant turn closes into a loop whose extent is the whole drawing
    ASSERT_TRUE(turning.Rebuild(std::vector<float>(400, 3.0f), std::vector<float>(400, 120.0f)));
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : turning.points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_NEAR(lo, 0.0f, 1e-3);
    EXPECT_NEAR(hi, 1000.0f, 1e-3);

    // A missing channel keeps the previous points; a zero speed turns nothing and divides by nothing.
    EXPECT_FALSE(turning.Rebuild({}, v));
    EXPECT_EQ(turning.points.size(), 400u);
    CTrack standing;
    ASSERT_TRUE(standing.Rebuild(std::vector<float>(10, 1.0f), std::vector<float>(10, 0.0f)));
    for (const auto& p : standing.points) EXPECT_EQ(p.x, 500.0f);
}

// Sets the local time zone for one test and puts the previous one back.
class CTimeZone {
  public:
    explicit CTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::optional<std::string> old_;
};

TEST(Track, InformationAndCursorMarker) {
    const CTimeZone utc("UTC");
    CTrack t;
    EXPECT_EQ(t.InformationText(), "(Undefined)");
    EXPECT_EQ(t.PointPosition(10, 0, 0, 108, 108), (std::pair<int, int>{65535, 65535}));
    recording::SHeaderInfo info;
    info.trackName = "mnz";
    info.driver = "Rossi";
    info.dateTime = 1700000000;  // 14 Nov 2023 22:13:20
    t.header = recording::EncodeFileHeader(info);
    t.lapId = 3;
    EXPECT_EQ(t.InformationText(), "MNZ\nROSSI\n14 Nov 23\n22:13\nLap:3");

    for (int i = 0; i < 4; ++i)
        t.points.push_back(
            {static_cast<float>(i * 250), 1000.0f - i * 250, 0, static_cast<std::int16_t>(i * 10), i});
    EXPECT_EQ(t.PointAtDistance(20), 2u);
    EXPECT_EQ(t.PointAtDistance(0), 1u);  // the search's last midpoint
    EXPECT_EQ(t.PointAtDistance(65535), 3u);
    EXPECT_EQ(t.PointPosition(20, 0, 0, 108, 108), (std::pair<int, int>{54, 54}));
    t.points.resize(1);
    EXPECT_EQ(t.PointAtDistance(20), 0u);  // no step made
}

// The recording's date and time are seconds since 1970 shown in local time, as every other place shows them:
// three hours east of UTC the evening of the 14th is already the 15th.
TEST(Track, InformationShowsTheRecordingsDateInLocalTime) {
    const CTimeZone east("XYZ-3");
    CTrack t;
    recording::SHeaderInfo info;
    info.trackName = "mnz";
    info.driver = "Rossi";
    info.dateTime = 1700000000;  // 14 Nov 2023 22:13:20 UTC
    t.header = recording::EncodeFileHeader(info);
    t.lapId = 3;
    EXPECT_EQ(t.InformationText(), "MNZ\nROSSI\n15 Nov 23\n01:13\nLap:3");
}

// A recording whose speed channel carries one of the configured speed-channel aliases has a speed channel:
// a layout is built from it as the distance is, and without the alias the build says there is none.
TEST(TrackBuild, TheSpeedChannelIsFoundByTheConfiguredAliases) {
    kestomir::testing::CTempFolder folder;
    const auto base = folder / "alias";
    ASSERT_TRUE(kestomir::testing::WriteRecording(base));  // speed logged as "SPD", no "SPEED"
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(base, true) && file.LoadChannelTable() && file.LoadLapTable());
    kestomir::model::CLapChannelLoader loader;

    CTrack without;
    const auto refused = kestomir::charts::RebuildTrackFromLap(without, file, 2, "RPM", loader, nullptr);
    EXPECT_EQ(refused.result, kestomir::charts::ETrackBuild::NoSpeed);
    EXPECT_EQ(refused.error, "Unable to find Speed channel");
    EXPECT_TRUE(without.points.empty());

    CTrack with;
    const std::vector<std::string> aliases = {"VSPEED", "SPD"};
    const auto built = kestomir::charts::RebuildTrackFromLap(with, file, 2, "RPM", loader, nullptr, aliases);
    ASSERT_TRUE(built.Built()) << built.error;
    EXPECT_EQ(with.points.size(), 5800u);
    EXPECT_EQ(with.speed, "Vehicle speed");
    EXPECT_EQ(with.lapId, 2);
}
