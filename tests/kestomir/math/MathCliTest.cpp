// kestomir-cli math on stores in a fresh folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../CliRunner.h"
#include "../TempFolder.h"

namespace {

using kestomir::testing::Quote;
using kestomir::testing::SRun;

class MathCli : public ::testing::Test {
  protected:
    SRun Run(const std::vector<std::string>& args, const std::string& environment = "") {
        return kestomir::testing::RunProgram(KESTOMIR_CLI, args, folder.Path(), environment);
    }
    kestomir::testing::CTempFolder folder;
    std::string config = (folder / "config").string();
};

TEST_F(MathCli, DefineListDeleteAndConstants) {
    SRun run = Run({"math", "define", "Accel", "DERIVE(SPEED / 3.6)", "--unit", "m/s2", "--low", "-20",
                    "--top", "20", "--decimals", "3", "--comment", "longitudinal", "--config", config});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Run({"math", "define", "Ratio", "RPM / \"Wheel Speed\"", "--config", config}).status, 0);
    ASSERT_EQ(Run({"math", "constant", "G", "9.81", "--comment", "gravity", "--config", config}).status, 0);
    run = Run({"math", "list", "--config", config});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "function\tAccel\tDERIVE(SPEED / 3.6)\t-20\t20\t3\tm/s2\tlongitudinal\n"
              "function\tRatio\tRPM / \"Wheel Speed\"\t0\t100\t2\t\t\n"
              "constant\tG\t9.81\tgravity\n");
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(config) / "MATHFUNC.DAT"), 2u * 565);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(config) / "MATHCONS.IDX"), 28u);

    ASSERT_EQ(Run({"math", "delete", "Accel", "--config", config}).status, 0);
    ASSERT_EQ(Run({"math", "delete", "G", "--constant", "--config", config}).status, 0);
    run = Run({"math", "list", "--config", config});
    EXPECT_EQ(run.out, "function\tRatio\tRPM / \"Wheel Speed\"\t0\t100\t2\t\t\n");
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(config) / "MATHFUNC.DAT"), 2u * 565);
    run = Run({"math", "delete", "Accel", "--config", config});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Accel"), std::string::npos);
}

TEST_F(MathCli, RefusalsAndUsage) {
    struct SCase {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"math", "define", "Bad", "1 +"}, 1, "Syntax error!"},
        {{"math", "define", "Bad", "-1"}, 1, "Syntax error!"},
        {{"math", "define", "Self", "@Self * 2"}, 1, "'Self' calls itself"},
        {{"math", "define", "XXXDeleted", "1"}, 1, "marks deleted entries"},
        {{"math", "define", "ABCDEFGHIJKLMNOPQRSTU", "1"}, 1, "longer than 20 characters"},
        {{"math", "define", "Ok", "1", "--decimals", "x"}, 2, "--decimals"},
        {{"math", "define", "Ok"}, 2, "NAME and EXPRESSION"},
        {{"math", "constant", "G", "nine"}, 2, "number"},
        {{"math", "list", "extra"}, 2, "no arguments"},
        {{"math", "frobnicate"}, 2, "unknown math command"},
        {{"math"}, 2, "define, delete, list or constant"},
        {{"math", "list", "--bogus"}, 2, "unknown option"},
    };
    for (SCase& c : cases) {
        c.args.push_back("--config");
        c.args.push_back(config);
        const SRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << " " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(config) / "MATHFUNC.DAT"));
}

TEST_F(MathCli, DefaultFolderFollowsXdgConfigHome) {
    const std::string environment = "XDG_CONFIG_HOME=" + Quote(folder.Path().string());
    ASSERT_EQ(Run({"math", "constant", "Pi", "3.5"}, environment).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Kestomir" / "Config" / "MATHCONS.DAT"));
    EXPECT_EQ(Run({"math", "list"}, environment).out, "constant\tPi\t3.5\t\n");
    // Numbers are read and written with a decimal point whatever the locale.
    EXPECT_EQ(Run({"math", "list"}, environment + " LC_ALL=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8").out,
              "constant\tPi\t3.5\t\n");
}

TEST_F(MathCli, HelpDocumentsTheMathCommands) {
    const SRun run = Run({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"math define NAME EXPRESSION", "math delete NAME", "math list",
                             "math constant NAME VALUE", "--config DIR", "$XDG_CONFIG_HOME/Kestomir/Config",
                             "POW( #c:channel, #f:exponential )", "no leading point", "are gaps"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

}  // namespace
