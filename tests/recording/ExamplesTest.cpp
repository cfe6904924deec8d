// The example recordings shipped with the suite read back as the generator made them.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

// One shipped recording: its base name under the examples' recordings folder, plus the layout
// version code, lap count and seed the generator was given.
struct SExample {
    const char* name;
    int version, laps;
    std::uint32_t seed;
};

class Examples : public ::testing::TestWithParam<SExample> {};

TEST_P(Examples, MatchTheGenerator) {
    const SExample& e = GetParam();
    // SUITE_EXAMPLES_DIR comes from the build. Open takes the base path; the .dtt and .dtd
    // extensions are appended further down for the byte comparison.
    const std::filesystem::path shipped = std::filesystem::path(SUITE_EXAMPLES_DIR) / "recordings" / e.name;
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(shipped, true)) << file.LastError();
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_EQ(file.Layout().versionCode, e.version);
    EXPECT_EQ(file.LapCount(), e.laps);
    EXPECT_EQ(file.ChannelCount(), 20);
    // Lap 2 exists in both examples, which have 5 and 6 laps.
    const auto lat = file.LoadLapChannelByName(2, "GPS Latitude");
    ASSERT_TRUE(lat);
    EXPECT_NEAR(lat->minimum, 52.07, 0.02);

    // Made again from the same options, the bytes are the same.
    testfiles::CTempFolder folder;
    recording::SGeneratorOptions options;
    options.laps = e.laps;
    options.versionCode = e.version;
    options.seed = e.seed;
    ASSERT_TRUE(recording::CRecordingGenerator(options).Generate(folder / "again", nullptr));
    std::filesystem::path dtt = shipped, dtd = shipped;
    dtt += ".dtt";
    dtd += ".dtd";
    // Byte-for-byte equality of both files means the generator still produces exactly what was
    // shipped.
    EXPECT_EQ(testfiles::ReadFile(folder / "again.dtt"), testfiles::ReadFile(dtt));
    EXPECT_EQ(testfiles::ReadFile(folder / "again.dtd"), testfiles::ReadFile(dtd));
}

INSTANTIATE_TEST_SUITE_P(Shipped, Examples,
                         ::testing::Values(SExample{"northfield_layout0", 0, 5, 2},
                                           SExample{"northfield_layout1", 1, 6, 1}),
                         [](const ::testing::TestParamInfo<SExample>& info) {
                             // Each instance is named after its example, e.g.
                             // Shipped/Examples.MatchTheGenerator/northfield_layout0.
                             return std::string(info.param.name);
                         });

}  // namespace
