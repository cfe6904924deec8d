// vantor-cli --online as a production line runs it: the simulator on a pseudo-terminal, the real
// link library, and the connect questions answered from the command line.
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
#include <string>
#include <vector>

#include "CliProcess.h"
#include "EcusimProcess.h"
#include "common/SettingsStore.h"

extern char** environ;

namespace vantor::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEcusim = VANTOR_CLI_ECUSIM;
const std::string kEcutalk = VANTOR_CLI_ECUTALK;
const std::string kTitle = "VANTOR DEMO ECU  CAL 2.7 R01    ";

class VantorCliOnline : public ::testing::Test {
  protected:
    // The link library reads its port from the same settings as vantor-cli; the in-process
    // store fixes its folder at first use, so one settings folder serves the whole suite.
    static void SetUpTestSuite() {
        // The folder name carries the process id, and any leftover from an earlier run with that
        // id is removed first. setenv makes this process's settings store use the same folder the
        // CLI children are given through RunCli.
        configHome_ = fs::temp_directory_path() / ("vantor-cli-online-" + std::to_string(::getpid()));
        fs::remove_all(configHome_);
        fs::create_directories(configHome_);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(configHome_, ec);
    }

    // Each test gets a subfolder named after itself for its files and the pseudo-terminal path.
    // The port goes into both COMPort and ExtraCOMPorts, and DLLName is cleared, so a run without
    // --link has no library unless a test writes DLLName itself.
    void SetUp() override {
        folder = configHome_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        scripts = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
        port = (folder / "tty").string();
        common::CQtSettingsStore settings;
        settings.WriteText(common::kVantorKey, "COMPort", port);
        settings.WriteText(common::kVantorKey, "ExtraCOMPorts", port);
        settings.WriteText(common::kVantorKey, "DLLName", "");
    }

