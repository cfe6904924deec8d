// kestomir-cli as scripts use it: the built program run on generated recordings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "CommaLocale.h"
#include "TempFolder.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using kestomir::testing::Lines;
using kestomir::testing::Quote;
using kestomir::testing::SRun;

// Each test gets a fresh temporary folder, which holds the recordings it generates and the file
// that captures standard error.
class Cli : public ::testing::Test {
  protected:
    // environment: "NAME=VALUE ..." put before the program, already quoted where needed.
    SRun Run(const std::vector<std::string>& args, const std::string& environment = "") {
        // KESTOMIR_CLI is the path of the built program. Standard error is captured in the folder,
        // so run.err holds what the program complained about.
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path(), environment);
    }
    // Generated always writes gen.dtt in the test folder. A failed generate is recorded as a test
    // failure, but the path is still returned.
    std::string Generated(const std::vector<std::string>& extra = {}) {
        const std::string path = (folder / "gen.dtt").string();
        std::vector<std::string> args = {"generate", path};
        args.insert(args.end(), extra.begin(), extra.end());
        const SRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return path;
    }
    kestomir::testing::CTempFolder folder;
};

// Each listed text must appear somewhere in the help output, which checks that every command and
// option is mentioned.
TEST_F(Cli, HelpDocumentsEveryCommand) {
    const SRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* text :
         {"kestomir-cli info RECORDING", "kestomir-cli values RECORDING --lap ID --channel NAME",
          "--layout 0|1", "--hours H", "--channels N", "--seed S", "GPS Latitude"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST_F(Cli, InfoListsHeaderLapsAndChannels) {
    // The output is tab-separated, one item per line, so whole lines are compared exactly.
    const std::string path = Generated({"--laps", "3", "--layout", "0", "--seed", "5"});
    const SRun run = Run({"info", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Lines(run.out);
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("identification\tKestomir example 0.00"));
    EXPECT_TRUE(has("version\t0"));
    EXPECT_TRUE(has("place\tNorthfield Circuit"));
    EXPECT_TRUE(has("laps\t3"));
    EXPECT_TRUE(has("channels\t20"));
    EXPECT_TRUE(has("channel\t0\tSPEED\tSpeed\tKm/h\t50\t1"));
    EXPECT_TRUE(has("channel\t13\tLATLO\tGPS Latitude 1\t*\t10\t0"));
    recording::CDataFile file;
    // replace_extension() with no argument strips ".dtt", giving the base name, which names the
    // recording just as the header file does.
    ASSERT_TRUE(file.Open(std::filesystem::path(path).replace_extension(), true));
    ASSERT_TRUE(file.LoadLapTable());
    for (const recording::SLapRecord& lap : file.Laps()) {
        char expected[80];
        // Ticks are hundredths of a second. For example, 1800 ticks gives 1800/6000 = 0 min,
        // (1800/100) % 60 = 18 s and 1800 % 100 = 0, printed as 0'18"00.
        std::snprintf(expected, sizeof expected, "lap\t%d\t%d\t%d'%02d\"%02d", lap.LapId(), lap.ticks,
                      lap.ticks / 6000, (lap.ticks / 100) % 60, lap.ticks % 100);
        EXPECT_TRUE(has(expected)) << expected;
    }
}

TEST_F(Cli, ValuesPrintTheLapChannelExactly) {
    const std::string path = Generated({"--laps", "2"});
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(std::filesystem::path(path).replace_extension(), true));
    // The names differ in letter case from the stored ones, which checks that lookup ignores case.
    for (const char* name : {"speed", "Engine Speed", "GPS LATITUDE", "GPS Longitude", "Battery"}) {
        const SRun run = Run({"values", path, "--lap", "2", "--channel", name});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        const auto lines = Lines(run.out);
        const auto lap = file.LoadLapChannelByName(2, name);
        ASSERT_TRUE(lap) << name;
        ASSERT_EQ(lines.size(), lap->Count()) << name;
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(std::strtof(lines[i].c_str(), nullptr), lap->values[i]) << name << " line " << i;
    }
    const SRun lat = Run({"values", path, "--channel", "GPS Latitude", "--lap", "1"});
    ASSERT_EQ(lat.status, 0);
    // Argument order does not matter: --channel may come before --lap.
    EXPECT_NEAR(std::strtod(Lines(lat.out).back().c_str(), nullptr), 52.07, 0.01);
}

// Usage mistakes exit with status 2, and problems with the recording or its contents exit with
// status 1. Each case checks that standard error names the problem.
TEST_F(Cli, BadInputGivesAMessageAndAnExitStatus) {
    const std::string path = Generated({"--hours", "0.01"});
    struct SCase {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const SCase cases[] = {
        {{}, 2, "no command"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"info"}, 2, "info takes one RECORDING"},
        {{"info", (folder / "absent.dtt").string()}, 1, "absent.dtt"},
        {{"values", path, "--lap", "1"}, 2, "--channel"},
        {{"values", path, "--lap", "x", "--channel", "Speed"}, 2, "--lap needs"},
        {{"values", path, "--lap", "9", "--channel", "Speed"}, 1, "no lap 9"},
        {{"values", path, "--lap", "1", "--channel", "Nothing"}, 1, "no channel \"Nothing\""},
        {{"values", path, "--lap", "1", "--channel", "Speed", "--bogus"}, 2, "unknown option --bogus"},
        {{"generate"}, 2, "needs OUT.dtt"},
        {{"generate", (folder / "x.dtt").string(), "--layout", "2"}, 2, "--layout needs 0 or 1"},
        {{"generate", (folder / "x.dtt").string(), "--laps", "0"}, 2, "--laps needs"},
        {{"generate", (folder / "x.dtt").string(), "--hours", "-1"}, 2, "--hours needs"},
        {{"generate", (folder / "x.dtt").string(), "--layout", "0", "--channels", "100"},
         1,
         "at most 71 channels"},
        {{"generate", (folder / "no" / "such" / "x.dtt").string()}, 1, "x.dtd"},
    };
    for (const SCase& c : cases) {
        const SRun run = Run(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.status, c.status) << joined;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << "\n" << run.err;
    }
    // a recording whose data file is gone: the values cannot be given
    std::filesystem::remove(folder / "gen.dtd");
    for (const char* name : {"Speed", "GPS Latitude"}) {
        const SRun run = Run({"values", path, "--lap", "1", "--channel", name});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("Failed to open dtd file when trying to load data"), std::string::npos)
            << run.err;
    }
}

// A recording is named by its header file or its base name; anything else is refused with a clear message.
TEST_F(Cli, ARecordingIsNamedByItsHeaderFileOrItsBaseName) {
    // The header path and the base name must give identical info output.
    const std::string path = Generated({"--laps", "2"});
    const std::string base = (folder / "gen").string();
    const SRun byHeader = Run({"info", path});
    ASSERT_EQ(byHeader.status, 0) << byHeader.err;
    const SRun byBase = Run({"info", base});
    ASSERT_EQ(byBase.status, 0) << byBase.err;
    EXPECT_EQ(byBase.out, byHeader.out);

    std::ofstream(folder / "notes.txt") << "not a recording";
    std::filesystem::create_directory(folder / "laps");
    struct SCase {
        std::string recording;
        int status;
        const char* message;
    };
    // A data file, a non-recording file or a folder is a usage error (status 2). A recording that
    // does not exist gives status 1. Both commands are tried for each case.
    const SCase cases[] = {
        {(folder / "gen.dtd").string(), 2,
         "gen.dtd is a recording's data file: give a recording's header file "
         "NAME.dtt or its base name NAME"},
        {(folder / "notes.txt").string(), 2, "notes.txt is not a recording: give"},
        {(folder / "laps").string(), 2, "laps is not a recording"},
        {(folder / "absent").string(), 1, "absent.dtt nor"},
        {(folder / "absent.dtt").string(), 1, "absent.dtt"},
    };
    for (const SCase& c : cases)
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", c.recording},
              std::vector<std::string>{"values", c.recording, "--lap", "1", "--channel", "Speed"}}) {
            const SRun run = Run(args);
            EXPECT_EQ(run.status, c.status) << args[0] << " " << c.recording;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // A refused recording prints nothing on standard output.
            EXPECT_EQ(run.out, "");
        }
}

