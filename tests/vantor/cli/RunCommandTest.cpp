// vantor-cli run as tuners run it: a script reads and edits a calibration, the image is saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliProcess.h"

namespace {

namespace fs = std::filesystem;

using vantor::cli::testing::FileBytes;
using vantor::cli::testing::FileText;
using SResult = vantor::cli::testing::SCliResult;

class VantorCliRun : public ::testing::Test {
  protected:
    VantorCliRun() {
        folder =
            fs::temp_directory_path() / ("vantor-cli-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        scripts = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
    }
    ~VantorCliRun() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    SResult Cli(const std::vector<std::string>& args) {
        return vantor::cli::testing::RunCli(folder / "config", folder, args);
    }

    static std::string Text(const fs::path& path) { return FileText(path); }
    static std::vector<unsigned char> Bytes(const fs::path& path) { return FileBytes(path); }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    // A calibration as the examples build it: 16384 zero bytes with the header filled in.
    fs::path ExampleCalibration() {
        const fs::path cal = folder / "example.cal";
        std::ofstream(cal, std::ios::binary) << std::string(16384, '\0');
        const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run",
                               (fs::path(SUITE_EXAMPLES_DIR) / "tools" / "cal_header.lua").string(), "--save",
                               cal.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return cal;
    }

    fs::path folder;
    fs::path scripts;
};

TEST_F(VantorCliRun, ScriptReadsEditsAndSavesTheCalibration) {
    const fs::path cal = ExampleCalibration();
    const fs::path script =
        Write("edit.lua",
              "local t = {}\n"
              "for i = 0, TITLELENGTH - 1 do t[#t + 1] = string.char(GetByte(TITLEOFFSET + i)) end\n"
              "print('title=[' .. table.concat(t) .. ']')\n"
              "print('id=' .. GetECUSoftwareID())\n"
              "print('password=' .. GetByte(PASSWORDOFFSET))\n"
              "SetWord(0x100, 0x1234)\n"
              "SetByte(0x3FFF, 0x5A)\n"
              "print('word=' .. GetWord(0x100) .. ' error=' .. GetError())\n");
    const fs::path saved = folder / "edited.cal";
    const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run", script.string(),
                           "--save", saved.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "title=[VANTOR DEMO ECU  CAL 2.7 R01    ]\n"
              "id=VTR27-DEMO-0001\n"
              "password=255\n"
              "word=4660 error=0\n");
    const std::vector<unsigned char> bytes = Bytes(saved);
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(bytes[0x100], 0x12);  // big-endian, as constants.lua declares
    EXPECT_EQ(bytes[0x101], 0x34);
    EXPECT_EQ(bytes[0x3FFF], 0x5A);
    EXPECT_EQ(bytes[0], 'V');
    // The input file is untouched.
    EXPECT_EQ(Bytes(cal)[0x100], 0);
}

TEST_F(VantorCliRun, ShortFilesArePaddedToSaveCalLength) {
    const fs::path cal = Write("short.cal", std::string(100, '\x07'));
    const fs::path script = Write("noop.lua", "print(GetByte(99), GetByte(100))\n");
    const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run", script.string(),
                           "--save", cal.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "7\t0\n");
    EXPECT_EQ(Bytes(cal).size(), 16384u);
}

