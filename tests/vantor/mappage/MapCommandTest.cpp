// vantor-cli map: edits applied in order, the printed table, saving, and refused arguments.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "MapTestSupport.h"

// Runs the map command with argv[0] set to "map" and returns its exit code.
int RunMapCommand(int argc, char** argv);

namespace {

// The exit code and captured standard output and error of one RunMapCommand call.
struct SRun {
    int code = 0;
    std::string out;
    std::string err;
};

// Prepends "map" as argv[0] and redirects std::cout and std::cerr into string streams for the
// call. argv points into args, which this frame owns, so the pointers stay valid until the call
// returns.
SRun RunMap(std::vector<std::string> args) {
    args.insert(args.begin(), "map");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    SRun run;
    run.code = RunMapCommand(static_cast<int>(argv.size()), argv.data());
    // Both streams get their old buffers back before the captured text is read, so later test
    // output reaches the console again.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    run.out = out.str();
    run.err = err.str();
    return run;
}

class MapCommand : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary folder holding constants.lua, the fuel page script and a
    // 16384-byte calibration image. constants.lua selects Motorola byte order and the calibration
    // length.
    void SetUp() override {
        folder = dir.path().toStdString();
        maptest::WriteFile(folder + "/constants.lua", "SetEndian(MOTOROLA)\nSAVECALLENGTH = 16384\n");
        // 3 x 4 word table at 0x1000, shown with one decimal (raw / 10), limits 0..2000.
        maptest::WriteFile(folder + "/map_fuel.lua", R"(
function setup()
  SetRows(3) SetColumns(4) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_DEC1)
  SetMin(0) SetMax(2000) SetLabel("ms")
  for c = 0, 3 do SetColumnVal(c, 1000 + c * 1000) end
  for r = 0, 2 do SetRowVal(r, r * 50) end
end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, value) return value * 10 end
)");
        // Cells are 2-byte words from 0x1000 in row-major order, high byte first to match
        // SetEndian(MOTOROLA). Cell i holds raw 100 + 10 i; for example, i = 11 gives raw 210,
        // bytes 0x00 0xD2, shown as 21.0.
        std::vector<std::uint8_t> cal(16384, 0);
        for (int i = 0; i < 12; ++i) {
            const int raw = 100 + i * 10;
            cal[0x1000 + i * 2] = static_cast<std::uint8_t>(raw >> 8);
            cal[0x1000 + i * 2 + 1] = static_cast<std::uint8_t>(raw & 0xFF);
        }
        calPath = folder + "/test.cal";
        std::ofstream(calPath, std::ios::binary).write(reinterpret_cast<const char*>(cal.data()), 16384);
    }

    // The shared arguments. args[5] is the page script name, which a test may replace.
    std::vector<std::string> Base() {
        return {"--scripts", folder, "--cal", calPath, "--page", "map_fuel.lua"};
    }

    // QTemporaryDir deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir;
    std::string folder;
    std::string calPath;
};

}  // namespace

TEST_F(MapCommand, PrintsTheTableAsTheGridShowsIt) {
    const auto run = RunMap(Base());
    ASSERT_EQ(run.code, 0) << run.err;
    // The first line is the label and the column breakpoints. Each later line is the row
    // breakpoint followed by raw / 10 at one decimal.
    EXPECT_EQ(run.out,
              "ms\t1000\t2000\t3000\t4000\n"
              "0\t10.0\t11.0\t12.0\t13.0\n"
              "50\t14.0\t15.0\t16.0\t17.0\n"
              "100\t18.0\t19.0\t20.0\t21.0\n");
}