// A channel is found by its long name or by its ID, in any letter case.
TEST_F(Cli, ValuesFindAChannelByItsIdToo) {
    // Lookup by ID ignores letter case, just as lookup by long name does.
    const std::string path = Generated({"--laps", "2"});
    const SRun byName = Run({"values", path, "--lap", "2", "--channel", "Engine Speed"});
    ASSERT_EQ(byName.status, 0) << byName.err;
    for (const char* id : {"RPM", "rpm"}) {
        const SRun byId = Run({"values", path, "--lap", "2", "--channel", id});
        ASSERT_EQ(byId.status, 0) << byId.err;
        EXPECT_EQ(byId.out, byName.out) << id;
    }
    // "latlo" is the lower-case ID of the channel whose long name is "GPS Latitude 1", so both
    // must print the same values.
    const SRun half = Run({"values", path, "--lap", "1", "--channel", "latlo"});
    ASSERT_EQ(half.status, 0) << half.err;
    EXPECT_EQ(half.out, Run({"values", path, "--lap", "1", "--channel", "GPS Latitude 1"}).out);
    const SRun help = Run({"--help"});
    EXPECT_NE(help.out.find("the channel's long name or its ID"), std::string::npos);
    EXPECT_NE(help.out.find("or its base name NAME"), std::string::npos);
}

