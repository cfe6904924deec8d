// vantor-cli download-logs against the simulator on a pseudo-terminal through the real link library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "EcusimProcess.h"

namespace vantor::cli::testing {
namespace {

namespace fs = std::filesystem;

// Writes the bytes exactly as given, used to place recordings in the folder the simulator serves
// as the box.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Byte i is (i*13 + seed) & 0xFF, so each seed gives distinct content that a copy can be compared
// against byte for byte; e.g. i = 2, seed 1 gives 27.
std::string Bytes(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + seed) & 0xFF);
    return bytes;
}

class VantorCliDownloadLogs : public ::testing::Test {
  protected:
    // Each test gets its own root holding the settings folder given to the CLI as its config home,
    // the box folder the simulator serves, and scratch for captured output. The settings name
    // root/link as the serial port and root/data as the data folder, where download-logs copies
    // when --to is not given.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cli-logs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer.
        root = ::mkdtemp(pattern.data());
        for (const char* sub : {"config/Morvane Ltd", "box", "scratch"}) fs::create_directories(root / sub);
        std::ofstream(root / "config" / "Morvane Ltd" / "Vantor2.conf")
            << "[General]\nCOMPort=" << (root / "link").string() << "\n";
        std::ofstream(root / "config" / "Morvane Ltd" / "Kestomir.conf")
            << "[Directories]\nData=" << (root / "data").string() << "\n";
        WriteFile(root / "box" / "LOG0001.dtt", Bytes(3000, 1));
        WriteFile(root / "box" / "LOG0001.dtd", Bytes(9000, 2));
    }
    void TearDown() override {
        sim.Stop();
        std::error_code error;
        fs::remove_all(root, error);
    }
    void StartSimulator(std::vector<std::string> options = {}) {
        // --no-cal and the box folder go before any test-specific options.
        options.insert(options.begin(), {"--no-cal", "--log-files", (root / "box").string()});
        // Start returns an empty string on success, otherwise a message that the assertion prints.
        ASSERT_EQ(sim.Start(VANTOR_CLI_ECUSIM, (root / "link").string(), options), "");
    }
    SCliResult Run(std::vector<std::string> args) {
        // Every run names the link library, so no test depends on a library setting.
        args.insert(args.begin(), {"download-logs", "--link", VANTOR_CLI_ECUTALK});
        return RunCli(root / "config", root / "scratch", args);
    }
    // Raw text of the settings file holding the data folder, compared before and after a run to
    // show it was not rewritten.
    std::string DataSetting() const { return FileText(root / "config" / "Morvane Ltd" / "Kestomir.conf"); }

    fs::path root;
    testsupport::CEcusimProcess sim;
};

TEST_F(VantorCliDownloadLogs, CopiesIntoTheDataFolderOnceAndLeavesTheBoxAlone) {
    StartSimulator();
    const SCliResult first = Run({});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The sizes match the files written in SetUp; the second run copies nothing because each file
    // is already there at its size.
    EXPECT_NE(first.out.find("copied LOG0001.dtd (9000 bytes)\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("copied LOG0001.dtt (3000 bytes)\n"), std::string::npos);
    EXPECT_NE(first.out.find("2 files copied to " + (root / "data").string()), std::string::npos);
    EXPECT_EQ(FileText(root / "data" / "LOG0001.dtd"), Bytes(9000, 2));
    EXPECT_EQ(FileText(root / "data" / "LOG0001.dtt"), Bytes(3000, 1));
    EXPECT_TRUE(fs::exists(root / "box" / "LOG0001.dtd"));

    // Again: everything is here with its size, nothing is copied.
    const SCliResult second = Run({});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("0 files copied"), std::string::npos) << second.out;
}

TEST_F(VantorCliDownloadLogs, ToAnotherFolderAndDeleteFromTheBox) {
    StartSimulator();
    const std::string before = DataSetting();
    // --to names a folder that does not exist yet, and the run creates it; --delete then empties
    // the box.
    const SCliResult r = Run({"--to", (root / "pit" / "logs").string(), "--delete"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FileText(root / "pit" / "logs" / "LOG0001.dtd"), Bytes(9000, 2));
    EXPECT_TRUE(fs::is_empty(root / "box"));
    EXPECT_NE(r.out.find("deleted the recordings from the box"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "data"));
    EXPECT_EQ(DataSetting(), before);  // --to is for this run only
}

TEST_F(VantorCliDownloadLogs, AFileThatDoesNotArriveWholeFailsAndNothingIsDeleted) {
    // The simulator's cut-chunk fault makes a transfer arrive short: the run exits 1, both
    // recordings stay in the box despite --delete, and the data folder stays absent or empty.
    StartSimulator({"--fault", "cut-chunk:@1"});
    const SCliResult r = Run({"--delete"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("Cancelled downloading, user cancelled or there was an error"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(root / "box" / "LOG0001.dtd"));
    EXPECT_TRUE(fs::exists(root / "box" / "LOG0001.dtt"));
    EXPECT_TRUE(!fs::exists(root / "data") || fs::is_empty(root / "data"));
}

TEST_F(VantorCliDownloadLogs, ScriptsReachTheLibraryThroughTheGlobalFunctions) {
    // Here the download goes through script global functions, not the subcommand; both return
    // true, the files land in the default data folder, and the box ends empty.
    StartSimulator({"--cal", (fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal").string()});
    WriteFile(root / "logs.lua",
              "print('download=' .. tostring(DownloadAllLogFilesOverSerial()))\n"
              "print('delete=' .. tostring(DeleteAllLogFilesOverSerial()))\n");
    const SCliResult r =
        RunCli(root / "config", root / "scratch",
               {"--online", "--link", VANTOR_CLI_ECUTALK, "--scripts",
                (fs::path(SUITE_EXAMPLES_DIR) / "scripts").string(), "--run", (root / "logs.lua").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("download=true\ndelete=true\n"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(FileText(root / "data" / "LOG0001.dtd"), Bytes(9000, 2));
    EXPECT_NE(r.err.find("Delete log files: Deleted 2 log files"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(root / "box"));
}

TEST_F(VantorCliDownloadLogs, UsageFolderAndMissingBox) {
    const SCliResult help = RunCli(root / "config", root / "scratch", {"download-logs", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"--delete", "--to DIR", "--link FILE", "--port PATH", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // Exit codes seen here: 0 for --help, 2 for an unknown option or --to without a value, 3 when
    // --to names an existing file, and 5 when no box answers.
    EXPECT_EQ(Run({"--bogus"}).exitCode, 2);
    EXPECT_EQ(Run({"--to"}).exitCode, 2);
    WriteFile(root / "afile", "x");
    EXPECT_EQ(Run({"--to", (root / "afile").string()}).exitCode, 3);
    // No simulator on the link: the box does not answer.
    const SCliResult none = Run({"--port", (root / "nothing").string()});
    EXPECT_EQ(none.exitCode, 5) << none.err;
}

}  // namespace
}  // namespace vantor::cli::testing
