// The program's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramOptions.h"

namespace ecusim::test {
namespace {

// Puts the default calibration path last and makes it empty unless a test passes one, so most
// tests get no default calibration file.
bool Parse(const std::vector<std::string>& arguments, SProgramOptions& options, std::string& error,
           const std::string& defaultCalibration = "") {
    return ParseProgramOptions(arguments, defaultCalibration, options, error);
}

// --no-cal empties the calibration path, and --relay-always turns off requireGo. "late:250ms,@4"
// sets the late fault at the fourth answer with 0.25 s of delay, and "drop:3" sets drop.next to 3.
TEST(ProgramOptions, EveryOptionReachesItsSetting) {
    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--link",         "/tmp/x",     "--baud",
                       "115200",         "--no-cal",   "--base",
                       "0x50000",        "--identity", "BOX",
                       "--echo-q",       "--can-rate", "2",
                       "--ecu-can-rate", "1",          "--relay-always",
                       "--fault",        "drop:3",     "--fault",
                       "late:250ms,@4",  "--seed",     "42",
                       "--verbose"},
                      options, error))
        << error;
    EXPECT_EQ(options.linkPath, "/tmp/x");
    EXPECT_EQ(options.box.serialBaud, 115200u);
    EXPECT_EQ(options.box.calibrationPath, "");
    EXPECT_EQ(options.box.baseAddress, 0x50000u);
    EXPECT_EQ(options.box.identity, "BOX");
    EXPECT_TRUE(options.box.echoIdentity);
    EXPECT_EQ(options.box.canBitRateCode, 2);
    EXPECT_EQ(options.box.ecuCanBitRateCode, 1);
    EXPECT_FALSE(options.box.requireGo);
    EXPECT_EQ(options.faults.drop.next, 3u);
    EXPECT_EQ(options.faults.late.at, 4u);
    EXPECT_DOUBLE_EQ(options.faults.lateSeconds, 0.25);
    EXPECT_EQ(options.box.seed, 42u);
    EXPECT_TRUE(options.verbose);
}

// The default calibration is taken only when its file exists: an existing file fills
// calibrationPath, a missing one leaves it empty, and --no-cal empties it even when the file
// exists. The default rate is 234000 and requireGo is on.
TEST(ProgramOptions, DefaultsAndTheExampleCalibration) {
    const auto folder = std::filesystem::temp_directory_path() / "ecusim-options-test";
    std::filesystem::create_directories(folder);
    const auto calibration = (folder / "example.cal").string();
    std::ofstream(calibration) << "x";

    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--link", "p"}, options, error, calibration));
    EXPECT_EQ(options.box.serialBaud, 234000u);
    EXPECT_EQ(options.box.calibrationPath, calibration);
    EXPECT_TRUE(options.box.requireGo);
    EXPECT_FALSE(options.verbose);

    SProgramOptions missing;
    ASSERT_TRUE(Parse({"--link", "p"}, missing, error, (folder / "none.cal").string()));
    EXPECT_EQ(missing.box.calibrationPath, "");

    SProgramOptions blank;
    ASSERT_TRUE(Parse({"--link", "p", "--no-cal"}, blank, error, calibration));
    EXPECT_EQ(blank.box.calibrationPath, "");
    // The folder has a fixed name, so it is removed here so the next run starts from nothing.
    std::filesystem::remove_all(folder);
}

// Each of these command lines must fail and must also leave a reason in error: a missing or empty
// --link value, a rate that is not a positive number, a base address or CAN rate out of range, an
// empty identity or one holding a carriage return, an unknown fault, an oversized seed, a
// calibration file that does not exist, and an unknown option.
TEST(ProgramOptions, BadCommandLinesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--link"},
        {"--link", "p", "--baud", "fast"},
        {"--link", "p", "--baud", "0"},
        {"--link", "p", "--base", "0x7f000"},
        {"--link", "p", "--can-rate", "3"},
        {"--link", "p", "--identity", ""},
        {"--link", "p", "--identity", std::string("a\rb")},
        {"--link", "p", "--fault", "explode"},
        {"--link", "p", "--seed", "99999999999"},
        {"--link", "p", "--cal", "/nonexistent/file.cal"},
        {"--link", "p", "--frobnicate"},
    };
    for (const auto& arguments : bad) {
        SProgramOptions options;
        std::string error;
        EXPECT_FALSE(Parse(arguments, options, error)) << ::testing::PrintToString(arguments);
        EXPECT_FALSE(error.empty());
    }
}

// The guard takes exactly 16 hex digits and reads them as one 64-bit value. Four digits, seventeen
// digits, or a "g" among them are each refused with the same message.
TEST(ProgramOptions, ProgrammingGuardTakesSixteenDigits) {
    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--link", "x", "--prog-guard", "0123456789ABCDEF"}, options, error)) << error;
    EXPECT_EQ(options.box.programmingGuard, 0x0123456789ABCDEFull);
    for (const char* bad : {"0123", "0123456789abcdefa", "0123456789abcdeg"}) {
        SProgramOptions refused;
        EXPECT_FALSE(Parse({"--link", "x", "--prog-guard", bad}, refused, error)) << bad;
        EXPECT_EQ(error, "--prog-guard takes 16 hexadecimal digits");
    }
}

// --help parses without --link and only sets the help flag. The help text must name every option,
// the fault names, the ready line and both user signals.
TEST(ProgramOptions, HelpNeedsNoLinkAndNamesEveryOption) {
    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--help"}, options, error));
    EXPECT_TRUE(options.help);
    const std::string help = ProgramHelp();
    for (const char* option :
         {"--link",       "--baud",          "--cal",          "--no-cal",       "--base",       "--identity",
          "--echo-q",     "--can-rate",      "--ecu-can-rate", "--relay-always", "--fault",      "--seed",
          "--verbose",    "--help",          "vanish-after",   "ready",          "--prog-guard", "no-ack",
          "garble-frame", "vanish-at-frame", "SIGUSR1",        "SIGUSR2"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace ecusim::test