// Damaged recordings, built byte by byte from a whole one: the tool says what is damaged and fails, where it
// used to print zeros or a neighbour's samples and succeed.
TEST_F(Cli, DamagedRecordingsSayWhatIsDamaged) {
    // Each case damages a copy of a valid recording's header and data bytes. Both commands must
    // then fail with status 1 and the case's message.
    struct SDamage {
        const char* name;
        void (*damage)(std::vector<std::uint8_t>& dtt, std::vector<std::uint8_t>& dtd);
        int lap;
        const char* message;
    };
    constexpr std::size_t kLapTable = 16384;
    // The lambdas capture nothing, so they convert to the function pointer in SDamage. kLapTable
    // is constexpr, so it can be used inside them without a capture.
    static const SDamage cases[] = {
        {"DataCutShort", [](auto&, auto& dtd) { dtd.resize(101); }, 2,
         "cut.dtd is damaged: the data of lap 2"},
        {"LapPastTheEnd",
         [](auto& dtt, auto&) {
             dtt[kLapTable + 256 + 115] = 0;
             dtt[kLapTable + 256 + 116] = 0;
             dtt[kLapTable + 256 + 117] = 1;  // start at word 65536
         },
         2, "past the end of the file at byte 156"},
        {"HeaderEndsAtTheLapTable", [](auto& dtt, auto&) { dtt.resize(kLapTable); }, 1,
         "before the end of its lap table"},
        {"RateDiffers",
         [](auto& dtt, auto&) {
             dtt[1315 + 57] = 20;  // the descriptor says 20 per second, the table 10
         },
         1, "has a rate of 10 per second in the channel table but 20 in its descriptor"},
    };
    for (const SDamage& d : cases) {
        recording::SChannelDescriptor c;
        c.id = "SPEED";
        c.longName = "Speed";
        c.rate = 10;
        // Each pass writes a fresh one-channel recording, SPEED at 10 per second. The two laps
        // hold constant samples 7 and 8, so one lap cannot pass for the other.
        recording::CRecordingWriter writer(0, {}, {c});
        std::vector<std::uint8_t> dtd;
        for (int lap = 0; lap < 2; ++lap) {
            const auto bytes =
                writer.EncodeLap(250, {std::vector<std::uint16_t>(30, static_cast<std::uint16_t>(lap + 7))});
            dtd.insert(dtd.end(), bytes.begin(), bytes.end());
        }
        std::vector<std::uint8_t> dtt = writer.HeaderFileBytes();
        // The damage is applied in memory before both files are written as cut.dtt and cut.dtd,
        // which overwrites the previous case's files.
        d.damage(dtt, dtd);
        for (const auto& [name, bytes] : {std::pair{"cut.dtt", &dtt}, std::pair{"cut.dtd", &dtd}})
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<std::streamsize>(bytes->size()));
        const std::string path = (folder / "cut.dtt").string();
        const SRun values = Run({"values", path, "--lap", std::to_string(d.lap), "--channel", "Speed"});
        EXPECT_EQ(values.status, 1) << d.name;
        // A damaged lap must not print any samples.
        EXPECT_EQ(values.out, "") << d.name;
        EXPECT_NE(values.err.find(d.message), std::string::npos) << d.name << ": " << values.err;
        const SRun info = Run({"info", path});
        EXPECT_EQ(info.status, 1) << d.name;
        EXPECT_NE(info.err.find(d.message), std::string::npos) << d.name << ": " << info.err;
    }
}

