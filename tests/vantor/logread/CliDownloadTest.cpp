// vantor-cli --online --run with a script that calls DownloadLog: the simulator's ECU has logged before
// the connection, and the recording lands in the log folder of the settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CliProcess.h"
#include "EcusimProcess.h"
#include "common/SettingsStore.h"
#include "recording/DataFile.h"

namespace vantor::cli::testing {
namespace {

namespace fs = std::filesystem;

// Gives the run its own configuration home under the temp directory, points the settings at the
// simulator's port, runs a Lua script that calls DownloadLog through the CLI, and then opens the
// single header file that lands in the configured Data folder.
TEST(LogreadCli, ScriptDownloadsTheLoggerMemoryIntoTheLogFolder) {
    // The process id keeps parallel runs apart, and remove_all clears anything a run with the same
    // id left behind.
    const fs::path home = fs::temp_directory_path() / ("logread-cli-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // This is set before the settings store below is built and before the CLI starts, so the
    // values written here are the ones the CLI reads.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // The simulator serves this path, and the same path goes into COMPort and ExtraCOMPorts.
    const std::string port = (home / "tty").string();
    const fs::path logs = home / "logs";
    common::CQtSettingsStore settings;
    settings.WriteText(common::kVantorKey, "COMPort", port);
    settings.WriteText(common::kVantorKey, "ExtraCOMPorts", port);
    settings.WriteText(common::kVantorKey, "DLLName", "");
    // This folder is the one scanned for .dtt files once the CLI returns.
    settings.WriteText(common::kKestomirDirectoriesKey, "Data", logs.string());

    testsupport::CEcusimProcess simulator;
    // A fast line: the ring is 192 KiB of hexadecimal answers.
    ASSERT_EQ(simulator.Start(LOGREAD_ECUSIM, port,
                              {"--cal", std::string(SUITE_EXAMPLES_DIR) + "/calibrations/example.cal",
                               "--log-memory", "300", "--baud", "5000000"},
                              std::chrono::milliseconds(60000)),
              "");
    // The arguments follow the order of the download arguments: control block of 16 bytes, channel
    // records of 84 bytes, the ring, and a header block of 139 bytes. DownloadLog returns 0 on
    // success.
    std::ofstream(home / "download.lua")
        << "print('result=' .. DownloadLog(LOGCONTROL, 16, LOGCHANNELS, 84, LOGRING, LOGRINGLENGTH, "
           "LOGHEADER, 139))\n";
    const SCliResult r =
        RunCli(home, home,
               {"--online", "--link", LOGREAD_ECUTALK, "--scripts",
                std::string(SUITE_EXAMPLES_DIR) + "/scripts", "--run", (home / "download.lua").string()});
    // The simulator is stopped before the assertions, which return early when they fail.
    simulator.Stop();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "result=0\n");

    std::vector<fs::path> headers;
    if (fs::exists(logs))
        for (const auto& e : fs::directory_iterator(logs))
            if (e.path().extension() == ".dtt") headers.push_back(e.path());
    // One header means one recording was written, and r.err holds the CLI's diagnostics.
    ASSERT_EQ(headers.size(), 1u) << r.err;
    EXPECT_NE(r.err.find(headers[0].string() + ": Data File Saved OK"), std::string::npos) << r.err;
    recording::CDataFile file;
    // Open takes the path without its extension.
    ASSERT_TRUE(file.Open(headers[0].parent_path() / headers[0].stem(), true));
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_TRUE(file.CheckLapData()) << file.LastError();
    EXPECT_EQ(file.ChannelCount(), 12);
    EXPECT_GE(file.LapCount(), 2);
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(home, ec);
}

}  // namespace
}  // namespace vantor::cli::testing
