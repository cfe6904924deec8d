// vantor-cli compare as a shell runs it: the differences printed, the saved comparison, and the
// exit status for identical files, different files, usage errors and a file that cannot be loaded.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CliProcess.h"

using vantor::cli::testing::FileText;
using vantor::cli::testing::RunCli;

namespace {

// Both example paths hang off SUITE_EXAMPLES_DIR, so the build must define that macro for this
// file to compile.
const std::string kScripts = std::string(SUITE_EXAMPLES_DIR) + "/scripts";
const std::string kCal = std::string(SUITE_EXAMPLES_DIR) + "/calibrations/example.cal";

// Each test gets its own QTemporaryDir, which is removed with the fixture, so files written by one
// test are never seen by another.
class CompareCommand : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::filesystem::path Scratch() const { return dir.path().toStdString(); }
    // Passes the scratch folder as both of RunCli's first two arguments; the tests also name their
    // output files inside it.
    vantor::cli::testing::SCliResult Run(const std::vector<std::string>& args) {
        return RunCli(Scratch(), Scratch(), args);
    }
};

}  // namespace

TEST_F(CompareCommand, EditedCopyPrintsTheEditedCellAndExitsOne) {
    const std::string edited = (Scratch() / "edited.cal").string();
    // The map command makes the edited copy that the compare needs, so a failure here stops the
    // test before comparing.
    auto run = Run({"map", "--scripts", kScripts, "--cal", kCal, "--page", "map_fuel.lua", "--set",
                    "2,3=7.77", "--save", edited});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string csv = (Scratch() / "diff.csv").string();
    run = Run({"compare", "--scripts", kScripts, kCal, edited, "--csv", csv});
    // Exit status 1 means differences were found; the next test checks 0 for identical files, 2
    // for usage errors and 3 for an unloadable file.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out.substr(0, 5), "Fuel,");
    EXPECT_NE(run.out.find(" != 7.77,"), std::string::npos) << run.out;
    // Exactly two line feeds means two printed lines: the "Fuel" title line and the one row with
    // the edited cell.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    const std::string saved = FileText(csv);
    EXPECT_NE(saved.find(" != 7.77,"), std::string::npos);
    // The saved file ends its lines with "\r\n", while standard output is only counted by '\n'.
    EXPECT_NE(saved.find("\r\n"), std::string::npos);
}

TEST_F(CompareCommand, ExitStatusForIdenticalUsageAndUnloadableFiles) {
    auto run = Run({"compare", "--scripts", kScripts, kCal, kCal});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Each of these is a usage error with status 2: only one file given, no --scripts folder, and
    // an unknown option.
    EXPECT_EQ(Run({"compare", "--scripts", kScripts, kCal}).exitCode, 2);
    EXPECT_EQ(Run({"compare", kCal, kCal}).exitCode, 2);
    EXPECT_EQ(Run({"compare", "--scripts", kScripts, "--bogus", kCal, kCal}).exitCode, 2);
    const std::string missing = (Scratch() / "missing.cal").string();
    run = Run({"compare", "--scripts", kScripts, kCal, missing});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
}
