// kestomir-cli values with math channels and distances, and track build with a formula, on small
// recordings the tests write and stores in a fresh folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../CliRunner.h"
#include "../TempFolder.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using kestomir::testing::Lines;
using kestomir::testing::Quote;
using kestomir::testing::SRun;

// %.9g gives nine significant digits, enough to tell any two floats apart, and drops trailing
// zeros, so 36.0 prints as 36, the form the program's lines are compared in.
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

class MathValues : public ::testing::Test {
  protected:
    // Settings writes its file into this folder under home, so the folder must exist before any
    // test calls it.
    void SetUp() override { std::filesystem::create_directories(home / "Morvane Ltd"); }
    // The program's settings live under XDG_CONFIG_HOME, which every run gets for itself.
    SRun Run(const std::vector<std::string>& args) {
        // Each run sees only this test's home, so settings written in one test cannot reach
        // another. The path is quoted for the command line.
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path(),
                                             "XDG_CONFIG_HOME=" + Quote(home.string()));
    }
    // One lap of 1000 ticks: the speed channel (ID speedId, long name "Speed", 100 per second) at
    // speedOf(i) km/h, and "Revs" (ID RPM, 10 per second) counting 0, 1, 2 ... per sample.
    std::string Write(const std::string& speedId, std::uint16_t (*speedOf)(std::size_t)) {
        recording::SHeaderInfo header;
        header.identification = "TEST ";
        header.place = "Oldtown";
        recording::SChannelDescriptor speed, rpm;
        speed.id = speedId;
        speed.longName = "Speed";
        speed.rate = 100;
        rpm.id = "RPM";
        rpm.longName = "Revs";
        rpm.rate = 10;
        // The writer takes the header and both channels; samples holds one vector per channel, in
        // the same order.
        recording::CRecordingWriter writer(1, header, {speed, rpm});
        std::vector<std::vector<std::uint16_t>> samples(2);
        // 1000 speed samples at 100 per second and 100 revs samples at 10 per second both fill the
        // lap's ten seconds of 1000 ticks.
        for (std::size_t i = 0; i < 1000; ++i) samples[0].push_back(speedOf(i));
        for (std::size_t i = 0; i < 100; ++i) samples[1].push_back(static_cast<std::uint16_t>(i));
        const std::vector<std::uint8_t> data = writer.EncodeLap(1000, samples);
        // Save takes the base path without an extension, and the program is given the base plus
        // .dtt.
        const std::filesystem::path base = folder / "rec";
        EXPECT_TRUE(writer.Save(base, data, nullptr));
        return base.string() + ".dtt";
    }
    // Each call replaces the whole settings file.
    void Settings(const std::string& ini) { std::ofstream(home / "Morvane Ltd" / "Kestomir.conf") << ini; }

    kestomir::testing::CTempFolder folder;
    std::filesystem::path home = folder / "home";
    std::string config = (folder / "stores").string();
};

// 36 km/h is 10 m/s, so each 0.01 s tick moves 0.1 m. StandingStart holds 0 for the first second,
// which is 100 ticks.
std::uint16_t Steady(std::size_t) { return 36; }
std::uint16_t StandingStart(std::size_t i) { return i < 100 ? 0 : 36; }

