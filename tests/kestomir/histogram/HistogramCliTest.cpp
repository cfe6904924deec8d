// kestomir-cli histogram: the built program on a small recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../CliRunner.h"
#include "CommaLocale.h"
#include "HistogramFixture.h"

namespace {

using kestomir::testing::Quote;
using kestomir::testing::SRun;

// Each test gets its own temporary folder holding a freshly written recording, and runs the built
// program from inside that folder.
class HistogramCli : public ::testing::Test {
  protected:
    // A fatal assertion in SetUp keeps the test body from running, so no case runs without its
    // recording; the recording is written from the base path "run", and Recording() hands the
    // program "run.dtt" in the same folder.
    void SetUp() override { ASSERT_TRUE(kestomir::testing::WriteHistogramRecording(folder / "run")); }
    // Every call gets a "--config" path inside the temporary folder appended after its own
    // arguments. The default environment LC_ALL=C fixes the number format, and only the locale
    // test passes another.
    SRun Run(std::vector<std::string> args, const std::string& environment = "LC_ALL=C") {
        args.insert(args.end(), {"--config", (folder / "config").string()});
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path(), environment);
    }
    std::string Recording() const { return (folder / "run.dtt").string(); }
    kestomir::testing::CTempFolder folder;
};

TEST_F(HistogramCli, PrintsOneLinePerBarAndTheTotals) {
    // Rpm runs 0, 10 .. 9990 over the lap's 1000 values; 9990 is the top and falls in no bar.
    const SRun run = Run(
        {"histogram", Recording(), "--lap", "1", "--channel", "rpm", "--range", "0,9990.0", "--bars", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With 3 bars over 0..9990 each bar is 3330 wide and holds 333 values. The percentage is taken
    // over all 1000 values, the at-top one included: 333 / 1000 = 33.3.
    EXPECT_EQ(run.out,
              "bar\t0\t0\t3330\t333\t33.3000\n"
              "bar\t1\t3330\t6660\t333\t33.3000\n"
              "bar\t2\t6660\t9990\t333\t33.3000\n"
              "values\t1000\n"
              "left-out\t0\n"
              "at-top\t1\n");
}

// Lap 2's "Air/Fuel" (ID AFR) cycles 14, 15, 16, so 334 of its 1000 values are 14 and fall in the
// first bar, 14..15, giving 33.4 %.
TEST_F(HistogramCli, ChannelByIdFormulaAndNameThatReadsLikeAFormula) {
    const SRun byId =
        Run({"histogram", Recording(), "--lap", "2", "--channel", "AFR", "--range", "14,17", "--bars", "3"});
    ASSERT_EQ(byId.status, 0) << byId.err;
    EXPECT_EQ(byId.out.substr(0, byId.out.find('\n')), "bar\t0\t14\t15\t334\t33.4000");
    // "Air/Fuel" is a channel: the same bars as by its ID.
    const SRun byName = Run(
        {"histogram", Recording(), "--lap", "2", "--channel", "Air/Fuel", "--range", "14,17", "--bars", "3"});
    // Naming the channel by its long name must give the same whole output, bars and totals, as
    // naming it by ID.
    EXPECT_EQ(byName.out, byId.out);
    // "Air/Fuel*2" is no channel: a formula, Air / Fuel * 2, from 20 to 29.8.
    const SRun formula = Run({"histogram", Recording(), "--lap", "2", "--channel", "Air/Fuel*2", "--range",
                              "0,40", "--bars", "2"});
    ASSERT_EQ(formula.status, 0) << formula.err;
    // Only the bar lines before "values" are compared: every one of the 1000 results falls in the
    // upper bar, 20..40, and none below 20.
    EXPECT_EQ(formula.out.substr(0, formula.out.find("values")),
              "bar\t0\t0\t20\t0\t0.0000\nbar\t1\t20\t40\t1000\t100.0000\n");
    // A formula reads a channel by its ID as well: AFR * 2 runs 28, 30, 32.
    const SRun formulaById = Run(
        {"histogram", Recording(), "--lap", "2", "--channel", "AFR * 2", "--range", "28,34", "--bars", "3"});
    ASSERT_EQ(formulaById.status, 0) << formulaById.err;
    // The 334 values of 28 fill the first bar, 28..30.
    EXPECT_EQ(formulaById.out.substr(0, formulaById.out.find('\n')), "bar\t0\t28\t30\t334\t33.4000");
}

TEST_F(HistogramCli, NumbersKeepTheDecimalPointUnderAnyLocale) {
    std::filesystem::create_directories(folder / "locale");
    // The test needs such a locale, found or made under the folder; when none can be had it is
    // skipped with the reason rather than failed.
    const commalocale::SCommaLocale comma = commalocale::FindOrMake(folder / "locale");
    if (!comma.Ok()) GTEST_SKIP() << comma.problem;
    std::string env = "LC_ALL=" + comma.name;
    // A locale made in the folder is reached by setting LOCPATH, quoted, ahead of LC_ALL in the
    // environment string.
    if (!comma.locPath.empty()) env = "LOCPATH=" + Quote(comma.locPath) + " " + env;
    const SRun run = Run(
        {"histogram", Recording(), "--lap", "1", "--channel", "Rpm", "--range", "0.5,9990.5", "--bars", "2"},
        env);
    ASSERT_EQ(run.status, 0) << run.err;
    // 0.5..9990.5 in 2 bars makes each bar 4995 wide, so the first bar's edges must print as 0.5
    // and 4995.5 with a point.
    EXPECT_NE(run.out.find("bar\t0\t0.5\t4995.5\t"), std::string::npos) << run.out;
    // No comma may appear anywhere in the output under this locale.
    EXPECT_EQ(run.out.find(','), std::string::npos);
}

// Usage errors exit with status 2, and failures to find the lap or channel or to parse the formula
// exit with status 1. Every case must name its problem on stderr and print nothing on stdout.
TEST_F(HistogramCli, UsageAndFailures) {
    // LO equal to HI, zero bars, a range without a comma and a missing --range are usage errors;
    // lap 9 does not exist, "Boost" is no channel of the recording, and "Rpm/(" is read as a
    // formula that fails to parse.
    struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } const cases[] = {
        {{"histogram", Recording(), "--lap", "1", "--channel", "Rpm", "--range", "5,5", "--bars", "3"},
         2,
         "LO below HI"},
        {{"histogram", Recording(), "--lap", "1", "--channel", "Rpm", "--range", "0,10", "--bars", "0"},
         2,
         "--bars needs"},
        {{"histogram", Recording(), "--lap", "1", "--channel", "Rpm", "--range", "0;10", "--bars", "3"},
         2,
         "--range needs"},
        {{"histogram", Recording(), "--lap", "1", "--channel", "Rpm", "--bars", "3"}, 2, "histogram needs"},
        {{"histogram", Recording(), "--lap", "9", "--channel", "Rpm", "--range", "0,10", "--bars", "3"},
         1,
         "There is no lap 9"},
        {{"histogram", Recording(), "--lap", "1", "--channel", "Boost", "--range", "0,10", "--bars", "3"},
         1,
         "Boost"},
        {{"histogram", Recording(), "--lap", "1", "--channel", "Rpm/(", "--range", "0,10", "--bars", "3"},
         1,
         "Expression syntax error!"},
    };
    for (const auto& c : cases) {
        const SRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // The help text must document the columns of a bar line.
    const SRun help = Run({"--help"});
    EXPECT_NE(help.out.find("bar<TAB>INDEX<TAB>LOW<TAB>HIGH<TAB>COUNT<TAB>PERCENT"), std::string::npos);
}

}  // namespace
