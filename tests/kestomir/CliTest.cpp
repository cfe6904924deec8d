// kestomir-cli as scripts use it: the built program run on generated recordings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recording/DataFile.h"

namespace {

struct SRun {
    int status = -1;
    std::string out, err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "clitest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    SRun Run(const std::vector<std::string>& args) {
        std::string command = Quote(KESTOMIR_CLI);
        for (const std::string& a : args) command += " " + Quote(a);
        const std::filesystem::path errFile = folder / "stderr.txt";
        command += " 2>" + Quote(errFile.string());
        SRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errFile);
        run.err.assign(std::istreambuf_iterator<char>(err), {});
        return run;
    }
    std::string Generated(const std::vector<std::string>& extra = {}) {
        const std::string path = (folder / "gen.dtt").string();
        std::vector<std::string> args = {"generate", path};
        args.insert(args.end(), extra.begin(), extra.end());
        const SRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return path;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::filesystem::path folder;
};

TEST_F(Cli, HelpDocumentsEveryCommand) {
    const SRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* text :
         {"kestomir-cli info RECORDING", "kestomir-cli values RECORDING --lap ID --channel NAME",
          "--layout 0|1", "--hours H", "--channels N", "--seed S", "GPS Latitude"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

TEST_F(Cli, InfoListsHeaderLapsAndChannels) {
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
    ASSERT_TRUE(file.Open(std::filesystem::path(path).replace_extension(), true));
    ASSERT_TRUE(file.LoadLapTable());
    for (const recording::SLapRecord& lap : file.Laps()) {
        char expected[80];
        std::snprintf(expected, sizeof expected, "lap\t%d\t%d\t%d'%02d\"%02d", lap.LapId(), lap.ticks,
                      lap.ticks / 6000, (lap.ticks / 100) % 60, lap.ticks % 100);
        EXPECT_TRUE(has(expected)) << expected;
    }
}

TEST_F(Cli, ValuesPrintTheLapChannelExactly) {
    const std::string path = Generated({"--laps", "2"});
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(std::filesystem::path(path).replace_extension(), true));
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
    EXPECT_NEAR(std::strtod(Lines(lat.out).back().c_str(), nullptr), 52.07, 0.01);
}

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
