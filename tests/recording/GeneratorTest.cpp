// Generated recordings are realistic: the laps of a closed circuit, plausible values, a GPS track that
// closes, and the same bytes for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestFiles.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

namespace {

using recording::CDataFile;
using recording::CRecordingGenerator;
using recording::SGeneratorOptions;

// The parameter is the layout version code, 0 or 1, used both to write and to expect when reading
// back.
class Generator : public ::testing::TestWithParam<int> {};

TEST_P(Generator, LapsOfAClosedCircuitWithPlausibleValues) {
    testfiles::CTempFolder folder;
    SGeneratorOptions options;
    options.laps = 3;
    options.versionCode = GetParam();
    options.seed = 4;
    std::string error;
    // error receives the message on failure and is streamed into the assertion output.
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "gen", &error)) << error;
    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "gen", true)) << file.LastError();
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_EQ(file.Layout().versionCode, GetParam());
    ASSERT_EQ(file.LapCount(), 3);
    EXPECT_EQ(file.ChannelCount(), 20);
    // The generator places the speed channel first, at index 0.
    EXPECT_EQ(file.FindSpeedChannel(), 0);
    for (int lapId = 1; lapId <= 3; ++lapId) {
        // Laps() is indexed from 0 while lap ids start at 1.
        const std::int32_t ticks = file.Laps()[static_cast<std::size_t>(lapId - 1)].ticks;
        // Ticks are hundredths of a second (36 s gives 3600 in HoursAndChannelCounts), so each lap
        // takes between 60 and 120 s.
        EXPECT_GT(ticks, 6000);
        EXPECT_LT(ticks, 12000);
        const auto speed = file.LoadLapChannelByName(lapId, "Speed");
        ASSERT_TRUE(speed);
        EXPECT_GT(speed->maximum, 180);
        EXPECT_LT(speed->maximum, 300);
        EXPECT_GE(speed->minimum, 0);
        // distance from the speed channel: one lap of the circuit
        double metres = 0;
        // Integrates speed: km/h ÷ 3.6 gives m/s, and ÷ 100 treats each sample as 0.01 s. For
        // example, a sample of 180 km/h adds 0.5 m.
        for (std::size_t i = 0; i < speed->Count(); ++i) metres += speed->values[i] / 3.6 / 100.0;
        // 3772 m ± 40 m, the circuit length seen through the recorded speed.
        EXPECT_NEAR(metres, 3772, 40) << lapId;

        const auto lat = file.LoadLapChannelByName(lapId, "GPS Latitude");
        const auto lon = file.LoadLapChannelByName(lapId, "GPS Longitude");
        ASSERT_TRUE(lat && lon) << file.LastError();
        EXPECT_NEAR(lat->minimum, 52.07, 0.02);
        EXPECT_NEAR(lat->maximum, 52.07, 0.02);
        // At least 0.003° of latitude, about 330 m, between the northern and southern extremes, so
        // the track is not a point.
        EXPECT_GT(lat->maximum - lat->minimum, 0.003);
        EXPECT_NEAR(lon->minimum, -1.02, 0.03);
        EXPECT_GT(lon->maximum - lon->minimum, 0.003);
        // the lap starts and ends at the start line (GPS at 10/s: within a few metres)
        const std::size_t last = lat->Count() - 1;
        EXPECT_NEAR((lat->values[last] - lat->values[0]) * 111320.0, 0, 15);
        // A degree of longitude shrinks by the cosine of the latitude, about 0.615 at 52.07°,
        // hence the extra factor.
        EXPECT_NEAR((lon->values[last] - lon->values[0]) * 111320.0 * std::cos(52.07 * M_PI / 180), 0, 15);
        const auto water = file.LoadLapChannelByName(lapId, "water temp");
        ASSERT_TRUE(water);
        // The water temperature stays between 15 and 100 °C in every lap.
        EXPECT_GT(water->minimum, 15);
        EXPECT_LT(water->maximum, 100);
        const auto rpm = file.LoadLapChannelByName(lapId, "Engine Speed");
        ASSERT_TRUE(rpm);
        EXPECT_GT(rpm->maximum, 7000);
        EXPECT_LT(rpm->maximum, 9500);
    }
}

// Runs the generator test once per layout version code, 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothLayouts, Generator, ::testing::Values(0, 1));

TEST(GeneratorOptions, SameSeedSameBytesOtherSeedOtherLaps) {
    testfiles::CTempFolder folder;
    SGeneratorOptions options;
    options.laps = 2;
    // a and b use the default seed; only c below changes it.
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "a", nullptr));
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "b", nullptr));
    options.seed = 2;
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "c", nullptr));
    EXPECT_EQ(testfiles::ReadFile(folder / "a.dtt"), testfiles::ReadFile(folder / "b.dtt"));
    EXPECT_EQ(testfiles::ReadFile(folder / "a.dtd"), testfiles::ReadFile(folder / "b.dtd"));
    // Only the data files must differ for another seed; the header files may still match.
    EXPECT_NE(testfiles::ReadFile(folder / "a.dtd"), testfiles::ReadFile(folder / "c.dtd"));
}

TEST(GeneratorOptions, HoursAndChannelCounts) {
    testfiles::CTempFolder folder;
    SGeneratorOptions options;
    options.hours = 0.01;  // 36 s: one lap, cut short
    options.channels = 100;
    std::string error;
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "h", &error)) << error;
    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "h", true));
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    ASSERT_EQ(file.LapCount(), 1);
    // 0.01 hours is 36 s, which at 100 ticks per second is 3600 ticks.
    EXPECT_EQ(file.Laps()[0].ticks, 3600);
    EXPECT_EQ(file.ChannelCount(), 100);
    // Index 20 is the first channel past the 20 generated by default.
    EXPECT_EQ(file.GetChannelLongName(20), "Wheel Speed FL");
    std::set<int> rates;
    for (int i = 0; i < file.ChannelCount(); ++i) rates.insert(file.Channel(i).rate);
    // With 100 channels, the rates cover all seven values 1 to 100.
    EXPECT_EQ(rates, (std::set<int>{1, 2, 5, 10, 20, 50, 100}));
    // Every one of the 100 channels must load for lap 1, whatever its rate.
    for (int i = 0; i < file.ChannelCount(); ++i) ASSERT_TRUE(file.LoadLapChannelByIndex(1, i)) << i;

    options.versionCode = 0;  // 100 channels do not fit the first layout
    // Layout 0 refuses 100 channels; the error must mention 71.
    EXPECT_FALSE(CRecordingGenerator(options).Generate(folder / "x", &error));
    EXPECT_NE(error.find("71"), std::string::npos);
    // A refused generation leaves no header file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.dtt"));
    // Fewer than the default 20 channels is also accepted. hours is 0 so that the lap count sets
    // the length.
    options.channels = 5;
    options.hours = 0;
    options.laps = 1;
    ASSERT_TRUE(CRecordingGenerator(options).Generate(folder / "few", &error)) << error;
    CDataFile few;
    ASSERT_TRUE(few.Open(folder / "few", true));
    ASSERT_TRUE(few.LoadChannelTable());
    EXPECT_EQ(few.ChannelCount(), 5);
}

}  // namespace
