// The example gauge catalog against the simulator: the custom gauges page made from it, run by
// vantor-cli --online through the real link library, reads every gauge's value within its range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "CliProcess.h"
#include "EcusimProcess.h"
#include "common/SettingsStore.h"

namespace vantor::live {
namespace {

namespace fs = std::filesystem;

TEST(GaugeCatalogOnline, CustomPageReadsTheSimulatorsLiveValuesWithinTheirRanges) {
    // A folder named after the process id, under the temp directory, serves as both config home
    // and working space; it is cleared first so nothing from an earlier run with the same pid is
    // read.
    const fs::path home = fs::temp_directory_path() / ("gauge-catalog-online-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // The settings written below go into the scratch folder, not the user's own configuration.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const fs::path scripts = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
    // The port is just a path in the scratch folder. The simulator is started on it, and the
    // settings name it as both the main port and an extra port, so the CLI opens the same path.
    const std::string port = (home / "tty").string();
    {
        // The store lives in its own block, so it is gone before the simulator and the CLI start.
        common::CQtSettingsStore settings;
        settings.WriteText(common::kVantorKey, "COMPort", port);
        settings.WriteText(common::kVantorKey, "ExtraCOMPorts", port);
    }
    testsupport::CEcusimProcess simulator;
    // Start gives back an empty string on success, or else the problem text, which the assertion
    // prints.
    ASSERT_EQ(
        simulator.Start(VANTOR_CLI_ECUSIM, port,
                        {"--cal", (fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal").string()}),
        "");
    // The gauge functions as plain Lua, so the page script runs in the tool's script state.
    const fs::path run = home / "run.lua";
    // The stub functions keep each gauge's name, range and last needle value in a Lua table. Ids
    // start at 0 while table slots start at 1. Setup and Periodic each run once, so every value
    // printed comes from a single read pass.
    std::ofstream(run) << "local gauges = {}\n"
                          "function NewGauge() gauges[#gauges + 1] = {} return #gauges - 1 end\n"
                          "function SetName(g, n) gauges[g + 1].name = n end\n"
                          "function SetRange(g, lo, hi) gauges[g + 1].lo = lo gauges[g + 1].hi = hi end\n"
                          "function SetUnit() end function SetValueDecimals() end\n"
                          "function SetRangeDecimals() end function SetRanges() end\n"
                          "function UpdateNeedle(g, v) gauges[g + 1].value = v end\n"
                          "dofile('"
                       << (scripts / "graph_custom.lua").string()
                       << "')\n"
                          "Setup()\n"
                          "Periodic()\n"
                          "print('battery=' .. tostring(valBatt))\n"
                          "for _, g in ipairs(gauges) do\n"
                          "  print(g.name .. '=' .. tostring(g.value) .. '=' .. g.lo .. '=' .. g.hi)\n"
                          "end\n";
    // With --online, the CLI reaches the simulator through the link library named by --link, finds
    // graph_custom.lua under --scripts, and executes the Lua file above with --run.
    const auto result = cli::testing::RunCli(
        home, home,
        {"--online", "--link", VANTOR_CLI_ECUTALK, "--scripts", scripts.string(), "--run", run.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);
    // The battery line is printed first, so it must open the output.
    ASSERT_EQ(line.rfind("battery=", 0), 0u) << result.out;
    // Periodic calls UpdateNeedle only when valBatt is above 284. A lower reading would leave
    // every needle at the 0 that Setup gave it.
    EXPECT_GT(std::stod(line.substr(8)), 284.0) << "the generated page would not update its gauges";
    std::map<std::string, double> values;
    // Each remaining line holds name=value=lo=hi. A value of nil means UpdateNeedle never reached
    // that gauge.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, value, lo, hi;
        std::getline(fields, name, '=');
        std::getline(fields, value, '=');
        std::getline(fields, lo, '=');
        std::getline(fields, hi, '=');
        ASSERT_NE(value, "nil") << line;
        const double v = std::stod(value);
        EXPECT_GE(v, std::stod(lo)) << line;
        EXPECT_LE(v, std::stod(hi)) << line;
        values[name] = v;
    }
    // The example page is built from eight catalog records, so eight distinct names must come
    // back.
    EXPECT_EQ(values.size(), 8u) << result.out;
    // These lower bounds make sure the values are live simulator readings and not the 0 left by
    // Setup.
    EXPECT_GT(values["Engine Speed"], 500.0) << result.out;
    EXPECT_GT(values["Battery"], 11.0) << result.out;
    EXPECT_GT(values["Water Temp"], 20.0) << result.out;
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at the end of the test.
    fs::remove_all(home, ec);
}

}  // namespace
}  // namespace vantor::live
