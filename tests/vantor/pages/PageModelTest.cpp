/*
 * Checks CVariablesPageModel against small scripts. Each test writes its script as var_test.lua in
 * a temporary folder and loads it. Results are read back as Lua globals through G, and from the
 * page's controls, the host's status texts and the calls recorded by the site. The tests cover the
 * order in which the state is built, control indices, callbacks and their pause/resume pairing,
 * and deferred reloads. They also cover limits on controls and texts, error reporting, the
 * per-call instruction and memory bounds, and access to the calibration image.
 */
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/pages/VariablesPageModel.h"

namespace vantor::pages {
namespace {

using test::Global;

class PagesModel : public ::testing::Test {
  protected:
    // env and site are declared before page, so both exist when page is constructed with
    // env.context and &site.
    PagesModel() : page(env.context, &site) {}
    // Each call overwrites var_test.lua and loads the page again, so a test may call Load more
    // than once. The client height is set before LoadScript.
    void Load(const std::string& script) {
        env.folder.Write("var_test.lua", script);
        page.SetScriptPath(env.folder.File("var_test.lua"));
        page.VariablesLayout().SetClientHeight(2000);
        page.LoadScript();
    }
    // Gives a global's value as text: "nil" when unset, and integers without a point, such as "0".
    std::string G(const char* name) { return Global(page.State(), name); }

