// vantor-cli gauge-script, run as a shell runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliProcess.h"
#include "vantor/live/CatalogFile.h"
#include "vantor/live/gauges/GaugeScript.h"

namespace vantor::live {
namespace {

namespace fs = std::filesystem;
using cli::testing::FileText;
using cli::testing::RunCli;

class GaugeScriptCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name carries the pid and the test name, so each test gets files of its own.
        scratch =
            fs::temp_directory_path() / ("gauge_script_cli_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(scratch / "config");
        catalog = (scratch / "gaugecatalog.csv").string();
        // Binary mode keeps the CR LF line ends as written. The "Broken" record's read statement,
        // "vBroken = = 1", is not valid Lua.
        std::ofstream(catalog, std::ios::binary)
            << "\"Name\",\"Unit\",\"G\",\"V\",\"Range\",\"VD\",\"RD\",\"Bands\",\"Read\",\"Setup\"\r\n"
               "\"Boost\",\"bar\",\"gBoost\",\"vBoost\",\"0,3\",\"2\",\"1\",\"0,2,2,2.5,2.5,3\","
               "\"vBoost=ReceiveData(20,2)/100\",\"\"\r\n"
               "\"Broken\",\"\",\"gBroken\",\"vBroken\",\"0,1\",\"0\",\"0\",\"0,0,0,0,0,0\",\"vBroken = = "
               "1\",\"\"\r\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    cli::testing::SCliResult Run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"gauge-script"};
        all.insert(all.end(), args.begin(), args.end());
        // Every run gets the gauge-script subcommand in front and touches only the scratch
        // folders.
        return RunCli(scratch / "config", scratch, all);
    }
    fs::path scratch;
    std::string catalog;
};

TEST_F(GaugeScriptCli, WritesWhatTheDialogSavesToOutputOrFile) {
    // The quotes in the page name check that they come out escaped as \" in the Name function.
    const auto result = Run({"--catalog", catalog, "--name", "Turbo \"hot\"", "--gauge", "Boost"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream in(catalog, std::ios::binary);
    // The expected script is generated in-process from the same catalog, so the CLI must match the
    // library byte for byte.
    const auto records = ParseCatalog(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(result.out, GenerateGaugeScript("Turbo \"hot\"", {"Boost"}, records));
    EXPECT_NE(result.out.find("\treturn \"Turbo \\\"hot\\\"\"\r\n"), std::string::npos);
    EXPECT_NE(result.out.find("\tSetRanges(gBoost,0,2,2,2.5,2.5,3)\r\n"), std::string::npos);

    const fs::path out = scratch / "graph_turbo.lua";
    // "Nothing" has no record. The CLI warns about it on stderr but still exits 0 and writes the
    // script with Boost alone, and with --out nothing goes to stdout.
    const auto written = Run({"--catalog", catalog, "--name", "Turbo", "--gauge", "Boost", "--gauge",
                              "Nothing", "--out", out.string()});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(written.out.empty());
    EXPECT_NE(written.err.find("no catalog record named \"Nothing\""), std::string::npos);
    EXPECT_EQ(FileText(out), GenerateGaugeScript("Turbo", {"Boost"}, records));
}

TEST_F(GaugeScriptCli, AScriptThatDoesNotLoadReplacesNothing) {
    const fs::path out = scratch / "graph_turbo.lua";
    std::ofstream(out) << "-- kept\n";
    const auto result =
        Run({"--catalog", catalog, "--name", "Turbo", "--gauge", "Broken", "--out", out.string()});
    // The script fails to load, so the CLI exits 1 and leaves the existing file as it was.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("does not load"), std::string::npos);
    EXPECT_EQ(FileText(out), "-- kept\n");
}

TEST_F(GaugeScriptCli, UsageAndFileErrors) {
    // The exit codes are 0 for help, 2 for usage errors (no --gauge, --gauge without a name, an
    // unknown option), and 3 for a catalog that cannot be read.
    EXPECT_EQ(Run({"--help"}).exitCode, 0);
    EXPECT_NE(Run({"--help"}).out.find("--catalog FILE --name PAGE --gauge NAME"), std::string::npos);
    EXPECT_EQ(Run({"--catalog", catalog, "--name", "X"}).exitCode, 2);
    EXPECT_EQ(Run({"--catalog", catalog, "--name", "X", "--gauge"}).exitCode, 2);
    EXPECT_EQ(Run({"--catalog", catalog, "--name", "X", "--gauge", "Boost", "--bogus", "1"}).exitCode, 2);
    const auto missing =
        Run({"--catalog", (scratch / "none.csv").string(), "--name", "X", "--gauge", "Boost"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("cannot read catalog"), std::string::npos);
}

TEST_F(GaugeScriptCli, TheExampleCustomPageIsWhatTheCatalogGives) {
    const fs::path examples = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
    // Regenerating from the example catalog with these eight names, in this order, must give the
    // shipped graph_custom.lua byte for byte, with no warnings.
    const auto result = Run({"--catalog", (examples / "gaugecatalog.csv").string(),
                             "--name",    "Custom Gauges",
                             "--gauge",   "Engine Speed",
                             "--gauge",   "Vehicle Speed",
                             "--gauge",   "Water Temp",
                             "--gauge",   "Oil Temp",
                             "--gauge",   "Battery",
                             "--gauge",   "Throttle",
                             "--gauge",   "Lambda",
                             "--gauge",   "Lateral Acc"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_EQ(result.out, FileText(examples / "graph_custom.lua"));
}

}  // namespace
}  // namespace vantor::live