TEST_F(VantorCliRun, ScriptErrorsExitNonZeroWithTheLuaMessage) {
    const fs::path cal = Write("x.cal", std::string(16, '\0'));
    const fs::path script = Write("bad.lua", "print('before')\nlocal a = array.new(2)\narray.get(a, 3)\n");
    const fs::path saved = folder / "never.cal";
    const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run", script.string(),
                           "--save", saved.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("bad.lua:3:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("index out of range"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(saved));

    const SResult syntax =
        Cli({"--scripts", scripts.string(), "--run", Write("syntax.lua", "x = = 1\n").string()});
    EXPECT_EQ(syntax.exitCode, 1);
    EXPECT_NE(syntax.err.find("syntax.lua:1:"), std::string::npos) << syntax.err;
}

TEST_F(VantorCliRun, RunsAreBoundedAndTheBoundCanBeRaised) {
    const fs::path looping = folder / "looping";
    fs::create_directories(looping);
    std::ofstream(looping / "constants.lua") << "TITLELENGTH = 32\nwhile true do end\n";
    const fs::path ok = Write("ok.lua", "print('ran')\n");
    // A constants.lua that never ends stops the run as a script error instead of freezing it.
    const SResult stopped =
        Cli({"--scripts", looping.string(), "--run", ok.string(), "--max-instructions", "100000"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "");
    EXPECT_NE(stopped.err.find("Script error in constants.lua: "), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("constants.lua:2: instruction limit reached"), std::string::npos)
        << stopped.err;

    // The script itself: bounded, and unbounded with 0 for long batch work.
    const fs::path work = Write("work.lua", "local n = 0 for i = 1, 200000 do n = n + i end print(n)\n");
    const SResult bounded =
        Cli({"--scripts", scripts.string(), "--run", work.string(), "--max-instructions", "100000"});
    EXPECT_EQ(bounded.exitCode, 1);
    EXPECT_NE(bounded.err.find("work.lua:1: instruction limit reached"), std::string::npos) << bounded.err;
    const SResult unbounded =
        Cli({"--scripts", scripts.string(), "--run", work.string(), "--max-instructions", "0"});
    EXPECT_EQ(unbounded.exitCode, 0) << unbounded.err;
    EXPECT_EQ(unbounded.out, "20000100000\n");
    const SResult byDefault = Cli({"--scripts", scripts.string(), "--run", work.string()});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;

    for (const char* bad : {"-1", "ten", "12x", ""}) {
        const SResult r =
            Cli({"--scripts", scripts.string(), "--run", ok.string(), "--max-instructions", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--max-instructions needs a whole number"), std::string::npos) << r.err;
    }
    EXPECT_NE(Cli({"--help"}).out.find("--max-instructions N"), std::string::npos);
}

TEST_F(VantorCliRun, UsageAndFileErrors) {
    const SResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vantor-cli --scripts DIR"), std::string::npos);

    const SResult unknown = Cli({"--scripts", scripts.string(), "--frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown option \"--frobnicate\""), std::string::npos) << unknown.err;
    EXPECT_EQ(Cli({"--scripts", scripts.string()}).exitCode, 2);  // nothing to run
    EXPECT_EQ(Cli({}).exitCode, 2);

    const fs::path script = Write("ok.lua", "print('ok')\n");
    const SResult missingCal = Cli({"--scripts", scripts.string(), "--cal", (folder / "missing.cal").string(),
                                    "--run", script.string()});
    EXPECT_EQ(missingCal.exitCode, 3);
    EXPECT_NE(missingCal.err.find("cannot load calibration"), std::string::npos);

    const SResult badSave =
        Cli({"--scripts", scripts.string(), "--cal", Write("a.cal", "abc").string(), "--run", script.string(),
             "--save", (folder / "no" / "such" / "dir.cal").string()});
    EXPECT_EQ(badSave.exitCode, 3);
    EXPECT_NE(badSave.err.find("cannot save"), std::string::npos);

    // Without a calibration the script still runs, offline: reads fail with error 6.
    const SResult offline = Cli({"--scripts", scripts.string(), "--run",
                                 Write("off.lua", "GetByte(0) print(GetError())\n").string()});
    EXPECT_EQ(offline.exitCode, 0) << offline.err;
    EXPECT_EQ(offline.out, "6\n");
}

TEST_F(VantorCliRun, SubcommandsAreRoutedOrReportedMissing) {
    for (const char* command : {"check-scripts", "map"}) {
        const SResult r = Cli({command, "--help"});
        // Built in: the subcommand answers itself; missing: the dispatcher says so.
        if (r.err.find("not available in this build") != std::string::npos) {
            EXPECT_EQ(r.exitCode, 2) << command;
            EXPECT_EQ(r.err, std::string("vantor-cli: \"") + command + "\" is not available in this build\n");
        } else {
            EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << command << ": " << r.err;
        }
    }
}

}  // namespace
