// kestomir-cli track build / show: the built program on a generated recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../CliRunner.h"
#include "../TempFolder.h"
#include "kestomir/charts/Track.h"

namespace {

using kestomir::testing::SRun;

// Gives each test its own temporary folder, which every run uses as the program's working
// directory.
class TrackCli : public ::testing::Test {
  protected:
    SRun Run(const std::vector<std::string>& args) {
        // KESTOMIR_CLI gives the program's path, and the run's status, stdout and stderr come back
        // in SRun.
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path());
    }
    kestomir::testing::CTempFolder folder;
};

}  // namespace

TEST_F(TrackCli, BuildsALapsTrackAndShowsIt) {
    const std::string rec = (folder / "rec.dtt").string();
    // Writes a generated two-lap recording. Every later step depends on it, so a failed generate
    // stops the test.
    ASSERT_EQ(Run({"generate", rec, "--laps", "2"}).status, 0);
    const std::string out = (folder / "lap2.trk").string();
    const SRun built = Run({"track", "build", rec, "--lap", "2", "--out", out});
    ASSERT_EQ(built.status, 0) << built.err;

    std::string message;
    const auto track = kestomir::charts::CTrack::LoadFile(out, &message);
    ASSERT_TRUE(track.has_value()) << message;
    // build prints exactly one line, the point count, and that count must match the file it wrote.
    EXPECT_EQ(built.out, "points\t" + std::to_string(track->points.size()) + "\n");
    EXPECT_GT(track->points.size(), 1000u);
    EXPECT_EQ(track->lapId, 2);
    EXPECT_EQ(track->lateralG, "Lateral G");
    EXPECT_EQ(track->speed, "Speed");
    EXPECT_FALSE(track->trackName.empty());
    float loX = 1e9f, hiX = -1e9f, loY = 1e9f, hiY = -1e9f;
    for (const auto& p : track->points) {
        loX = std::min(loX, p.x), hiX = std::max(hiX, p.x), loY = std::min(loY, p.y),
        hiY = std::max(hiY, p.y);
    }
    // Whatever the lap's shape, its points are scaled to fill 0 to 1000 on both axes, to within
    // 0.01.
    EXPECT_NEAR(loX, 0.0f, 1e-2);
    EXPECT_NEAR(hiX, 1000.0f, 1e-2);
    EXPECT_NEAR(loY, 0.0f, 1e-2);
    EXPECT_NEAR(hiY, 1000.0f, 1e-2);
    // Closed: the lap ends where it started.
    EXPECT_NEAR(track->points.back().x, track->points.front().x, 5.0f);
    EXPECT_NEAR(track->points.back().y, track->points.front().y, 5.0f);

    const SRun shown = Run({"track", "show", out});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // show prints the lap, lateral G and speed lines in this order, followed by the count and the
    // points from index 0.
    EXPECT_NE(shown.out.find("lap\t2\nlateralg\tLateral G\nspeed\tSpeed\n"), std::string::npos);
    EXPECT_NE(shown.out.find("points\t" + std::to_string(track->points.size()) + "\npoint\t0\t"),
              std::string::npos);
    // The same lateral G named by its ID builds the same layout.
    const std::string again = (folder / "again.trk").string();
    // latg is the ID of the channel whose long name is Lateral G, so the points must match
    // exactly.
    ASSERT_EQ(Run({"track", "build", rec, "--lap", "2", "--out", again, "--lateral-g", "latg"}).status, 0);
    EXPECT_EQ(kestomir::charts::CTrack::LoadFile(again)->points, track->points);
    // As the Build Track dialog keeps it: a long name with a blank after the formula mark is that channel.
    ASSERT_EQ(Run({"track", "build", rec, "--lap", "2", "--out", again, "--lateral-g", "#Lateral G"}).status,
              0);
    const auto marked = kestomir::charts::CTrack::LoadFile(again);
    ASSERT_TRUE(marked.has_value());
    EXPECT_EQ(marked->points, track->points);
    // The formula text is stored as given, mark included, and is not resolved to the channel's
    // name.
    EXPECT_EQ(marked->lateralG, "#Lateral G");
}

// Usage errors end with status 2 and failures while running end with 1. Each message is matched as
// a substring of stderr.
TEST_F(TrackCli, RefusesWhatItCannotDo) {
    const std::string rec = (folder / "rec.dtt").string();
    ASSERT_EQ(Run({"generate", rec, "--laps", "1"}).status, 0);
    const std::string out = (folder / "t.trk").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"track"}, 2, "track needs build or show"},
             {{"track", "draw"}, 2, "unknown track command draw"},
             {{"track", "build", rec, "--lap", "1"},
              2,
              "track build needs RECORDING, --lap ID and --out FILE"},
             {{"track", "build", rec, "--lap", "0", "--out", out}, 2, "--lap needs a lap id"},
             {{"track", "build", rec, "--lap", "1", "--out", out, "--lateral-g", "#NOSUCH*2"},
              1,
              "Unable to load channel 'NOSUCH' from this file."},
             {{"track", "build", rec, "--lap", "9", "--out", out}, 1, "There is no lap 9"},
             {{"track", "build", rec, "--lap", "1", "--out", out, "--lateral-g", "nosuch"},
              1,
              "There is no lateral G channel \"nosuch\""},
             {{"track", "build", rec, "--lap", "1", "--out", (folder / "no" / "t.trk").string()},
              1,
              "Unable to open '" + (folder / "no" / "t.trk").string() + "', for writing!"},
             {{"track", "show", (folder / "none.trk").string()}, 1, "Cannot read the track file"},
             {{"track", "show"}, 2, "track show takes one FILE"},
         }) {
        const SRun r = Run(c.args);
        // On failure, the last argument of the case labels it in the output.
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // Three 16-bit words and the six letters of CTrack fill bytes 0 to 11. Byte 20 is therefore
    // the ninth character of the magic, the version's first digit.
    auto bytes = kestomir::charts::CTrack().Bytes();
    bytes[20] = '9';  // "V93": no version this program reads
    std::ofstream(folder / "odd.trk", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const SRun odd = Run({"track", "show", (folder / "odd.trk").string()});
    EXPECT_EQ(odd.status, 1);
    EXPECT_NE(odd.err.find("Track file not compatible with this version of Kestomir"), std::string::npos)
        << odd.err;
}
