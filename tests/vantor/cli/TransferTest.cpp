// vantor-cli program, save-ecu and compare-ecu as a production line runs them: the simulator on a
// pseudo-terminal, the real link library, the ignition switched when the prompts ask for it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "EcusimProcess.h"
#include "common/SettingsStore.h"

// environ is passed to posix_spawn, so the tool inherits the test's environment, including
// XDG_CONFIG_HOME set in SetUpTestSuite.
extern char** environ;

namespace vantor::cli::testing {
namespace {

namespace fs = std::filesystem;

// Paths of the simulator and the link library, fixed when the test is built.
const std::string kEcusim = VANTOR_CLI_ECUSIM;
const std::string kEcutalk = VANTOR_CLI_ECUTALK;

// vantor-cli with its standard input and error on pipes: a test reacts to what the tool writes
// to standard error (its prompts) while it runs. Every wait has a deadline.
class CInteractiveCli {
  public:
    // Kills and reaps a tool that is still running, so it does not outlive the test. Finish sets
    // pid_ to -1 after reaping, which skips this step.
    ~CInteractiveCli() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, err_})
            if (fd >= 0) ::close(fd);
    }
    // The child's stdin is the read end of one pipe and its stderr the write end of another.
    // Stdout goes to outFile, so the test only has to drain stderr. In the child, the parent's
    // pipe ends are closed.
    bool Start(const std::vector<std::string>& args, const fs::path& outFile) {
        int in[2], err[2];
        if (::pipe(in) != 0 || ::pipe(err) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all = {VANTOR_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings held by all, which stays alive until posix_spawn returns.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, VANTOR_CLI_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(err[1]);
        // The parent keeps only the stdin writer and the stderr reader. Its copies of the child's
        // ends are closed above, so reads on err_ return 0 once the tool exits.
        in_ = in[1];
        err_ = err[0];
        return rc == 0;
    }
    // Reads standard error until text appears (true) or the deadline passes.
    bool WaitFor(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(60)) {
        // The search starts at seen_, just past the previous match, so waiting for the same prompt
        // twice needs it to appear twice.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (stderrText.find(text, seen_) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{err_, POLLIN, 0};
            // On a poll timeout or interruption the loop goes back and checks the deadline again.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(err_, buffer, sizeof buffer);
            // End of file or a read error means no more stderr will come, so the text can no
            // longer appear.
            if (n <= 0) return false;
            stderrText.append(buffer, static_cast<std::size_t>(n));
        }
        // Moves seen_ past this match. If stderrText is "abcPROMPT" and text is "PROMPT", seen_
        // becomes 9.
        seen_ = stderrText.find(text, seen_) + text.size();
        return true;
    }
    // Sends text to the tool's stdin; "\n" answers an OK prompt. The byte count is discarded.
    void Type(const std::string& text) { [[maybe_unused]] auto n = ::write(in_, text.data(), text.size()); }
    // The exit status (-1 when it had to be killed at the deadline).
    int Finish(std::chrono::seconds deadline = std::chrono::seconds(90)) {
        // Polls stderr in 20 ms steps between non-blocking waitpid calls, so the tool never stalls
        // on a full stderr pipe while the test waits.
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            char buffer[4096];
            pollfd p{err_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                const ssize_t n = ::read(err_, buffer, sizeof buffer);
                if (n > 0) stderrText.append(buffer, static_cast<std::size_t>(n));
            }
            int status = 0;
            // Once the tool is reaped, reads the rest of stderr until end of file, so stderrText
            // holds everything.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (true) {
                    const ssize_t n = ::read(err_, buffer, sizeof buffer);
                    if (n <= 0) break;
                    stderrText.append(buffer, static_cast<std::size_t>(n));
                }
                // Death by a signal also returns -1, the same as a timeout.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // At the deadline it returns -1 and leaves the tool to the destructor, which kills it.
            if (std::chrono::steady_clock::now() > end) return -1;
        }
    }
    // All stderr read so far; public so that tests can print it when an assertion fails.
    std::string stderrText;

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int err_ = -1;
    std::size_t seen_ = 0;
};

