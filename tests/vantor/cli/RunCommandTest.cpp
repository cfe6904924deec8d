// vantor-cli run as tuners run it: a script reads and edits a calibration, the image is saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Fixture giving every test its own scratch folder: the constructor wipes and recreates it, and
// the destructor removes it, so files never carry over from one test to the next.
class VantorCliRun : public ::testing::Test {
  protected:
    VantorCliRun() {
        // The name joins the process id and the current test's name, so two test processes, or two
        // tests in one process, never share a folder. For example, pid 4242 running
        // UsageAndFileErrors gives vantor-cli-test-4242-UsageAndFileErrors.
        folder =
            fs::temp_directory_path() / ("vantor-cli-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier process with the same pid and test name, then creates
        // the config subfolder that Cli hands to the tool.
        fs::remove_all(folder);
        fs::create_directories(folder / "config");
        // The example scripts folder comes from the build-time SUITE_EXAMPLES_DIR; most tests pass
        // it as --scripts.
        scripts = fs::path(SUITE_EXAMPLES_DIR) / "scripts";
    }
    ~VantorCliRun() override {
        // The error_code overload of remove_all reports a failed removal instead of throwing, so
        // the destructor cannot throw.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Runs the tool with args, passing folder/config and folder to RunCli, and returns the exit
    // code and both output streams.
    SResult Cli(const std::vector<std::string>& args) {
        return vantor::cli::testing::RunCli(folder / "config", folder, args);
    }

    static std::string Text(const fs::path& path) { return FileText(path); }
    static std::vector<unsigned char> Bytes(const fs::path& path) { return FileBytes(path); }
    // Binary mode keeps the bytes exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the path is returned for use in an argument list.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    // A calibration as the examples build it: 16384 zero bytes with the header filled in.
    fs::path ExampleCalibration() {
        // Writes 16384 zero bytes, then runs cal_header.lua from the examples tools folder with
        // --save set to the same path, so the tool rewrites the file in place with the header.
        const fs::path cal = folder / "example.cal";
        std::ofstream(cal, std::ios::binary) << std::string(16384, '\0');
        const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run",
                               (fs::path(SUITE_EXAMPLES_DIR) / "tools" / "cal_header.lua").string(), "--save",
                               cal.string()});
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void and this one returns the path.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return cal;
    }

    fs::path folder;
    fs::path scripts;
};

// Reads the title byte by byte through TITLEOFFSET and TITLELENGTH, plus the software ID and the
// password byte. It then writes a word and the last byte and checks both the printed lines and the
// saved file.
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
    // ASSERT stops the test on failure, so the byte checks below never read a file that was not
    // written.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // word=4660 is 0x1234 read back. error=0 shows that neither SetWord at 0x100 nor SetByte at
    // 0x3FFF, the last of 16384 bytes, left an error behind.
    EXPECT_EQ(r.out,
              "title=[VANTOR DEMO ECU  CAL 2.7 R01    ]\n"
              "id=VTR27-DEMO-0001\n"
              "password=255\n"
              "word=4660 error=0\n");
    const std::vector<unsigned char> bytes = Bytes(saved);
    // The saved file keeps the full 16384-byte length.
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(bytes[0x100], 0x12);  // big-endian, as constants.lua declares
    EXPECT_EQ(bytes[0x101], 0x34);
    EXPECT_EQ(bytes[0x3FFF], 0x5A);
    // Only 0x100, 0x101 and 0x3FFF were written, so the 'V' at byte 0 still comes from
    // cal_header.lua in ExampleCalibration. The edit kept the header.
    EXPECT_EQ(bytes[0], 'V');
    // The input file is untouched.
    EXPECT_EQ(Bytes(cal)[0x100], 0);
}