    test::SScriptEnvironment env;
    test::CRecordingSite site;
    CVariablesPageModel page;
};

// constants.lua already sees NewVariable, so the page functions exist before constants run. Setup
// sees ENGINE and the script sees GetByte, and first == "0" shows that Setup ran during the load.
TEST_F(PagesModel, StateOrderIsGlobalApiThenPageFunctionsThenConstantsThenScript) {
    env.folder.Write("constants.lua", "ENGINE = 'V8'\nconstantsSawPageFunction = type(NewVariable)\n");
    Load(
        "function Setup() first = NewVariable('A', 1) engine = ENGINE end\n"
        "scriptSawGetByte = type(GetByte)\n");
    EXPECT_EQ(G("constantsSawPageFunction"), "function");
    EXPECT_EQ(G("engine"), "V8");
    EXPECT_EQ(G("first"), "0");
    EXPECT_EQ(G("scriptSawGetByte"), "function");
}

// Indices count separately per kind: A and C are value fields 0 and 1, while B, S and D are each
// index 0 of their own kind. t is 4 because the labels of A, C, S and D take label positions 0 to
// 3.
TEST_F(PagesModel, IndicesCountPerKindAndUpdateGetsTheCommittedValue) {
    Load(
        "function Setup()\n"
        "  a = NewVariable('A', 1)\n  b = NewButton('Go')\n  c = NewVariable('C', 2, NT_HEX)\n"
        "  s = NewString('S', 'hello')\n  d = NewDropDown('D')\n  t = NewText('Title')\n"
        "end\n"
        "function Update(i, v) updated = i .. '=' .. v end\n"
        "function UpdateString(i, s) updatedString = i .. '=' .. s end\n");
    EXPECT_EQ(G("a"), "0");
    EXPECT_EQ(G("b"), "0");
    EXPECT_EQ(G("c"), "1");
    EXPECT_EQ(G("s"), "0");
    EXPECT_EQ(G("d"), "0");
    EXPECT_EQ(G("t"), "4");  // labels A, C, S, D come before the text line
    EXPECT_EQ(page.Controls().Get(EControlKind::ValueField, 1)->text, "0x2");
    EXPECT_EQ(page.Controls().Get(EControlKind::Button, 0)->id, 1160);
    EXPECT_EQ(page.Controls().Get(EControlKind::DropDown, 0)->id, 1672);

    const struct {
        const char* typed;
        const char* received;
    } cases[] = {{"0x1F", "0=31"}, {"0x1G", "0=16"}, {"abc", "0=0"}, {"-2.5", "0=-2.5"}};
    // Update receives the parsed number while the field keeps the typed text, so "0x1G" reaches
    // the script as 16.
    for (const auto& c : cases) {
        page.CommitValueField(0, c.typed);
        EXPECT_EQ(G("updated"), c.received) << c.typed;
        EXPECT_EQ(page.Controls().Get(EControlKind::ValueField, 0)->text, c.typed);  // shown as typed
    }
    page.CommitTextField(0, "new text");
    EXPECT_EQ(G("updatedString"), "0=new text");
    // With no value field 7, Update is not called and the last value stays "0=-2.5".
    page.CommitValueField(7, "5");  // no such field: nothing
    EXPECT_EQ(G("updated"), "0=-2.5");
}

// PressButton takes a control id, so 1161 is button 1 and Clicked gets 1. 1160 + 80 lies past 80
// button ids, so it is ignored and records no calls. The drop-down selection adds a second
// pause/resume pair, making 4 calls, and ProcessDrop receives the item's data 20.5, not its index.
TEST_F(PagesModel, ButtonsAndDropDownsPauseTheOpenPagesAroundTheirCallbacks) {
    Load(
        "function Setup()\n  NewButton('A')\n  NewButton('B')\n"
        "  d = NewDropDown('Mode')\n  AddDropDown(d, 'Low', 10)\n  p = AddDropDown(d, 'High', 20.5)\n"
        "end\n"
        "function Clicked(i) clicked = i end\n"
        "function ProcessDrop(i, data) dropped = i .. ':' .. data end\n");
    EXPECT_EQ(G("p"), "1");
    page.PressButton(1161);
    EXPECT_EQ(G("clicked"), "1");
    EXPECT_EQ(site.calls, (std::vector<std::string>{"pause", "resume"}));
    page.PressButton(1160 + 80);  // beyond the button IDs
    EXPECT_EQ(G("clicked"), "1");
    page.SelectDropDownItem(0, 1);
    EXPECT_EQ(G("dropped"), "0:20.5");
    EXPECT_EQ(site.calls.size(), 4u);
    EXPECT_EQ(page.Controls().Get(EControlKind::DropDown, 0)->selected, 1);
}

// Called from Setup, the function returns 1 but requests no reload. Called from ProcessDrop, it
// only sets the flag, and the same lua_State stays until TimerTick replaces it. setups is "1"
// because the fresh state starts without the old counter.
TEST_F(PagesModel, ForceRefreshAfterProcessDropReloadsAtTheNextTickOnly) {
    Load(
        "loads = (loads or 0)\n"
        "function Setup() setups = (setups or 0) + 1 d = NewDropDown('M') AddDropDown(d, 'x', 1)\n"
        "  fromSetup = ForceRefreshAfterProcessDrop() end\n"
        "function ProcessDrop(i, v) ForceRefreshAfterProcessDrop() end\n");
    EXPECT_EQ(G("fromSetup"), "1");
    EXPECT_FALSE(page.IsReloadRequested());
    lua_State* before = page.State();
    page.SelectDropDownItem(0, 0);
    EXPECT_TRUE(page.IsReloadRequested());
    EXPECT_EQ(page.State(), before);
    page.TimerTick();
    EXPECT_FALSE(page.IsReloadRequested());
    EXPECT_EQ(G("setups"), "1");  // a fresh state ran Setup once
    EXPECT_NE(page.State(), nullptr);
}

// Eighty buttons and eighty drop-downs fit, and the 81st drop-down returns -1. A nil name also
// returns -1, and NewVariable with one argument returns nothing. SetVarValue on a missing index
// changes nothing, and no value field was made.
TEST_F(PagesModel, LimitsAndMissingIndicesChangeNothing) {
    Load(
        "function Setup()\n"
        "  for i = 1, 80 do NewButton('b' .. i) end\n"
        "  for i = 1, 80 do last = NewDropDown('d' .. i) end\n"
        "  over = NewDropDown('one too many')\n"
        "  noname = NewVariable(nil, 1)\n"
        "  SetVarValue(5, 99)\n"
        "  wrongCount = select('#', NewVariable('x'))\n"
        "  SetGap(100)\n"
        "end\n");
    EXPECT_EQ(G("last"), "79");
    EXPECT_EQ(G("over"), "-1");
    EXPECT_EQ(G("noname"), "-1");
    EXPECT_EQ(G("wrongCount"), "0");
    EXPECT_EQ(page.Controls().Count(EControlKind::DropDown), 80);
    EXPECT_EQ(page.Controls().Count(EControlKind::ValueField), 0);
}

// What the page keeps of a script's texts is outside the script's memory bound: however long a
// script runs, a list stops at its item limit and no text is kept beyond its limit.
TEST_F(PagesModel, ListItemsAndTextsAreBounded) {
    Load(
        "function Setup()\n"
        "  local big = string.rep('x', 200000)\n"
        "  label = NewText(big)\n"
        "  d = NewDropDown(big)\n"
        "  for i = 1, 20000 do last = AddDropDown(d, 'item ' .. i, i) end\n"
        "  s = NewString('s', big)\n"
        "  SetString(s, big .. 'y')\n"
        "  SetDropDownHelpText(d, big)\n"
        "end\n");
    EXPECT_EQ(G("last"), "-1");
    const SControl* list = page.Controls().Get(EControlKind::DropDown, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items.size(), kMaxDropDownItems);
    EXPECT_EQ(list->items.back().text, "item 4096");
    EXPECT_EQ(list->helpText.size(), kMaxControlTextBytes);
    for (const SControl& c : page.Controls().All()) EXPECT_LE(c.text.size(), kMaxControlTextBytes);
    ASSERT_NE(page.Controls().Get(EControlKind::TextField, 0), nullptr);
    EXPECT_EQ(page.Controls().Get(EControlKind::TextField, 0)->text, std::string(kMaxControlTextBytes, 'x'));
    EXPECT_EQ(page.LastError(), "");
}

// After 240 texts fill every label position, a named variable and another text return -1. A plain
// button needs no label and still gets index 0.
TEST_F(PagesModel, LabelsRunOutAt240) {
    Load(
        "function Setup()\n"
        "  for i = 1, 240 do NewText('t' .. i) end\n"
        "  named = NewVariable('v', 1)\n  push = NewButton('plain')\n  line = NewText('more')\n"
        "end\n");
    EXPECT_EQ(G("named"), "-1");
    EXPECT_EQ(G("push"), "0");  // a push button has no label
    EXPECT_EQ(G("line"), "-1");
}

// Field 0, the one given SetVarValue, is read-only and shows 0 until the host is online; field 1
// stays editable.
TEST_F(PagesModel, LiveValueFieldIsReadOnlyAndShowsZeroOffline) {
    Load("function Setup() NewVariable('Speed', 12.34) NewVariable('Zero', 0) SetVarValue(0, 12.34) end");
    const SControl* live = page.Controls().Get(EControlKind::ValueField, 0);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->readOnly);
    EXPECT_EQ(page.ShownText(*live), "0");
    env.host.online = true;
    EXPECT_EQ(page.ShownText(*live), "12.34");
    EXPECT_FALSE(page.Controls().Get(EControlKind::ValueField, 1)->readOnly);
}

// NT_DEC2 shows two decimals. A radio button's own text is three spaces and its name sits in a
// separate label. GetCheck on a missing index returns nothing. Focus shows the field's help, and
// losing focus reports "<page>".
TEST_F(PagesModel, ScriptControlsFollowTheScriptsCalls) {
    Load(
        "function Setup()\n"
        "  NewVariable('A', 12.5)\n  NewString('S', 'x')\n  NewButton('R', VN_RADIO)\n  NewButton('C', "
        "VN_CHECK)\n"
        "  SetType(0, NT_DEC2)\n  SetReadOnly(0)\n  SetTextReadOnly(0, 1)\n  SetString(0, 'y')\n"
        "  SetCheck(1, 1)\n  c1 = GetCheck(1)\n  c0 = GetCheck(0)\n  missing = select('#', GetCheck(9))\n"
        "  SetVarHelpText(0, 'help A')\n  SetStringVarHelpText(0, 'help S')\n"
        "end\n");
    const SControl* a = page.Controls().Get(EControlKind::ValueField, 0);
    EXPECT_EQ(a->text, "12.50");
    EXPECT_TRUE(a->readOnly);
    EXPECT_TRUE(page.Controls().Get(EControlKind::TextField, 0)->readOnly);
    EXPECT_EQ(page.Controls().Get(EControlKind::TextField, 0)->text, "y");
    EXPECT_EQ(G("c1"), "1");
    EXPECT_EQ(G("c0"), "0");
    EXPECT_EQ(G("missing"), "0");
    const SControl* radio = page.Controls().Get(EControlKind::Button, 0);
    EXPECT_EQ(radio->text, "   ");
    ASSERT_GE(radio->labelPosition, 0);
    EXPECT_EQ(page.Controls().At(radio->labelPosition).text, "R");
    page.ControlFocused(page.Controls().Find(EControlKind::ValueField, 0));
    page.ControlLostFocus();
    EXPECT_EQ(site.help, (std::vector<std::string>{"help A", "<page>"}));
}

// SELECTED_ID stays unset until the first mouse-down and then holds the index of the field
// pressed.
TEST_F(PagesModel, SelectedIdIsSetOnMouseDown) {
    Load("function Setup() NewVariable('A', 1) NewVariable('B', 2) end");
    EXPECT_EQ(G("SELECTED_ID"), "nil");
    page.MouseDownInValueField(0);
    EXPECT_EQ(G("SELECTED_ID"), "0");
    page.MouseDownInValueField(1);
    EXPECT_EQ(G("SELECTED_ID"), "1");
}

// Ticks offline do not run Periodic, and neither do ticks after SetPagesBeside(0).
TEST_F(PagesModel, PeriodicRunsOnlyWhileOnline) {
    Load("ticks = 0 function Periodic() ticks = ticks + 1 end");
    page.TimerTick();
    EXPECT_EQ(G("ticks"), "0");
    env.host.online = true;
    page.TimerTick();
    page.TimerTick();
    EXPECT_EQ(G("ticks"), "2");
    page.SetPagesBeside(0);
    page.TimerTick();
    EXPECT_EQ(G("ticks"), "2");
}

// An error in Setup keeps the controls made before it. Each report names the callback, the file
// and line, and the message. A failing Update does not stop a later one, Clicked still gets its
// pause/resume pair, and the Lua stack is left empty.
TEST_F(PagesModel, CallbackErrorsAreReportedAndThePageStaysUsable) {
    Load(
        "function Setup() NewVariable('A', 1) NewButton('B') error('setup failed') end\n"
        "function Update(i, v) if v == 13 then error('unlucky') end good = v end\n"
        "function Clicked(i) local t = nil; return t.x end\n"
        "function Periodic() error('tick') end\n");
    EXPECT_EQ(page.Controls().Count(EControlKind::ValueField), 1);
    ASSERT_FALSE(env.host.statusTexts.empty());
    EXPECT_NE(env.host.LastStatus().find("Setup"), std::string::npos);
    EXPECT_NE(env.host.LastStatus().find("var_test.lua:1"), std::string::npos);
    EXPECT_NE(env.host.LastStatus().find("setup failed"), std::string::npos);

    page.CommitValueField(0, "13");
    EXPECT_NE(env.host.LastStatus().find("var_test.lua:2"), std::string::npos);
    EXPECT_NE(env.host.LastStatus().find("unlucky"), std::string::npos);
    page.CommitValueField(0, "14");
    EXPECT_EQ(G("good"), "14");

    page.PressButton(1160);
    EXPECT_NE(env.host.LastStatus().find("Clicked"), std::string::npos);
    EXPECT_EQ(site.calls, (std::vector<std::string>{"pause", "resume"}));
    env.host.online = true;
    page.TimerTick();
    EXPECT_NE(env.host.LastStatus().find("tick"), std::string::npos);
    EXPECT_EQ(lua_gettop(page.State()), 0);
}

// The endless loop is stopped and reported rather than hanging the test. A variable added from C++
// afterwards still reaches Update.
TEST_F(PagesModel, RunawayCallbackFailsInsteadOfFreezingThePage) {
    Load(
        "function Setup() NewButton('Spin') end\n"
        "function Clicked(i) while true do end end\n"
        "function Update(i, v) after = v end\n");
    page.PressButton(kButtonBaseId);
    EXPECT_NE(env.host.LastStatus().find("Clicked"), std::string::npos);
    EXPECT_EQ(site.calls, (std::vector<std::string>{"pause", "resume"}));
    page.NewVariable("v", 1, 0);
    page.CommitValueField(0, "5");
    EXPECT_EQ(G("after"), "5");
}

// Each tick runs about 1000 loop steps, well under the 20000 limit, while 300 ticks together
// exceed it. So the count must restart for each callback; the looping Update is stopped, and the
// next tick still runs.
TEST_F(PagesModel, InstructionBoundHoldsPerCallbackOverTheLifeOfThePage) {
    env.context.limits.instructionsPerCall = 20000;
    Load(
        "ticks = 0\n"
        "function Periodic() for i = 1, 1000 do end ticks = ticks + 1 end\n"
        "function Update(i, v) while true do end end\n"
        "function Setup() NewVariable('A', 1) end\n");
    env.host.online = true;
    // Hours of page timer ticks: together far past the bound, each one well inside it.
    for (int tick = 0; tick < 300; ++tick) page.TimerTick();
    EXPECT_EQ(G("ticks"), "300");
    EXPECT_TRUE(env.host.statusTexts.empty()) << env.host.LastStatus();
    page.CommitValueField(0, "1");
    EXPECT_NE(env.host.LastStatus().find("Script error in Update: "), std::string::npos)
        << env.host.LastStatus();
    EXPECT_NE(env.host.LastStatus().find("instruction limit reached"), std::string::npos);
    page.TimerTick();
    EXPECT_EQ(G("ticks"), "301");
}

// A looping constants.lua is stopped, reported once with its line, and the page still loads with
// what ran before the loop. A constants.lua that raises an error is ignored without a status, yet
// its earlier assignment still takes effect.
TEST_F(PagesModel, LoopingConstantsIsReportedAndThePageStillLoads) {
    env.context.limits.instructionsPerCall = 20000;
    env.folder.Write("constants.lua", "ENGINE = 'V8'\nwhile true do end\n");
    Load("function Setup() NewVariable('A', 1) engine = ENGINE end\n");
    EXPECT_EQ(page.Controls().Count(EControlKind::ValueField), 1);
    EXPECT_EQ(G("engine"), "V8");  // what ran before the bound stays set
    ASSERT_EQ(env.host.statusTexts.size(), 1u);
    EXPECT_EQ(env.host.LastStatus().rfind("Script error in constants.lua: ", 0), 0u) << env.host.LastStatus();
    EXPECT_NE(env.host.LastStatus().find("constants.lua:2: instruction limit reached"), std::string::npos)
        << env.host.LastStatus();
    // A faulty constants.lua that ends is still ignored.
    env.host.statusTexts.clear();
    env.folder.Write("constants.lua", "ENGINE = 'V6'\nerror('typo')\n");
    page.LoadScript();
    EXPECT_EQ(G("engine"), "V6");
    EXPECT_TRUE(env.host.statusTexts.empty()) << env.host.LastStatus();
}

// The 8 MiB bound stops the filling loop with "not enough memory". The partly filled hog table is
// then dropped from C++ so the next Update can run and set last.
TEST_F(PagesModel, MemoryBoundStopsACallbackAndThePageStaysUsable) {
    env.context.limits.memoryBytes = 8u * 1024u * 1024u;
    Load(
        "function Setup() NewVariable('A', 1) end\n"
        "function Update(i, v)\n"
        "  if v == 1 then hog = {} for n = 1, 1e7 do hog[n] = string.rep('x', 64) .. n end end\n"
        "  hog = nil collectgarbage() last = v\n"
        "end\n");
    page.CommitValueField(0, "1");
    EXPECT_NE(env.host.LastStatus().find("Script error in Update: "), std::string::npos)
        << env.host.LastStatus();
    EXPECT_NE(env.host.LastStatus().find("not enough memory"), std::string::npos) << env.host.LastStatus();
    lua_pushnil(page.State());
    lua_setglobal(page.State(), "hog");
    page.CommitValueField(0, "2");
    EXPECT_EQ(G("last"), "2");
}

// A syntax error and a top-level runtime error both leave no controls and a non-empty LastError.
// Commit, press and tick then run on the empty page.
TEST_F(PagesModel, BrokenScriptLeavesAnEmptyPage) {
    // A script that fails to load, and one that fails while running after it made controls.
    const char* scripts[] = {
        "function Setup( NewVariable('A', 1) end",
        "NewVariable('A', 1) NewButton('B') NewText('T')\nerror('half way')\nfunction Setup() end",
    };
    for (const char* script : scripts) {
        Load(script);
        EXPECT_EQ(page.Controls().All().size(), 0u) << script;
        EXPECT_FALSE(page.LastError().empty()) << script;
        page.CommitValueField(0, "1");
        page.PressButton(1160);
        page.TimerTick();
    }
}

// SetByte writes 0x2A into the image, and reloading reads it back through GetByte, so the field
// shows 42.
TEST_F(PagesModel, ScriptMemoryAccessReachesTheCalibrationImage) {
    Load(
        "function Setup() v = NewVariable('Rev', GetByte(0x100)) end\n"
        "function Update(i, v) SetByte(0x100, v) end\n");
    page.CommitValueField(0, "0x2A");
    EXPECT_EQ(env.iface.ImageData()[0x100], 0x2A);
    page.LoadScript();
    EXPECT_EQ(page.Controls().Get(EControlKind::ValueField, 0)->text, "42");
}

}  // namespace
}  // namespace vantor::pages