class VantorCliTransfer : public ::testing::Test {
  protected:
    // One config home per test process, exported as XDG_CONFIG_HOME before any test. The settings
    // written in SetUp and the tools spawned with environ then see the same place.
    static void SetUpTestSuite() {
        configHome_ = fs::temp_directory_path() / ("vantor-cli-transfer-" + std::to_string(::getpid()));
        fs::remove_all(configHome_);
        fs::create_directories(configHome_);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(configHome_, ec);
    }
    // Each test gets a folder under the config home. port is the path given both to the simulator
    // and to the tool as its COMPort setting.
    void SetUp() override {
        folder = configHome_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        scripts = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
        port = (folder / "tty").string();
        common::CQtSettingsStore settings;
        settings.WriteText(common::kVantorKey, "COMPort", port);
        settings.WriteText(common::kVantorKey, "DLLName", "");
        example = FileBytes(fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal");
        // The reference calibration must be 16384 bytes; the comparisons below depend on that
        // length.
        ASSERT_EQ(example.size(), 16384u);
    }
    fs::path WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    }
    // Prepends the command, the example scripts and the link library, so every call goes through
    // the same link setup.
    SCliResult Cli(const std::string& command, const std::vector<std::string>& rest) {
        std::vector<std::string> args = {command, "--scripts", scripts.string(), "--link", kEcutalk};
        args.insert(args.end(), rest.begin(), rest.end());
        return RunCli(configHome_, folder, args);
    }

    static inline fs::path configHome_;
    fs::path folder;
    fs::path scripts;
    std::string port;
    std::vector<unsigned char> example;
    testsupport::CEcusimProcess simulator;
};