// A 100-byte file of 0x07 bytes: offset 99 is the last real byte and offset 100 lies just past the
// end.
TEST_F(VantorCliRun, ShortFilesArePaddedToSaveCalLength) {
    const fs::path cal = Write("short.cal", std::string(100, '\x07'));
    const fs::path script = Write("noop.lua", "print(GetByte(99), GetByte(100))\n");
    const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run", script.string(),
                           "--save", cal.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Lua's print separates its arguments with a tab. The 0 shows that a read past the file's end
    // yields 0 and not an error.
    EXPECT_EQ(r.out, "7\t0\n");
    // Saved over its own input, the file grows from 100 to 16384 bytes.
    EXPECT_EQ(Bytes(cal).size(), 16384u);
}

TEST_F(VantorCliRun, ScriptErrorsExitNonZeroWithTheLuaMessage) {
    const fs::path cal = Write("x.cal", std::string(16, '\0'));
    const fs::path script = Write("bad.lua", "print('before')\nlocal a = array.new(2)\narray.get(a, 3)\n");
    const fs::path saved = folder / "never.cal";
    const SResult r = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run", script.string(),
                           "--save", saved.string()});
    // A script error gives exit 1, kept apart from usage errors (2) and file errors (3).
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "before\n");
    // The message carries the Lua chunk:line prefix, so it names the script and the line that
    // failed.
    EXPECT_NE(r.err.find("bad.lua:3:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("index out of range"), std::string::npos) << r.err;
    // A failed script must not leave the --save target behind at all.
    EXPECT_FALSE(fs::exists(saved));

    // A syntax error is reported with file:line as well; no --cal is needed for it.
    const SResult syntax =
        Cli({"--scripts", scripts.string(), "--run", Write("syntax.lua", "x = = 1\n").string()});
    EXPECT_EQ(syntax.exitCode, 1);
    EXPECT_NE(syntax.err.find("syntax.lua:1:"), std::string::npos) << syntax.err;
}

// An instruction bound stops runaway Lua both while constants.lua loads and in the script; 0
// removes the bound, and bad values are usage errors.
TEST_F(VantorCliRun, RunsAreBoundedAndTheBoundCanBeRaised) {
    const fs::path looping = folder / "looping";
    fs::create_directories(looping);
    // constants.lua in its own folder, whose second line loops forever.
    std::ofstream(looping / "constants.lua") << "TITLELENGTH = 32\nwhile true do end\n";
    const fs::path ok = Write("ok.lua", "print('ran')\n");
    // A constants.lua that never ends stops the run as a script error instead of freezing it.
    const SResult stopped =
        Cli({"--scripts", looping.string(), "--run", ok.string(), "--max-instructions", "100000"});
    // Stdout stays empty because ok.lua never gets to run.
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "");
    // The tool's prefix names the file being loaded, and the Lua message gives the line where the
    // bound hit.
    EXPECT_NE(stopped.err.find("Script error in constants.lua: "), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("constants.lua:2: instruction limit reached"), std::string::npos)
        << stopped.err;

    // The script itself: bounded, and unbounded with 0 for long batch work.
    const fs::path work = Write("work.lua", "local n = 0 for i = 1, 200000 do n = n + i end print(n)\n");
    // Summing 1..200000 needs more than 100000 instructions, so the bound trips inside work.lua's
    // single line.
    const SResult bounded =
        Cli({"--scripts", scripts.string(), "--run", work.string(), "--max-instructions", "100000"});
    EXPECT_EQ(bounded.exitCode, 1);
    EXPECT_NE(bounded.err.find("work.lua:1: instruction limit reached"), std::string::npos) << bounded.err;
    const SResult unbounded =
        Cli({"--scripts", scripts.string(), "--run", work.string(), "--max-instructions", "0"});
    EXPECT_EQ(unbounded.exitCode, 0) << unbounded.err;
    // 200000 × 200001 / 2 = 20000100000, so the loop ran to the end.
    EXPECT_EQ(unbounded.out, "20000100000\n");
    // With no option the same loop also finishes, so the default bound is at least what this loop
    // needs.
    const SResult byDefault = Cli({"--scripts", scripts.string(), "--run", work.string()});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err;

    // A negative number, a word, trailing letters and an empty string are each rejected with exit
    // 2 and the same message.
    for (const char* bad : {"-1", "ten", "12x", ""}) {
        const SResult r =
            Cli({"--scripts", scripts.string(), "--run", ok.string(), "--max-instructions", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--max-instructions needs a whole number"), std::string::npos) << r.err;
    }
    // The option is listed in the help text with its argument name.
    EXPECT_NE(Cli({"--help"}).out.find("--max-instructions N"), std::string::npos);
}

TEST_F(VantorCliRun, UsageAndFileErrors) {
    const SResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vantor-cli --scripts DIR"), std::string::npos);

    const SResult unknown = Cli({"--scripts", scripts.string(), "--frobnicate"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown option \"--frobnicate\""), std::string::npos) << unknown.err;
    // Giving --scripts with nothing to run is a usage error, as is an empty command line.
    EXPECT_EQ(Cli({"--scripts", scripts.string()}).exitCode, 2);  // nothing to run
    EXPECT_EQ(Cli({}).exitCode, 2);

    const fs::path script = Write("ok.lua", "print('ok')\n");
    const SResult missingCal = Cli({"--scripts", scripts.string(), "--cal", (folder / "missing.cal").string(),
                                    "--run", script.string()});
    // A calibration that cannot be loaded gives exit 3, the file-error status.
    EXPECT_EQ(missingCal.exitCode, 3);
    EXPECT_NE(missingCal.err.find("cannot load calibration"), std::string::npos);

    // "abc" loads as a three-byte calibration, but the save target's parent folders do not exist,
    // so only the save fails, again with exit 3.
    const SResult badSave =
        Cli({"--scripts", scripts.string(), "--cal", Write("a.cal", "abc").string(), "--run", script.string(),
             "--save", (folder / "no" / "such" / "dir.cal").string()});
    EXPECT_EQ(badSave.exitCode, 3);
    EXPECT_NE(badSave.err.find("cannot save"), std::string::npos);

    // Without a calibration the script still runs, offline: reads fail with error 6.
    const SResult offline = Cli({"--scripts", scripts.string(), "--run",
                                 Write("off.lua", "GetByte(0) print(GetError())\n").string()});
    // Exit 0 although the read failed: GetByte reports the failure through GetError rather than
    // raising a script error.
    EXPECT_EQ(offline.exitCode, 0) << offline.err;
    EXPECT_EQ(offline.out, "6\n");
}

TEST_F(VantorCliRun, EverySubcommandAnswersHelp) {
    // Covers -h and --help at top level and in subcommands, including help given after other
    // options.
    const std::vector<std::vector<std::string>> calls = {
        {"--help"}, {"-h"}, {"check-scripts", "--help"}, {"map", "--help"}, {"map", "--scripts", "x", "-h"}};
    for (const auto& args : calls) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const SResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // rfind with position 0 only matches at the start, so this checks that stdout begins with
        // the usage line.
        EXPECT_EQ(r.out.rfind("usage: vantor-cli", 0), 0u) << r.out;
        // Help writes nothing to stderr.
        EXPECT_EQ(r.err, "");
    }
}

// Rejects a script folder that is a file, that is missing, or that holds no page scripts, and
// accepts the examples folder.
TEST_F(VantorCliRun, ScriptFolderMustBeAFolderWithPageScripts) {
    const fs::path file = Write("notes.txt", "not a folder");
    const fs::path cal = Write("x.cal", std::string(16, '\0'));
    const fs::path script = Write("ok.lua", "print('ok')\n");
    // Each case lists the arguments, the expected exit code and the exact stderr line. The
    // top-level run uses exit 2 and the vantor-cli: prefix; map and check-scripts use exit 1 and
    // their own names.
    struct SCase {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } const cases[] = {
        {{"--scripts", file.string(), "--run", script.string()},
         2,
         "vantor-cli: script folder \"" + file.string() + "\" is not a folder"},
        {{"--scripts", (folder / "none").string(), "--run", script.string()},
         2,
         "vantor-cli: script folder \"" + (folder / "none").string() + "\" not found"},
        {{"map", "--scripts", file.string(), "--cal", cal.string(), "--page", "map_fuel.lua"},
         1,
         "map: script folder \"" + file.string() + "\" is not a folder"},
        {{"check-scripts", file.string()},
         1,
         "check-scripts: script folder \"" + file.string() + "\" is not a folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const SResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // The whole of stderr must match, trailing newline included, so no extra lines can appear.
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
    }

    // A folder of Lua files none of which is a page script.
    fs::create_directories(folder / "empty");
    // The folder holds only constants.lua, a Lua file that is not a page script.
    std::ofstream(folder / "empty" / "constants.lua") << "SAVECALLENGTH = 64\n";
    const SResult empty = Cli({"check-scripts", (folder / "empty").string()});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("no page scripts"), std::string::npos) << empty.err;
    // The message names the folder it searched.
    EXPECT_NE(empty.err.find((folder / "empty").string()), std::string::npos) << empty.err;

    const SResult examples = Cli({"check-scripts", scripts.string()});
    EXPECT_EQ(examples.exitCode, 0) << examples.err;
    // The examples folder passes, and the report mentions "Calibration".
    EXPECT_NE(examples.out.find("Calibration"), std::string::npos) << examples.out;
}

// --search-index prints the search dialog's rows: five tab-separated columns, in the index's order
// (byte order of the key, equal keys in scan order), live values left out.
TEST_F(VantorCliRun, CheckScriptsListsTheSearchIndex) {
    // Two page scripts under one page name. var_b.lua is written first, yet for the tied keys
    // Limits and Mode the var_a.lua row still comes first.
    fs::create_directories(folder / "search");
    std::ofstream(folder / "search" / "var_b.lua") << "function Name() return 'Engine' end\n"
                                                      "function PageName() return 'Limits' end\n"
                                                      "function Setup()\n"
                                                      "  NewVariable('Rev limit', 0)\n"
                                                      "  NewVariable('Live rpm', 12.34)\n"
                                                      "  NewString('Note\\tx', 'x')\n"
                                                      "  NewDropDown('Mode')\n"
                                                      "end\n";
    std::ofstream(folder / "search" / "var_a.lua") << "function Name() return 'Chassis' end\n"
                                                      "function PageName() return 'Limits' end\n"
                                                      "function Setup() NewVariable('Mode', 1) end\n";
    const SResult r = Cli({"check-scripts", (folder / "search").string(), "--search-index"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Each page adds a row keyed by its page name with an empty second column. 'Live rpm' gets no
    // row. The tab inside 'Note\tx' comes out as a space, so every row keeps five columns. Keys
    // sort Limits < Mode < Note x < Rev limit.
    EXPECT_EQ(r.out,
              "Limits\t\tChassis\tLimits\tvar_a.lua\n"
              "Limits\t\tEngine\tLimits\tvar_b.lua\n"
              "Mode\tMode\tChassis\tLimits\tvar_a.lua\n"
              "Mode\tMode\tEngine\tLimits\tvar_b.lua\n"
              "Note x\tNote x\tEngine\tLimits\tvar_b.lua\n"
              "Rev limit\tRev limit\tEngine\tLimits\tvar_b.lua\n");
    // The option may come first; given twice or with a second folder it is a usage error.
    EXPECT_EQ(Cli({"check-scripts", "--search-index", (folder / "search").string()}).out, r.out);
    // Giving --search-index twice is a usage error, exit 2.
    EXPECT_EQ(
        Cli({"check-scripts", (folder / "search").string(), "--search-index", "--search-index"}).exitCode, 2);
    // --search-index with no folder is a usage error as well.
    EXPECT_EQ(Cli({"check-scripts", "--search-index"}).exitCode, 2);
}

// Every subcommand that takes --cal says why a calibration cannot be loaded, in the same words,
// and never waits on a FIFO; --save never replaces what is not a regular file.
TEST_F(VantorCliRun, CalibrationPathsThatAreNotFilesAreRefusedWithTheReason) {
    // A FIFO with no writer: opening it for reading blocks under POSIX, so the tool must refuse it
    // by type instead of trying to read it.
    const fs::path fifo = folder / "pipe.cal";
    // ASSERT, because the FIFO case is pointless if mkfifo failed.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder / "dir.cal");
    const fs::path script = Write("ok.lua", "print('ok')\n");
    struct SCase {
        std::string path;
        std::string reason;
    } const cases[] = {
        {(folder / "missing.cal").string(), "\"" + (folder / "missing.cal").string() + "\" not found"},
        {(folder / "dir.cal").string(), "\"" + (folder / "dir.cal").string() + "\" is a folder"},
        {"/dev/null", "\"/dev/null\" is a device"},
        {fifo.string(), "\"" + fifo.string() + "\" is a FIFO"},  // no writer: refused, not waited on
    };
    // Each path goes through both the top-level run (exit 3) and map (exit 1); the reason after
    // each prefix must be word for word the same.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        const SResult run = Cli({"--scripts", scripts.string(), "--cal", c.path, "--run", script.string()});
        EXPECT_EQ(run.exitCode, 3);
        // rfind at 0 requires the message to start the stderr output.
        EXPECT_EQ(run.err.rfind("vantor-cli: cannot load calibration: " + c.reason, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
        const SResult map =
            Cli({"map", "--scripts", scripts.string(), "--cal", c.path, "--page", "map_fuel.lua"});
        EXPECT_EQ(map.exitCode, 1);
        EXPECT_EQ(map.err.rfind("map: cannot load calibration: " + c.reason, 0), 0u) << map.err;
        EXPECT_EQ(map.out, "");
    }

    // A real calibration, so loading succeeds and only the save target can fail.
    const fs::path cal = ExampleCalibration();
    for (const std::string& target :
         {std::string("/dev/null"), fifo.string(), (folder / "dir.cal").string()}) {
        SCOPED_TRACE(target);
        const SResult run = Cli({"--scripts", scripts.string(), "--cal", cal.string(), "--run",
                                 script.string(), "--save", target});
        EXPECT_EQ(run.exitCode, 3);
        // The expected prefix stops at "is a", which covers the folder, device and FIFO wording
        // alike.
        EXPECT_EQ(run.err.rfind("vantor-cli: cannot save calibration: \"" + target + "\" is a", 0), 0u)
            << run.err;
        const SResult map = Cli({"map", "--scripts", scripts.string(), "--cal", cal.string(), "--page",
                                 "map_fuel.lua", "--save", target});
        EXPECT_EQ(map.exitCode, 1);
        EXPECT_EQ(map.err.rfind("map: cannot save calibration: \"" + target + "\" is a", 0), 0u) << map.err;
    }
    // After all the refused saves, each target still has its original kind and was not replaced by
    // a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder / "dir.cal"));
}

// --save writes what --cal read, also with a file base pointer: run after run the file stays the same.
TEST_F(VantorCliRun, SaveKeepsTheFileAtTheFileBasePointer) {
    fs::create_directories(folder / "based");
    // Sets file base pointer 16 and a 64-byte save length, equal to the file's size.
    std::ofstream(folder / "based" / "constants.lua") << "SetFileBasePtr(16)\nSAVECALLENGTH = 64\n";
    std::string bytes(64, '\0');
    // Bytes 1..64, so every offset holds a value that can be told apart.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i + 1);
    const fs::path cal = Write("based.cal", bytes);
    // Prints the first and last calibration bytes; the expected "1\t64" are the file's bytes at
    // offsets 0 and 63.
    const fs::path script = Write("first.lua", "print(GetByte(0), GetByte(63))\n");
    // The second round reads the file the first round saved, so any shift on save would show up as
    // a changed printout or file.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SResult r = Cli({"--scripts", (folder / "based").string(), "--cal", cal.string(), "--run",
                               script.string(), "--save", cal.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "1\t64\n");
        // Text compares the whole file with the original bytes.
        EXPECT_EQ(Text(cal), bytes);
    }
}

}  // namespace
