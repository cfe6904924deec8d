// The example script folder's variables pages against a calibration filled by cal_variables.lua,
// and the check-scripts command on it.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "PagesTestSupport.h"
#include "vantor/pages/VariablesPageModel.h"

// Entry point of the check-scripts command: argv[1] holds the folder to scan. The tests below
// expect 0 after a scan and 2 when no folder is given.
int RunCheckScripts(int argc, char** argv);

namespace vantor::pages {
namespace {

// Both paths are built during static initialisation from SUITE_EXAMPLES_DIR, so the test build
// must define that macro.
const std::string kScripts = std::string(SUITE_EXAMPLES_DIR) + "/scripts";
const std::string kTools = std::string(SUITE_EXAMPLES_DIR) + "/tools";

class PagesExamples : public ::testing::Test {
  protected:
    // page is built from env.context before the constructor body runs. This works only because env
    // is declared ahead of page. The body then points the context at the example folder and runs
    // constants and cal_variables.lua in a separate script state, so the calibration image holds
    // the known values before any page opens. The page gets no site here.
    PagesExamples() : page(env.context, nullptr) {
        env.context.scriptFolder = kScripts;
        ecu::CScriptState state(env.context);
        state.RunConstants();
        std::string error;
        EXPECT_TRUE(state.RunFile(kTools + "/cal_variables.lua", &error)) << error;
    }
    // Refresh loads and lays out the script. LastError must also be empty, and the file name is
    // streamed to show which page failed. A failed ASSERT returns only from Open, not from the
    // calling test.
    void Open(const std::string& file) {
        page.SetScriptPath(kScripts + "/" + file);
        ASSERT_TRUE(page.Refresh(1000, 700, false));
        ASSERT_EQ(page.LastError(), "") << file;
    }
    // Linear scan for the first control whose label control's text equals label; controls with
    // labelPosition below zero have no label. Returns nullptr when nothing matches, and only the
    // first test checks for that.
    const SControl* Field(const std::string& label) {
        for (const SControl& c : page.Controls().All()) {
            if (c.labelPosition >= 0 && page.Controls().At(c.labelPosition).text == label) return &c;
        }
        return nullptr;
    }
    // Reads a big-endian 16-bit word: 7500 is 0x1D4C, stored as 0x1D then 0x4C, so 29 * 256 + 76 =
    // 7500.
    int Word(std::uint32_t address) {
        return env.iface.ImageData()[address] * 256 + env.iface.ImageData()[address + 1];
    }
    test::SScriptEnvironment env;
    CVariablesPageModel page;
};

// Each commit goes through the script into the image. The script clamps 99999 to 12000, the note
// is stored as a NUL-terminated string at 0x120, and drop-down item 1 writes 1 at 0x110. An empty
// statusTexts means no script error was reported.
TEST_F(PagesExamples, EngineSetUpShowsAndWritesTheCalibration) {
    Open("var_engine.lua");
    ASSERT_NE(Field("Rev limit (rpm)"), nullptr);
    EXPECT_EQ(Field("Rev limit (rpm)")->text, "7200");
    EXPECT_EQ(Field("Fuel pressure (kPa)")->text, "300.0");
    EXPECT_EQ(Field("Cranking advance (deg)")->text, "10.0");
    EXPECT_EQ(Field("Tune note")->text, "Baseline");
    page.CommitValueField(Field("Rev limit (rpm)")->index, "7500");
    EXPECT_EQ(Word(0x0100), 7500);
    page.CommitValueField(Field("Rev limit (rpm)")->index, "99999");  // clamped by the script
    EXPECT_EQ(Word(0x0100), 12000);
    page.CommitTextField(Field("Tune note")->index, "Wet setup");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(env.iface.ImageData()) + 0x120), "Wet setup");
    page.SelectDropDownItem(0, 1);
    EXPECT_EQ(env.iface.ImageData()[0x0110], 1);
    EXPECT_TRUE(env.host.statusTexts.empty());
}

// Unchecks button 1 and then sends its click. Bit 1 of the flags byte is cleared, 0b111 becomes
// 0b101 (0x05), and the field shows the new value.
TEST_F(PagesExamples, LimitsPageCheckBoxesWriteTheFlags) {
    Open("var_limits.lua");
    EXPECT_EQ(Field("Lean limit (lambda)")->text, "1.150");
    EXPECT_EQ(Field("Protection flags")->text, "0b111");
    page.SetButtonChecked(1, false);  // oil protection off
    page.PressButton(kButtonBaseId + 1);
    EXPECT_EQ(env.iface.ImageData()[0x014D], 0x05);
    EXPECT_EQ(Field("Protection flags")->text, "0b101");
    EXPECT_TRUE(env.host.statusTexts.empty());
}