    // Starts the simulator on the example calibration with this password area and identity.
    void StartSimulator(const std::string& password, const std::string& identity) {
        // Patches a copy of the example image: 16 bytes at 0x20 take the password area and 16 at
        // 0x30 the identity, each zero-padded or cut to 16. An empty password fills the area with
        // 0xFF bytes, and tests that pass one connect without --password. The size check keeps
        // both offsets inside the image.
        std::vector<unsigned char> image =
            FileBytes(fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal");
        ASSERT_EQ(image.size(), 16384u);
        std::string area = password.empty() ? std::string(16, '\xFF') : password;
        area.resize(16, '\0');
        std::copy(area.begin(), area.end(), image.begin() + 0x20);
        std::string id = identity;
        id.resize(16, '\0');
        std::copy(id.begin(), id.end(), image.begin() + 0x30);
        const fs::path cal = folder / "ecu.cal";
        std::ofstream(cal, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // The simulator serves the patched copy in the test folder, leaving the example file
        // untouched.
        ASSERT_EQ(simulator.Start(kEcusim, port, {"--cal", cal.string()}), "");
    }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    // vantor-cli --online on script with the example script folder, plus extra options.
    SCliResult Online(const fs::path& script, std::vector<std::string> extra = {}, bool withLink = true) {
        std::vector<std::string> args = {"--online"};
        if (withLink) args.insert(args.end(), {"--link", kEcutalk});
        args.insert(args.end(), {"--scripts", scripts.string(), "--run", script.string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(configHome_, folder, args);
    }

    // Prints every title byte, then the error number, so a clean connected run prints
    // title=[kTitle] error=0.
    fs::path TitleScript() {
        return Write("title.lua",
                     "local t = {}\n"
                     "for i = 0, TITLELENGTH - 1 do t[#t + 1] = string.char(GetByte(TITLEOFFSET + i)) end\n"
                     "print('title=[' .. table.concat(t) .. '] error=' .. GetError())\n");
    }

    // Shared by every test in the suite; set once in SetUpTestSuite and removed in
    // TearDownTestSuite.
    static inline fs::path configHome_;
    fs::path folder;
    fs::path scripts;
    std::string port;
    testsupport::CEcusimProcess simulator;
};

TEST_F(VantorCliOnline, ScriptReadsAndWritesTheEcu) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", "VTR27-DEMO-0001"));
    const fs::path write =
        Write("write.lua",
              "local t = {}\n"
              "for i = 0, TITLELENGTH - 1 do t[#t + 1] = string.char(GetByte(TITLEOFFSET + i)) end\n"
              "print('title=[' .. table.concat(t) .. ']')\n"
              "print('before=' .. GetByte(0x3FF0))\n"
              "SetByte(0x3FF0, 0xA5)\n"
              "print('error=' .. GetError())\n");
    // With --verbose, standard error carries the Connected line with the title, while standard
    // output holds only what the script printed.
    const SCliResult first = Online(write, {"--verbose"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "title=[" + kTitle + "]\nbefore=0\nerror=0\n");
    EXPECT_NE(first.err.find("Vantor - Connected : " + kTitle), std::string::npos) << first.err;

    // A second run is a fresh connection: the byte was written to the ECU, not to an image.
    const SCliResult second = Online(Write("read.lua", "print('after=' .. GetByte(0x3FF0))\n"));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "after=165\n");
}

TEST_F(VantorCliOnline, LinkLibraryFromTheSettingOrMissing) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", "VTR27-DEMO-0001"));
    const fs::path script = TitleScript();

    // Exit code 4 covers both a missing library and one that cannot be loaded; standard output
    // stays empty because the script never runs.
    const SCliResult none = Online(script, {}, false);
    EXPECT_EQ(none.exitCode, 4);
    EXPECT_NE(none.err.find("no link library"), std::string::npos) << none.err;
    EXPECT_EQ(none.out, "");

    const SCliResult bad = Online(script, {"--link", (folder / "missing.so").string()}, false);
    EXPECT_EQ(bad.exitCode, 4);
    EXPECT_NE(bad.err.find("cannot load the link library"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out, "");

    // Once DLLName names the library, the same run without --link connects.
    common::CQtSettingsStore().WriteText(common::kVantorKey, "DLLName", kEcutalk);
    const SCliResult fromSetting = Online(script, {}, false);
    ASSERT_EQ(fromSetting.exitCode, 0) << fromSetting.err;
    EXPECT_EQ(fromSetting.out, "title=[" + kTitle + "] error=0\n");
}

TEST_F(VantorCliOnline, NoBoxOnThePortFailsTheConnection) {
    // No simulator: the library finds no box, the script never runs, and the message says where
    // the port comes from and how to give another.
    const SCliResult r = Online(TitleScript());
    // Exit 5 marks a failed connection; the message quotes the port and names both the COMPort
    // setting and the --port option.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\"" + port + "\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("COMPort"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--port PATH"), std::string::npos) << r.err;
}

TEST_F(VantorCliOnline, PortOptionIsUsedInsteadOfTheSettingForOneRun) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", "VTR27-DEMO-0001"));
    // The setting names a port without a box, and the search has nowhere else to look.
    const std::string elsewhere = (folder / "no-box-here").string();
    // The setting points elsewhere and ExtraCOMPorts is emptied, so the search cannot reach the
    // simulator's port.
    common::CQtSettingsStore settings;
    settings.WriteText(common::kVantorKey, "COMPort", elsewhere);
    settings.WriteText(common::kVantorKey, "ExtraCOMPorts", "");

    const SCliResult withoutPort = Online(TitleScript());
    EXPECT_EQ(withoutPort.exitCode, 5) << withoutPort.err;
    EXPECT_NE(withoutPort.err.find("\"" + elsewhere + "\""), std::string::npos) << withoutPort.err;
    settings.WriteText(common::kVantorKey, "COMPort", elsewhere);  // the search may have rewritten it

    // --port applies to this run only: it connects, and the setting still reads elsewhere
    // afterwards.
    const SCliResult withPort = Online(TitleScript(), {"--port", port});
    ASSERT_EQ(withPort.exitCode, 0) << withPort.err;
    EXPECT_EQ(withPort.out, "title=[" + kTitle + "] error=0\n");
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "COMPort"), elsewhere);

    // Offline there is no port to choose.
    const SCliResult offline =
        RunCli(configHome_, folder,
               {"--scripts", scripts.string(), "--run", TitleScript().string(), "--port", port});
    // --port without --online is a usage error with exit 2.
    EXPECT_EQ(offline.exitCode, 2);
    EXPECT_NE(offline.err.find("need --online"), std::string::npos) << offline.err;
}

