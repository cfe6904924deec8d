// vantor-cli scope-script writes what the plot selection dialog's Save writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CliProcess.h"
#include "vantor/live/CatalogFile.h"
#include "vantor/live/scope/PlotScript.h"

namespace {

namespace fs = std::filesystem;
using vantor::cli::testing::FileText;
using vantor::cli::testing::RunCli;

// The folder name joins the process id and the test name, so parallel runs and tests do not share
// files. It is removed first to drop anything left behind. The catalog uses quoted fields with CR
// LF and defines Speed (offset 4, divided by 10) and Revs (offset 0).
class ScopeScriptCli : public ::testing::Test {
  protected:
    ScopeScriptCli() {
        folder =
            fs::temp_directory_path() / ("scope-script-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        std::ofstream(folder / "catalog.csv", std::ios::binary)
            << "\"Name\",\"U\",\"G\",\"V\",\"R\",\"D\",\"RD\",\"B\",\"Read\",\"Setup\"\r\n"
               "\"Speed\",\"km/h\",\"gS\",\"vS\",\"0,300\",\"1\",\"0\",\"\",\"vS=ReceiveData(4,2)/"
               "10\",\"\"\r\n"
               "\"Revs\",\"rpm\",\"gR\",\"vR\",\"0,10000\",\"0\",\"0\",\"\",\"vR=ReceiveData(0,2)\",\"\"\r\n";
    }
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    ~ScopeScriptCli() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    vantor::cli::testing::SCliResult Cli(const std::vector<std::string>& args) {
        return RunCli(folder / "config", folder, args);
    }
    // Builds the expected script in-process from the same catalog bytes through ParseCatalog,
    // PlotsFromCatalog and GenerateScopeScript.
    std::string Expected(const std::string& page, const std::vector<std::string>& plots) {
        std::ifstream in(folder / "catalog.csv", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return vantor::live::GenerateScopeScript(
            page, plots, vantor::live::PlotsFromCatalog(vantor::live::ParseCatalog(bytes)));
    }
    fs::path folder;
};

// Plots are numbered in --plot order, so Speed, given second, becomes channel 1. An unknown plot
// is reported on stderr, but the run still succeeds and overwrites the old file.
TEST_F(ScopeScriptCli, WritesTheDialogsScriptToStandardOutputOrAFile) {
    auto r = Cli({"scope-script", "--catalog", (folder / "catalog.csv").string(), "--name", "Custom Run",
                  "--plot", "Revs", "--plot", "Speed"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Expected("Custom Run", {"Revs", "Speed"}));
    EXPECT_NE(r.out.find("\tscope.SetName(1, \"Speed\")\r\n"), std::string::npos);

    std::ofstream(folder / "scope_custom.lua") << "-- old";
    r = Cli({"scope-script", "--catalog", (folder / "catalog.csv").string(), "--name", "Custom", "--plot",
             "Speed", "--plot", "Nope", "--out", (folder / "scope_custom.lua").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("no plot named \"Nope\""), std::string::npos);
    EXPECT_EQ(FileText(folder / "scope_custom.lua"), Expected("Custom", {"Speed", "Nope"}));
}

// Exit codes: 2 for missing or unknown options, 0 for --help, 3 when the catalog cannot be read,
// and 1 when the generated script does not load, leaving the old output file untouched.
TEST_F(ScopeScriptCli, RefusesBadUsageMissingFilesAndScriptsThatDoNotLoad) {
    EXPECT_EQ(Cli({"scope-script", "--name", "x"}).exitCode, 2);
    EXPECT_EQ(Cli({"scope-script", "--bogus"}).exitCode, 2);
    EXPECT_EQ(Cli({"scope-script", "--help"}).exitCode, 0);
    EXPECT_EQ(Cli({"scope-script", "--catalog", (folder / "none.csv").string(), "--name", "x", "--plot", "a"})
                  .exitCode,
              3);
    // A read statement that is not Lua: the old script stays.
    std::ofstream(folder / "bad.csv", std::ios::binary)
        << "\"h\"\r\n\"P\",\"\",\"\",\"v\",\"0,1\",\"0\",\"\",\"\",\"v = = 1\",\"\"\r\n";
    std::ofstream(folder / "scope_x.lua") << "-- old";
    const auto r = Cli({"scope-script", "--catalog", (folder / "bad.csv").string(), "--name", "x", "--plot",
                        "P", "--out", (folder / "scope_x.lua").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(FileText(folder / "scope_x.lua"), "-- old");
}

}  // namespace