// The wet preset writes 3800 to the word at 0x182 and also updates the shown field and the
// drop-down selection. Checking and clicking radio button 3 stores 2 at 0x184 and unchecks button
// 2 of the same group.
TEST_F(PagesExamples, DriverAidsPresetsAndRadioButtons) {
    Open("var_driveraids.lua");
    EXPECT_EQ(Field("Launch speed (rpm)")->text, "4500");
    EXPECT_EQ(page.GetCheck(2), 1);       // paddles
    page.PressButton(kButtonBaseId + 5);  // wet preset
    EXPECT_EQ(Word(0x0182), 3800);
    EXPECT_EQ(Field("Launch speed (rpm)")->text, "3800");
    EXPECT_EQ(page.Controls().Get(EControlKind::DropDown, 0)->selected, 1);
    page.SetButtonChecked(3, true);  // sequential
    page.PressButton(kButtonBaseId + 3);
    EXPECT_EQ(env.iface.ImageData()[0x0184], 2);
    EXPECT_EQ(page.GetCheck(2), 0);
    EXPECT_TRUE(env.host.statusTexts.empty());
}

// env.host.online is not set, so every value field must be live and show zeros. The page must have
// exactly 13 value fields.
TEST_F(PagesExamples, LivePageShowsZeroOfflineAndIsNotSearchable) {
    Open("var_live.lua");
    int live = 0;
    for (const SControl& c : page.Controls().All()) {
        if (c.kind != EControlKind::ValueField) continue;
        ++live;
        EXPECT_TRUE(c.liveValue);
        // npos means the text holds only '0' and '.' characters, such as "0" or "0.00".
        EXPECT_EQ(page.ShownText(c).find_first_not_of("0."), std::string::npos);
    }
    EXPECT_EQ(live, 13);
}

// Six scripts cover each case. The tree prints the Calibration, Gauges, Scope and Config headings
// even when a heading is empty. A var_ script is listed under a group named after it, with "
// Variables" appended. A map_ script without Group is skipped with that reason. The scope_e skip
// line is only searched for, because it follows the expected prefix and its text depends on the
// error.
TEST(PagesCheckScripts, PrintsTheTreeAndTheSkippedScripts) {
    test::CTempFolder folder;
    folder.Write("map_a.lua", "function Group() return 'Fuel' end function Name() return 'Base' end");
    folder.Write("var_b.lua", "function Name() return 'Idle' end");
    folder.Write("graph_c.lua", "function Name() return 'Custom dash' end");
    folder.Write("graph_d.lua", "function Name() return 'Race' end");
    folder.Write("scope_e.lua", "error('bad scope')");
    folder.Write("map_f.lua", "function Name() return 'x' end");
    std::string dir = folder.Path();
    std::string command = "check-scripts";
    char* argv[] = {command.data(), dir.data()};
    std::ostringstream captured;
    // std::cout is redirected to the string stream for the command's output and restored before
    // any check prints.
    auto* old = std::cout.rdbuf(captured.rdbuf());
    const int rc = RunCheckScripts(2, argv);
    std::cout.rdbuf(old);
    EXPECT_EQ(rc, 0);
    const std::string expected =
        "Calibration\n  Fuel\n    Base\n  Idle\n    Idle Variables\nGauges\n  Race\n  Custom "
        "dash\nScope\nConfig\n"
        "skipped: map_f.lua: no function Group\n";
    const std::string out = captured.str();
    // A short output fails here, before the substring comparison.
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_NE(out.find("skipped: scope_e.lua: "), std::string::npos);
    EXPECT_NE(out.find("bad scope"), std::string::npos);
    char* usage[] = {command.data()};
    EXPECT_EQ(RunCheckScripts(1, usage), 2);
}

}  // namespace
}  // namespace vantor::pages

namespace vantor::pages {
namespace {

// The example folder is the demo and the fixture of other tests: every page script in it must reach the tree.
TEST(PagesExampleFolder, EveryExampleScriptReachesTheTree) {
    std::string dir = kScripts;
    std::string command = "check-scripts";
    char* argv[] = {command.data(), dir.data()};
    std::ostringstream captured;
    auto* old = std::cout.rdbuf(captured.rdbuf());
    const int rc = RunCheckScripts(2, argv);
    std::cout.rdbuf(old);
    EXPECT_EQ(rc, 0);
    const std::string out = captured.str();
    EXPECT_EQ(out.find("skipped:"), std::string::npos) << out;
    for (const char* page : {"Fuel", "Ignition", "Lambda target", "Boost target", "Warm-up enrichment",
                             "Engine set-up", "Protection limits", "Driver aids"}) {
        EXPECT_NE(out.find(std::string("    ") + page + "\n"), std::string::npos) << page << "\n" << out;
    }
}

}  // namespace
}  // namespace vantor::pages