TEST_F(VantorCliOnline, PasswordIsAskedOfTheOptionsAndNeverShown) {
    const std::string password = "Pit-L4ne-Key";
    ASSERT_NO_FATAL_FAILURE(StartSimulator(password, "VTR27-DEMO-0001"));
    // The script also shows the process's own command line, as a process listing would.
    const fs::path script =
        Write("title.lua",
              "local t = {}\n"
              "for i = 0, TITLELENGTH - 1 do t[#t + 1] = string.char(GetByte(TITLEOFFSET + i)) end\n"
              "print('title=[' .. table.concat(t) .. '] error=' .. GetError())\n"
              "local f = io.open('/proc/self/cmdline', 'rb')\n"
              "print((f:read('*a'):gsub('%z', ' ')))\n"
              "f:close()\n");
    // Rows: no password gives exit 5 with a prompt naming --password; a wrong-case password gives
    // the refusal; the right one connects. The script prints /proc/self/cmdline, which shows the
    // 12-character password replaced by 12 x's. No row shows the password or the wrong guess on
    // either stream.
    struct SCase {
        std::vector<std::string> extra;
        int exitCode;
        const char* errorText;  // in standard error; nullptr: connected
    } const cases[] = {
        {{}, 5, "the ECU asks for a password (--password TEXT)"},
        {{"--password", "pit-l4ne-key"}, 5, "Incorrect Password - ECU offline"},
        {{"--password", password, "--verbose"}, 0, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.extra));
        const SCliResult r = Online(script, c.extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.errorText != nullptr) {
            EXPECT_NE(r.err.find(c.errorText), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << "refused: the script does not run";
        } else {
            // rfind with position 0 tests that the output starts with the title line; the
            // command-line line follows it.
            EXPECT_EQ(r.out.rfind("title=[" + kTitle + "] error=0\n", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--password xxxxxxxxxxxx --verbose"), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.out.find(password), std::string::npos);
        EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("pit-l4ne-key"), std::string::npos) << r.err;
    }
}

TEST_F(VantorCliOnline, DifferentIdentityNeedsAcceptIdMismatch) {
    // The simulator reports an identity other than the other tests use; without
    // --accept-id-mismatch the run is refused with exit 5 and a message naming the verification
    // script, the identity and the option.
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", "VTR31-RACE-0007"));
    const fs::path script = Write("id.lua", "print('id=' .. GetECUSoftwareID())\n");

    const SCliResult refused = Online(script);
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("Scripts/ECU Version Verification"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("\"VTR31-RACE-0007\""), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--accept-id-mismatch"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");

    const SCliResult accepted = Online(script, {"--accept-id-mismatch"});
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(accepted.out, "id=VTR31-RACE-0007\n");
}

TEST_F(VantorCliOnline, GoingOfflineDuringTheScriptFailsTheRun) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", "VTR27-DEMO-0001"));
    // After Disconnect() the run ends with exit 6 and both messages; output printed before the
    // call is kept at the start of standard output.
    const SCliResult r =
        Online(Write("drop.lua", "print('before')\nDisconnect()\nprint('after', GetByte(0))\n"));
    EXPECT_EQ(r.exitCode, 6) << r.err;
    EXPECT_EQ(r.out.rfind("before\n", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("Lost communications with ECU - going offline"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the ECU went offline while the script ran"), std::string::npos) << r.err;
}

// Option errors need no ECU.
TEST_F(VantorCliOnline, OnlineOptionMistakesAreUsageErrors) {
    const std::string script = TitleScript().string();
    const std::string dir = scripts.string();
    // A 16-byte zero file serves as the --cal and --save argument; each row must fail with exit 2
    // and print nothing to standard output.
    const std::string cal = Write("x.cal", std::string(16, '\0')).string();
    struct SCase {
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {{"--online", "--scripts", dir, "--cal", cal, "--run", script}, "--online cannot be used with --cal"},
        {{"--online", "--scripts", dir, "--run", script, "--save", cal},
         "--online cannot be used with --save"},
        {{"--scripts", dir, "--run", script, "--link", kEcutalk}, "need --online"},
        {{"--scripts", dir, "--run", script, "--password", "abc"}, "need --online"},
        {{"--scripts", dir, "--run", script, "--accept-id-mismatch"}, "need --online"},
        {{"--online", "--scripts", dir, "--run", script, "--password"}, "--password needs a value"},
        {{"--online", "--scripts", dir, "--run", script, "--password", ""}, "--password needs a value"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const SCliResult r = RunCli(configHome_, folder, c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // --help exits 0 and lists every online option.
    const SCliResult help = RunCli(configHome_, folder, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--online", "--link FILE", "--port PATH", "--password TEXT", "--accept-id-mismatch"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vantor::cli::testing