// Names and texts in recordings are Latin-1: shown as UTF-8, and found by a UTF-8 name.
TEST_F(Cli, Latin1NamesAreShownAndFoundAsUtf8) {
    recording::SChannelDescriptor oil;
    oil.id = "\xD6LT";                 // "ÖLT"
    oil.longName = "\xD6ltemperatur";  // "Öltemperatur"
    oil.unit =
        "\xB0"
        "C";  // "°C"
    oil.rate = 10;
    recording::SHeaderInfo header;
    // The byte strings here are Latin-1, as the comment above the test says.
    header.driver = "J\xFCrgen";
    header.place = "N\xFCrburgring";
    recording::CRecordingWriter writer(1, header, {oil});
    const auto data = writer.EncodeLap(100, {std::vector<std::uint16_t>(10, 93)});
    std::string error;
    ASSERT_TRUE(writer.Save(folder / "oil", data, &error)) << error;
    const std::string path = (folder / "oil.dtt").string();

    const SRun info = Run({"info", path});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto lines = Lines(info.out);
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // On output, the Latin-1 texts must appear re-encoded as UTF-8.
    EXPECT_TRUE(has("driver\tJ\xC3\xBCrgen")) << info.out;
    EXPECT_TRUE(has("place\tN\xC3\xBCrburgring")) << info.out;
    EXPECT_TRUE(
        has("channel\t0\t\xC3\x96LT\t\xC3\x96ltemperatur\t\xC2\xB0"
            "C\t10\t0"))
        << info.out;

    // The exact UTF-8 long name, an upper-case spelling and the lower-case ID must all find the
    // channel. Its first sample is 93.
    for (const char* name : {"\xC3\x96ltemperatur", "\xC3\xB6LTEMPERATUR", "\xC3\xB6lt"}) {
        const SRun run = Run({"values", path, "--lap", "1", "--channel", name});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(Lines(run.out).front(), "93") << name;
    }
    // A UTF-8 name that matches no channel is refused with status 1 and quoted back unchanged in
    // the message.
    const SRun missing = Run({"values", path, "--lap", "1", "--channel", "\xE2\x82\xACltemperatur"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no channel \"\xE2\x82\xACltemperatur\""), std::string::npos) << missing.err;
}

// Numbers keep their decimal point whatever the user's locale: what the tool prints and what it reads.
TEST_F(Cli, NumbersUseAPointUnderACommaLocale) {
    // The test is skipped when no locale with a comma decimal separator can be found or built.
    const commalocale::SCommaLocale comma = commalocale::FindOrMake(folder.Path());
    if (!comma.Ok()) GTEST_SKIP() << comma.problem;
    // Both LC_ALL and LANG are set, plus LOCPATH when the locale was built in the folder, so the
    // child runs in the comma locale.
    std::string environment = "LC_ALL=" + Quote(comma.name) + " LANG=" + Quote(comma.name);
    if (!comma.locPath.empty()) environment += " LOCPATH=" + Quote(comma.locPath);
    const std::string path = (folder / "comma.dtt").string();
    const SRun generate = Run({"generate", path, "--hours", "0.005"}, environment);
    ASSERT_EQ(generate.status, 0) << generate.err;
    const SRun values = Run({"values", path, "--lap", "1", "--channel", "Battery"}, environment);
    ASSERT_EQ(values.status, 0) << values.err;
    // Under the comma locale, values must still be printed with a decimal point.
    EXPECT_EQ(values.out.find(','), std::string::npos);
    EXPECT_NE(values.out.find('.'), std::string::npos);
    EXPECT_EQ(Lines(values.out).size(), 1800u);  // 0.005 hours read as 18 s, not as 0 or 5
}

// 0.005 hours gives a single lap of 1800 ticks, printed as 0'18"00. The channel count and the seed
// must also show up in the info output.
TEST_F(Cli, GenerateHonoursItsOptions) {
    const std::string path =
        Generated({"--hours", "0.005", "--channels", "30", "--layout", "1", "--seed", "9"});
    const SRun run = Run({"info", path});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("laps\t1\nlap\t1\t1800\t0'18\"00\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("channels\t30\n"), std::string::npos);
    EXPECT_NE(run.out.find("notes\tDriving model, seed 9\n"), std::string::npos);
}

}  // namespace