TEST_F(MapCommand, EditsApplyInOrderAndSaveWritesTheImage) {
    auto args = Base();
    // The edits run in order. (0,0) is set to 250. Rows 1–2, columns 0–1 are doubled: 14 becomes
    // 28, 15 becomes 30, 18 becomes 36 and 19 becomes 38. Then 0.5 is added to row 0, columns 1–3.
    for (const char* a : {"--set", "0,0=250", "--select", "1,0:2,1", "--multiply", "2", "--select", "0,1:0,3",
                          "--add", "0.5", "--save"})
        args.push_back(a);
    const std::string saved = folder + "/out.cal";
    args.push_back(saved);
    const auto run = RunMap(args);
    ASSERT_EQ(run.code, 0) << run.err;
    // 250 is above the limit (raw 2000 = 200.0).
    EXPECT_EQ(run.out,
              "ms\t1000\t2000\t3000\t4000\n"
              "0\t200.0\t11.5\t12.5\t13.5\n"
              "50\t28.0\t30.0\t16.0\t17.0\n"
              "100\t36.0\t38.0\t20.0\t21.0\n");
    std::ifstream in(saved, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x1000]), 2000 >> 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x1001]), 2000 & 0xFF);
    // Cell 8 is row 2, column 0: raw 180 doubled is 360, whose low byte is 0x68.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x1000 + 8 * 2 + 1]), 180 * 2 & 0xFF);
}

TEST_F(MapCommand, InterpolateAndSmooth) {
    auto args = Base();
    // (0,3) becomes 40, so interpolating row 0 between 10 and 40 gives 20 and 30. Column 0 (10,
    // 14, 18) is already linear, so row 1 keeps 14.0.
    for (const char* a : {"--set", "0,3=40", "--select", "0,0:0,3", "--interpolate-columns", "--select",
                          "0,0:2,0", "--interpolate-rows"})
        args.push_back(a);
    const auto run = RunMap(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("0\t10.0\t20.0\t30.0\t40.0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("50\t14.0\t"), std::string::npos) << run.out;

    // This is a separate run from the untouched calibration, since the first run saved nothing.
    auto smooth = Base();
    for (const char* a : {"--select", "0,0:0,0", "--smooth"}) smooth.push_back(a);
    const auto smoothed = RunMap(smooth);
    ASSERT_EQ(smoothed.code, 0) << smoothed.err;
    // (8 x 100 + 2 x 110 + 2 x 140 + 150) / 13 = 111.5 -> raw 111
    EXPECT_NE(smoothed.out.find("0\t11.1\t11.0"), std::string::npos) << smoothed.out;
}

TEST_F(MapCommand, QueuedRunsAndTypedCellsLandInTheOrderGiven) {
    struct SCase {
        std::vector<std::string> edits;
        std::string row1;  // the printed row 1
    } cases[] = {
        // A typed cell after queued row runs over it keeps the typed value.
        {{"--select", "0,0:2,2", "--add", "5", "--set", "1,1=99"}, "50\t19.0\t99.0\t21.0\t17.0\n"},
        // A shorter run at the same address keeps the longer run's tail.
        {{"--select", "1,1:1,3", "--add", "5", "--select", "1,1:1,1", "--add", "100"},
         "50\t14.0\t120.0\t21.0\t22.0\n"},
    };
    // No case saves, so every case starts from the calibration image SetUp wrote. In case 1,
    // adding 5 gives row 1 as 19, 20, 21, 17 before 99 is typed. In case 2, 120 = 15 + 5 + 100, so
    // the runs stack.
    for (const auto& c : cases) {
        auto args = Base();
        args.insert(args.end(), c.edits.begin(), c.edits.end());
        const auto run = RunMap(args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.out.find(c.row1), std::string::npos) << run.out;
    }
}

TEST_F(MapCommand, AFailingConversionIsAScriptErrorAndNothingIsWritten) {
    maptest::WriteFile(folder + "/map_bad.lua", R"(
function setup()
  SetRows(3) SetColumns(4) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_DEC1) SetMin(0) SetMax(2000)
end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, value) if value > 40 then error("no such fuel") end return value * 10 end
)");
    auto args = Base();
    // Swaps the page script for map_bad.lua, whose convertcooked raises an error for any value
    // above 40.
    args[5] = "map_bad.lua";
    const std::string saved = folder + "/bad.cal";
    // Setting (1,1) to 50 fails conversion. Adding 1 to (0,0) and (0,1) gives 11 and 12, which
    // convert. The failure makes the run exit 1 and skips --save.
    for (const char* a : {"--set", "1,1=50", "--select", "0,0:0,1", "--add", "1", "--save"})
        args.push_back(a);
    args.push_back(saved);
    const auto run = RunMap(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no such fuel"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not saved"), std::string::npos) << run.err;
    // The refused cell keeps its value; the edit that converted went in.
    EXPECT_NE(run.out.find("\t15.0\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t11.0\t12.0\t12.0\t13.0\n"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(saved));
}