// Programs an edited calibration through the ignition prompts, then checks that the ECU holds it.
TEST_F(VantorCliTransfer, ProgramPutsTheCalibrationIntoFlashAndConnectsAgain) {
    ASSERT_EQ(
        simulator.Start(kEcusim, port,
                        {"--cal", (fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal").string()}),
        "");
    // A calibration the ECU does not hold yet: the example with other values in its maps.
    std::vector<unsigned char> edited = example;
    // XOR with 0x5A changes every byte in 0x1000..0x10FF, since x ^ 0x5A never equals x.
    for (std::size_t i = 0x1000; i < 0x1100; ++i) edited[i] = static_cast<unsigned char>(edited[i] ^ 0x5A);
    const fs::path file = WriteBytes("edited.cal", edited);
    // Exit 1 (different) before programming shows that the later "same" result comes from
    // programming.
    ASSERT_EQ(Cli("compare-ecu", {file.string()}).exitCode, 1);

    CInteractiveCli cli;
    ASSERT_TRUE(cli.Start({"program", "--scripts", scripts.string(), "--link", kEcutalk, file.string()},
                          folder / "program-out.txt"));
    // After the off prompt the simulator gets SIGUSR1 and a newline answers OK; after the on
    // prompt it gets SIGUSR2.
    ASSERT_TRUE(cli.WaitFor("Switch OFF ignition, wait for ECU to shutdown, then press OK"))
        << cli.stderrText;
    ::kill(simulator.Pid(), SIGUSR1);
    cli.Type("\n");
    ASSERT_TRUE(cli.WaitFor("Switch ON ignition")) << cli.stderrText;
    ::kill(simulator.Pid(), SIGUSR2);
    ASSERT_EQ(cli.Finish(), 0) << cli.stderrText;
    EXPECT_NE(cli.stderrText.find("Programming Completed OK"), std::string::npos) << cli.stderrText;
    EXPECT_NE(cli.stderrText.find("[########################################] 100%"), std::string::npos);
    const std::string out = FileText(folder / "program-out.txt");
    // Stdout reports all 16384 bytes written at address 0x30000.
    EXPECT_NE(out.find("programmed 16384 bytes of " + file.string() + " at 0x30000"), std::string::npos)
        << out;
    EXPECT_NE(out.find("connected again"), std::string::npos) << out;

    // The ECU runs the new calibration: the file and the ECU are the same now, and saving from the
    // ECU gives the file back.
    const SCliResult same = Cli("compare-ecu", {file.string()});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "same\n");
    // Given "back", save-ecu writes back.cal, as the check below reads.
    const SCliResult saved = Cli("save-ecu", {(folder / "back").string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(FileBytes(folder / "back.cal"), edited);
}

TEST_F(VantorCliTransfer, CompareAndSaveReportByExitStatus) {
    ASSERT_EQ(
        simulator.Start(kEcusim, port,
                        {"--cal", (fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal").string()}),
        "");
    const fs::path same = WriteBytes("same.cal", example);
    std::vector<unsigned char> longer = example;
    // Bytes past the first 16384, here set to 0x77, are ignored, so this file still compares the
    // same.
    longer.resize(20000, 0x77);  // bytes beyond the calibration are not examined
    const fs::path sameLonger = WriteBytes("longer.cal", longer);
    std::vector<unsigned char> changed = example;
    // Flips one bit at 0x2345, the smallest possible difference.
    changed[0x2345] ^= 1;
    const fs::path different = WriteBytes("changed.cal", changed);
    // A 100-byte file is refused as the wrong size with exit 3, not reported as different.
    const fs::path shorter =
        WriteBytes("short.cal", std::vector<unsigned char>(example.begin(), example.begin() + 100));

    const SCliResult a = Cli("compare-ecu", {same.string()});
    EXPECT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, "same\n");
    EXPECT_NE(a.err.find("File and ECU are the same!"), std::string::npos);
    EXPECT_EQ(Cli("compare-ecu", {sameLonger.string()}).exitCode, 0);
    const SCliResult b = Cli("compare-ecu", {different.string()});
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_EQ(b.out, "different\n");
    const SCliResult c = Cli("compare-ecu", {shorter.string()});
    EXPECT_EQ(c.exitCode, 3);
    EXPECT_NE(c.err.find("File is the wrong size!"), std::string::npos) << c.err;
    EXPECT_EQ(Cli("compare-ecu", {(folder / "missing.cal").string()}).exitCode, 3);

    const SCliResult saved = Cli("save-ecu", {(folder / "copy.cal").string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(FileBytes(folder / "copy.cal"), example);
    // A save into a missing folder gives exit 3.
    EXPECT_EQ(Cli("save-ecu", {(folder / "no" / "such" / "dir.cal").string()}).exitCode, 3);
}

// No simulator is started and --port points nowhere, so connecting fails with exit 5.
TEST_F(VantorCliTransfer, WithoutABoxNothingConnectsAndNothingIsWritten) {
    const SCliResult save =
        Cli("save-ecu", {(folder / "x.cal").string(), "--port", (folder / "none").string()});
    EXPECT_EQ(save.exitCode, 5) << save.err;
    EXPECT_FALSE(fs::exists(folder / "x.cal"));
    // A missing file given to program gives exit 3 with "cannot read".
    const SCliResult missing = Cli("program", {(folder / "missing.cal").string()});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

TEST_F(VantorCliTransfer, UsageAndHelp) {
    // Each command's help lists the shared options and an exit status section; with no file
    // argument the command is a usage error.
    for (const char* command : {"program", "save-ecu", "compare-ecu"}) {
        const SCliResult help = RunCli(configHome_, folder, {command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const char* option :
             {"--scripts", "--link", "--port", "--password", "--accept-id-mismatch", "Exit status"})
            EXPECT_NE(help.out.find(option), std::string::npos) << command << " " << option;
        EXPECT_EQ(RunCli(configHome_, folder, {command, "--scripts", scripts.string()}).exitCode, 2);
    }
    EXPECT_NE(RunCli(configHome_, folder, {"program", "--help"}).out.find("--ram"), std::string::npos);
    // save-ecu does not accept --ram and returns exit 2 for it.
    EXPECT_EQ(RunCli(configHome_, folder, {"save-ecu", "--ram", "--scripts", "x", "f"}).exitCode, 2);
    // The top-level help names all three transfer commands.
    const SCliResult main = RunCli(configHome_, folder, {"--help"});
    for (const char* command : {"program", "save-ecu", "compare-ecu"})
        EXPECT_NE(main.out.find(command), std::string::npos) << command;
}

}  // namespace
}  // namespace vantor::cli::testing