TEST_F(MathValues, StoredFunctionsAndFormulasPrintTheirValues) {
    const std::string rec = Write("SPEED", Steady);
    SRun run = Run({"math", "define", "Half", "Revs / 2", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    // A 10-per-second channel read through @Half still prints 1000 lines, one per tick at 100 per
    // second.
    run = Run({"values", rec, "--lap", "1", "--channel", "@Half", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1000u);
    // The recorded channel as the lap model loads it, at 100 values per second.
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(folder / "rec", true));
    const auto revs = file.LoadLapChannelByName(1, "Revs");
    ASSERT_NE(revs, nullptr);
    ASSERT_EQ(revs->Count(), 1000u);
    // Each line must equal the loaded value halved in float and printed by Number, so the
    // program's output has to match digit for digit.
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(lines[i], Number(revs->values[i] / 2.0f)) << i;

    // An inline formula: constants of the store, channels by long name or ID, gaps as nan.
    run = Run({"math", "constant", "Ten", "10", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    // Ten comes from the constant store, RPM names Revs by its ID, and @Half is the stored
    // function.
    run = Run({"values", rec, "--lap", "1", "--channel", "#Ten / RPM + @Half", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1000u);
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < 1000; ++i) {
        const float v = revs->values[i];
        if (v == 0.0f) {
            ++gaps;
            EXPECT_EQ(lines[i], "nan") << i;  // 10 / 0
        } else {
            EXPECT_EQ(lines[i], Number(10.0f / v + v / 2.0f)) << i;
        }
    }
    // Ensures the gap branch above was exercised at least once.
    EXPECT_GT(gaps, 0u);
}

TEST_F(MathValues, TheStoresComeFromTheProgramsConfigurationFolderByDefault) {
    const std::string rec = Write("SPEED", Steady);
    const std::string programConfig = (home / "Kestomir" / "Config").string();
    // The function is stored in the home's program Config folder, and the next run passes no
    // --config, so that folder must be the default store.
    ASSERT_EQ(Run({"math", "define", "Fast", "Speed * 3", "--config", programConfig}).status, 0);
    const SRun run = Run({"values", rec, "--lap", "1", "--channel", "@Fast"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Speed 36 times 3 is 108 at any tick of the steady lap.
    EXPECT_EQ(Lines(run.out).at(500), "108");
}

TEST_F(MathValues, DistanceFollowsTheSpeedAndTheProgramsSettings) {
    std::string rec = Write("SPEED", Steady);
    SRun run = Run({"values", rec, "--lap", "1", "--channel", "revs", "--distance"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1000u);
    // Columns are the channel value, then the distance. Revs steps once every 10 ticks, so tick
    // 500 reads 50, and tick 500 lies at 500 x 0.1 = 50 m. Ticks 998 and 999, at 99.8 and 99.9 m,
    // both print 99.
    EXPECT_EQ(lines[0], "0\t0");
    EXPECT_EQ(lines[500], "50\t50");
    EXPECT_EQ(lines[998], "99\t99");
    EXPECT_EQ(lines[999], "99\t99");

    // A standing start; the speed channel named by an alias of the program's settings, and its cutter on.
    rec = Write("VEL", StandingStart);
    // VEL is not recognised as a speed channel without the settings, so no distance can be given
    // and nothing is printed.
    run = Run({"values", rec, "--lap", "1", "--channel", "#Speed", "--distance"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Unable to find Speed channel"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    Settings(
        "[SpeedChannels]\nAlias%231=KMH\nAlias%232=VEL\n\n[SpeedToSpace%20Options]\nCutterEnabled=1\n"
        "CutterDelta=10\n");
    // With VEL configured as an alias, it becomes the speed channel and the cutter settings apply.
    run = Run({"values", rec, "--lap", "1", "--channel", "#Speed", "--distance", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[99], "0\t0");
    // The speed column reads 36 from tick 100 on, while the distance is still 0 there.
    EXPECT_EQ(lines[100], "36\t0");
    EXPECT_EQ(lines[999], "36\t89");  // 0.05 m for the step, then 899 ticks of 0.1 m

    // SpeedForSpace, when stored, is what is integrated.
    ASSERT_EQ(Run({"math", "define", "SpeedForSpace", "Speed * 2", "--config", config}).status, 0);
    // The stored SpeedForSpace doubles every step: 0.1 m for the first, then 899 steps of 0.2 m,
    // 179.9 m in all, printed as 179. The Speed column itself stays 36.
    run = Run({"values", rec, "--lap", "1", "--channel", "Speed", "--distance", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lines(run.out).at(999), "36\t179");
}

TEST_F(MathValues, FailuresAreReportedWithTheirMessages) {
    const std::string rec = Write("SPEED", Steady);
    // Evaluation failures end with status 1 and usage errors with 2, and each case must also leave
    // stdout empty.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--channel", "@Missing"}, 1, "'Missing' math function doesn't exist!\nYou must define it!"},
        {{"--channel", "#2 +"}, 1, "MATH-EVALUATOR\nExpression syntax error!"},
        {{"--channel", "#FOO(Speed)"}, 1, "MATH-EVALUATOR\nExpression syntax error!"},
        {{"--channel", "#Nothing"}, 1, "Unable to load channel 'Nothing' from this file."},
        {{"--channel", "#SMOOTH(Speed, Speed)"}, 1, "SMOOTH needs a number as its Step, not a channel."},
        {{"--channel", "Speed", "--config"}, 2, "--config needs a value"},
        {{"--channel", "Speed", "--config", ""}, 2, "--config needs a folder"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"values", rec, "--lap", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const SRun run = Run(args);
        // args[1] is the value after --channel, or Speed for both --config cases, and labels the
        // case.
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[1] << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.args[1];
    }
}

TEST_F(MathValues, HelpDocumentsMathChannelsDistanceAndTheLanguage) {
    const SRun run = Run({"--help"});
    ASSERT_EQ(run.status, 0);
    // Each phrase only has to appear somewhere in the help text.
    for (const char* text :
         {"kestomir-cli values RECORDING --lap ID --channel NAME [--distance] [--config DIR]", "\"@NAME\"",
          "\"#FORMULA\"", "--distance", "SpeedForSpace", "SpeedChannels", "prints as nan", "--lateral-g NAME",
          "is not one of the built-in", "has no unit", "stops the evaluation"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST_F(MathValues, TrackBuildTakesAFormulaForTheLateralAcceleration) {
    const std::string rec = Write("SPEED", Steady);
    const std::string byName = (folder / "a.trk").string(), byFormula = (folder / "b.trk").string();
    // Revs names the lateral acceleration by long name here, and the build prints one point per
    // tick, 1000 in all.
    SRun run = Run({"track", "build", rec, "--lap", "1", "--out", byName, "--lateral-g", "Revs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "points\t1000\n");
    ASSERT_EQ(Run({"math", "define", "Same", "Revs * 1", "--config", config}).status, 0);
    // Same is Revs times 1 and the formula divides it by 1, so both builds see the same values.
    run = Run({"track", "build", rec, "--lap", "1", "--out", byFormula, "--lateral-g", "#@Same / 1",
               "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "points\t1000\n");
    // The same values give the same points; the track names its formula.
    const SRun a = Run({"track", "show", byName}), b = Run({"track", "show", byFormula});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    // The two show outputs differ in their lateralg line, so only the text from the point count
    // onward is compared.
    const auto points = [](const std::string& text) { return text.substr(text.find("points\t")); };
    EXPECT_EQ(points(a.out), points(b.out));
    EXPECT_NE(b.out.find("lateralg\t#@Same / 1\n"), std::string::npos) << b.out;
    // @Missing without the formula mark still goes through the function store and fails with the
    // store's message.
    run = Run({"track", "build", rec, "--lap", "1", "--out", byFormula, "--lateral-g", "@Missing", "--config",
               config});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'Missing' math function doesn't exist!"), std::string::npos) << run.err;
}

}  // namespace