// Errors in an option's form exit 2, and errors in its values or the table exit 1. In every case
// nothing reaches standard output.
TEST_F(MapCommand, RefusesBadArguments) {
    struct SCase {
        std::vector<std::string> extra;
        int code;
        const char* message;
    } cases[] = {
        {{"--set", "9,0=1"}, 1, "outside the 3 x 4 table"},
        {{"--set", "0,0"}, 1, "--set needs ROW,COL=VALUE"},
        {{"--set", "a,0=1"}, 1, "--set needs ROW,COL=VALUE"},
        {{"--select", "0,0:5,5"}, 1, "outside the 3 x 4 table"},
        {{"--add", "2"}, 1, "needs a selection"},
        {{"--select", "0,0:1,1", "--divide", "0"}, 1, "needs a number above 0"},
        {{"--bogus"}, 2, "unknown option"},
        {{"--add"}, 2, "--add needs a value"},
    };
    for (const auto& c : cases) {
        auto args = Base();
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto run = RunMap(args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    // A calibration path that does not exist exits 1 with "not found".
    const auto missing =
        RunMap({"--scripts", folder, "--cal", folder + "/none.cal", "--page", "map_fuel.lua"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("not found"), std::string::npos);
    // Without --cal and --page, the command exits 2.
    const auto usage = RunMap({"--scripts", folder});
    EXPECT_EQ(usage.code, 2);
}

TEST_F(MapCommand, SaveMapThenLoadMapPutsTheTableBack) {
    // This page script sets no breakpoints and adds GetBkpt1Offset and Name. Name supplies the
    // CSV's first line, "Fuel".
    maptest::WriteFile(folder + "/map_fuel.lua", R"(
function setup()
  SetRows(3) SetColumns(4) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_DEC1) SetMax(2000) SetLabel("ms")
end
function GetBkpt1Offset() return 0x1000 end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, value) return value * 10 end
function Name() return "Fuel" end
)");
    const std::string mapFile = folder + "/fuel.map";
    auto args = Base();
    for (const std::string& a :
         std::vector<std::string>{"--save-map", mapFile, "--export-csv", folder + "/fuel.csv",
                                  "--export-html", folder + "/fuel.html"})
        args.push_back(a);
    auto run = RunMap(args);
    ASSERT_EQ(run.code, 0) << run.err;
    // The map file is 5 bytes followed by 24 bytes of table: 12 words of 2 bytes.
    EXPECT_EQ(std::filesystem::file_size(mapFile), 5u + 24u);
    std::ifstream csv(folder + "/fuel.csv");
    std::string first, second;
    std::getline(csv, first);
    std::getline(csv, second);
    EXPECT_EQ(first, "Fuel");
    EXPECT_EQ(second, "0.00,0.00,0.00,0.00,0.00,");
    EXPECT_TRUE(std::filesystem::exists(folder + "/fuel.html"));

    // An edited calibration gets the saved table back before its edits.
    args = Base();
    for (const std::string& a : std::vector<std::string>{"--set", "0,0=99", "--save", folder + "/edited.cal"})
        args.push_back(a);
    // The edited image carries 99.0 in (0,0). Loading the saved map restores row 0 to 10.0 11.0
    // 12.0 13.0.
    ASSERT_EQ(RunMap(args).code, 0);
    args = {"--scripts", folder,         "--cal",      folder + "/edited.cal",
            "--page",    "map_fuel.lua", "--load-map", mapFile};
    run = RunMap(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\t10.0\t11.0\t12.0\t13.0\n"), std::string::npos) << run.out;

    // A map file of another size is refused with the page's message.
    maptest::WriteFile(folder + "/bad.map", std::string("\x01\x05\x00\x00\x00", 5) + "abcde");
    args = Base();
    args.push_back("--load-map");
    args.push_back(folder + "/bad.map");
    run = RunMap(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(".MAP file incorrect (map size wrong), can't load"), std::string::npos) << run.err;
}
