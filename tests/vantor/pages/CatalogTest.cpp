/*
 * Scans a script folder into a catalog and builds the page tree from it. Each script's Group,
 * Name, SubGroup1, SubGroup2 and PageName functions place its page. Controls made in Setup fill a
 * search index, and scripts that fail are listed as skipped with a reason. CPageTreeModel then
 * lays the catalog out under fixed top-level items, keeps a recent-pages list and resolves
 * '|'-joined paths back to items. Each fixture rescans env.context's folder, so a test can change
 * files or the folder and scan again.
 */
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/pages/LuaScriptsHelper.h"
#include "vantor/pages/PageTreeModel.h"

namespace vantor::pages {
namespace {

using test::CTempFolder;
using test::SScriptEnvironment;

// Group and Name return the given texts inside single-quoted Lua strings, and extra is appended
// after them.
std::string MapScript(const std::string& group, const std::string& name, const std::string& extra = {}) {
    return "function Group() return '" + group + "' end\nfunction Name() return '" + name + "' end\n" + extra;
}

// The same catalog is scanned again within one test, and the checks after each scan require a
// rescan to replace the earlier results.
class PagesCatalog : public ::testing::Test {
  protected:
    void Scan() { catalog.Scan(env.context); }
    SScriptEnvironment env;
    CLuaScriptsHelper catalog;
};

// Both files describe Fuel, Base and Main, so one entry remains, and it points at map_a.lua.
TEST_F(PagesCatalog, EqualMapPagesMakeOneEntryAndTheFirstFileWins) {
    env.folder.Write("map_a.lua", MapScript("Fuel", "Main", "function SubGroup1() return 'Base' end"));
    env.folder.Write("map_b.lua", MapScript("Fuel", "Main", "function SubGroup1() return 'Base' end"));
    Scan();
    EXPECT_EQ(catalog.MapPageCount(), 1);
    const SGroupNode* fuel = catalog.Group("Fuel");
    ASSERT_NE(fuel, nullptr);
    // at throws if no Base subgroup was made, which fails the test.
    const auto& base = fuel->children.at("Base");
    ASSERT_EQ(base->mapPages.size(), 1u);
    EXPECT_EQ(base->mapPages.begin()->second, env.folder.File("map_a.lua"));
}

// SubGroup2 counts only under a SubGroup1, so Advance lands directly in Ign.
TEST_F(PagesCatalog, SubGroup2WithoutSubGroup1StaysInTheGroup) {
    env.folder.Write("map_x.lua", MapScript("Ign", "Advance", "function SubGroup2() return 'Deep' end"));
    Scan();
    const SGroupNode* ign = catalog.Group("Ign");
    ASSERT_NE(ign, nullptr);
    EXPECT_TRUE(ign->children.empty());
    EXPECT_EQ(ign->mapPages.count("Advance"), 1u);
}

TEST_F(PagesCatalog, ScriptLeftOutForAFailingSubGroupLeavesNoEmptyGroup) {
    struct SCase {
        const char* file;
        std::string script;
    };
    // Three cases: a SubGroup1 that raises, a SubGroup2 that returns a table instead of text, and
    // a variables script whose SubGroup1 raises. Each gets its script skipped without creating the
    // group it named.
    const SCase cases[] = {
        {"map_a.lua", MapScript("Fuel", "Main", "function SubGroup1() error('broken') end")},
        {"map_b.lua",
         MapScript("Fuel", "Main",
                   "function SubGroup1() return 'Base' end\nfunction SubGroup2() return {} end")},
        {"var_c.lua", "function Name() return 'Idle' end\nfunction SubGroup1() error('broken') end\n"},
    };
    // Each case scans a fresh folder of its own through the shared catalog.
    for (const SCase& c : cases) {
        CTempFolder folder;
        folder.Write(c.file, c.script);
        env.context.scriptFolder = folder.Path();
        Scan();
        EXPECT_TRUE(catalog.Groups().empty()) << c.file;
        EXPECT_EQ(catalog.PageCount(), 0) << c.file;
        EXPECT_EQ(catalog.Skipped().size(), 1u) << c.file;
        CPageTreeModel tree;
        tree.Build(catalog, true);
        // Calibration is present even with nothing under it.
        const int calibration = tree.TopLevelItem("Calibration");
        ASSERT_GE(calibration, 0);
        EXPECT_TRUE(tree.Item(calibration)->children.empty()) << c.file;
    }
    // A group that keeps another page keeps that page only.
    env.context.scriptFolder = env.folder.Path();
    // map_a.lua still fails while map_b.lua loads, so Fuel holds only Trim and no subgroup.
    env.folder.Write("map_a.lua", MapScript("Fuel", "Main", "function SubGroup1() error('broken') end"));
    env.folder.Write("map_b.lua", MapScript("Fuel", "Trim"));
    Scan();
    ASSERT_NE(catalog.Group("Fuel"), nullptr);
    EXPECT_TRUE(catalog.Group("Fuel")->children.empty());
    EXPECT_EQ(catalog.Group("Fuel")->mapPages.size(), 1u);
}

// constants.lua counts its runs in the settings store, then loops until the 20000-instruction
// bound stops it.
TEST_F(PagesCatalog, LoopingConstantsRunsOncePerScanAndTheScriptsStayIn) {
    env.context.limits.instructionsPerCall = 20000;
    env.folder.Write("constants.lua", "SetRegVal('runs', GetRegVal('runs') + 1)\nwhile true do end\n");
    for (const char* name : {"var_a.lua", "var_b.lua", "var_c.lua"}) {
        env.folder.Write(name, std::string("function Name() return '") + name + "' end\n");
    }
    Scan();
    // The stopped constants file does not keep the three var_ scripts out.
    EXPECT_EQ(catalog.VariablesPageCount(), 3);
    // One run for three scripts shows that constants.lua runs once per scan, not once per script.
    EXPECT_EQ(env.settings.ReadNumber(common::kVantorKey, "runs"), 1u);
    // The stop reason is kept as text for display.
    EXPECT_NE(catalog.ConstantsStopped().find("instruction limit reached"), std::string::npos);
    Scan();  // a new scan tries again
    EXPECT_EQ(env.settings.ReadNumber(common::kVantorKey, "runs"), 2u);
}

TEST_F(PagesCatalog, SubGroupsNestTwoLevels) {
    env.folder.Write("map_x.lua",
                     MapScript("Ign", "Advance",
                               "function SubGroup1() return 'A' end\nfunction SubGroup2() return 'B' end"));
    Scan();
    // SubGroup1 and SubGroup2 together nest the page two levels down: Ign, A, B, Advance.
    EXPECT_EQ(catalog.Group("Ign")->children.at("A")->children.at("B")->mapPages.count("Advance"), 1u);
}

// Without PageName, the page is named after Name with " Variables" appended, and it sits in a
// group of that name.
TEST_F(PagesCatalog, VariablesPageWithoutPageNameIsNamedAfterItsGroup) {
    env.folder.Write("var_idle.lua", "function Name() return 'Idle' end\n");
    Scan();
    ASSERT_NE(catalog.Group("Idle"), nullptr);
    EXPECT_EQ(catalog.Group("Idle")->variablesPages.count("Idle Variables"), 1u);
    EXPECT_EQ(catalog.VariablesPageCount(), 1);
}

TEST_F(PagesCatalog, VariablesSetupFillsTheSearchIndexExceptLiveValues) {
    env.folder.Write("constants.lua", "PREFIX = 'Eng'\n");
    // Name returns PREFIX set by constants.lua, so the page's group is "Eng". PageName gives the
    // page "Engine".
    env.folder.Write("var_eng.lua",
                     "function Name() return PREFIX end\n"
                     "function PageName() return 'Engine' end\n"
                     "function Setup()\n"
                     "  NewVariable('Rev limit', 0)\n"
                     "  NewVariable('Speed', 12.34)\n"
                     "  NewVariable('Boost', '12.34')\n"  // the marker as a numeric text
                     "  local b = NewButton('Go')\n"
                     "  NewString('Note', 'x')\n"
                     "  local d = NewDropDown('Mode')\n"
                     "  AddDropDown(d, 'a', 1)\n"
                     "  SetVarValue(0, 3)\n"
                     "  recorded = (NewVariable('Other', 1) == 1) and (b == nil)\n"
                     "end\n");
    Scan();
    std::vector<std::string> keys;
    // Every entry carries the group from Name, the page from PageName and the script's file name.
    for (const auto& [key, entry] : catalog.SearchIndex()) {
        keys.push_back(key);
        EXPECT_EQ(entry.group, "Eng");
        EXPECT_EQ(entry.page, "Engine");
        EXPECT_EQ(entry.script, "var_eng.lua");
    }
    // The keys are the page's own name plus the Setup controls Mode, Note, Other and Rev limit, in
    // alphabetical order. Speed and Boost, made with 12.34 as a number and as text, and the button
    // Go stay out.
    EXPECT_EQ(keys, (std::vector<std::string>{"Engine", "Mode", "Note", "Other", "Rev limit"}));
    // The page's own entry has no variable, and a control's entry carries its label.
    EXPECT_EQ(catalog.SearchIndex().find("Engine")->second.variable, "");
    EXPECT_EQ(catalog.SearchIndex().find("Mode")->second.variable, "Mode");
    EXPECT_EQ(catalog.PageNames(), std::vector<std::string>{"Engine"});
}

// Only Setup declares a page's controls. A control call made while the script file or constants.lua
// runs has no page yet to point at: it would land under the page scanned before.
TEST_F(PagesCatalog, OnlyControlsMadeInSetupEnterTheSearchIndex) {
    // A control made while constants.lua runs belongs to no page and must stay out of the index.
    env.folder.Write("constants.lua", "NewString('From constants', 'x')\n");
    env.folder.Write("var_a.lua",
                     "function Name() return 'A' end\nfunction Setup() NewVariable('In A', 0) end\n");
    // stray is made at the file's top level, outside Setup, and is left out too.
    env.folder.Write("var_b.lua",
                     "function Name() return 'B' end\n"
                     "stray = NewVariable('Outside Setup', 0)\n"
                     "function Setup() NewDropDown('In B') end\n");
    Scan();
    std::map<std::string, std::string> pageOf;
    for (const auto& [key, entry] : catalog.SearchIndex()) pageOf[key] = entry.page;
    // Each page adds an entry under its own name next to its Setup controls.
    EXPECT_EQ(pageOf, (std::map<std::string, std::string>{{"A Variables", "A Variables"},
                                                          {"B Variables", "B Variables"},
                                                          {"In A", "A Variables"},
                                                          {"In B", "B Variables"}}));
    EXPECT_EQ(catalog.VariablesPageCount(), 2);
}

TEST_F(PagesCatalog, FailingAndIncompleteScriptsAreLeftOutWithTheirReason) {
    // The files cover a syntax error, a missing Name, a runtime error, a Group returning nil, an
    // endless loop, a graph script without Name, one good scope script and a .txt file.
    env.folder.Write("map_syntax.lua", "function Group( return 'x' end");
    env.folder.Write("map_noname.lua", "function Group() return 'G' end");
    env.folder.Write("map_runtime.lua", "error('boom')");
    env.folder.Write("map_badgroup.lua", "function Group() return nil end function Name() return 'n' end");
    env.folder.Write("var_loop.lua", "while true do end");
    env.folder.Write("graph_noname.lua", "x = 1");
    env.folder.Write("scope_ok.lua", "function Name() return 'Scope one' end");
    env.folder.Write("notes.txt", "function Name() return 'no' end");
    Scan();
    // Only scope_ok.lua loads.
    EXPECT_EQ(catalog.PageCount(), 1);
    EXPECT_EQ(catalog.ScopePageCount(), 1);
    std::map<std::string, std::string> reasons;
    for (const auto& s : catalog.Skipped()) reasons[s.fileName] = s.reason;
    // notes.txt is not a .lua file, so it is neither loaded nor listed, which leaves six skipped
    // files.
    ASSERT_EQ(reasons.size(), 6u);
    EXPECT_EQ(reasons["map_noname.lua"], "no function Name");
    EXPECT_NE(reasons["map_runtime.lua"].find("boom"), std::string::npos);
    // The runtime reason carries the file name and the line of the error.
    EXPECT_NE(reasons["map_runtime.lua"].find("map_runtime.lua:1"), std::string::npos);
    EXPECT_EQ(reasons["map_badgroup.lua"], "Group did not return a text");
    EXPECT_EQ(reasons["graph_noname.lua"], "no function Name");
    // The loop is reported, but its wording is not pinned.
    EXPECT_FALSE(reasons["var_loop.lua"].empty());
}

// Prefixes match in any letter case and need the underscore. MAP_Upper.LUA and map_.lua count,
// mapx.lua does not, which gives 2.
TEST_F(PagesCatalog, FileNamesMatchWithoutRegardToLetterCase) {
    env.folder.Write("MAP_Upper.LUA", MapScript("G", "Upper"));
    env.folder.Write("map_.lua", MapScript("G", "Bare"));
    env.folder.Write("mapx.lua", MapScript("G", "NotAPage"));
    Scan();
    EXPECT_EQ(catalog.MapPageCount(), 2);
}

// Neither an empty folder nor a folder that does not exist yields pages, and neither makes Scan
// fail.
TEST_F(PagesCatalog, EmptyFolderGivesAnEmptyCatalog) {
    Scan();
    EXPECT_EQ(catalog.PageCount(), 0);
    env.context.scriptFolder = env.folder.File("missing");
    Scan();
    EXPECT_EQ(catalog.PageCount(), 0);
}

class PagesTree : public PagesCatalog {
  protected:
    // first is passed straight to CPageTreeModel::Build. The rebuild after a file is removed
    // passes false.
    void Build(bool first = true) {
        Scan();
        tree.Build(catalog, first);
    }
    // Renders the walk as text with two spaces per level of depth, so a whole tree compares as one
    // vector.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (auto [id, depth] : tree.Walk())
            lines.push_back(std::string(depth * 2, ' ') + tree.Item(id)->text);
        return lines;
    }
    CPageTreeModel tree;
};

// The fixed top-level items come in the order Recent Pages, Calibration, Gauges, Scope, Config.
// Groups compare case-sensitively, so "B" precedes "b". Inside a group, subgroups come first, then
// map pages by name, then the variables page. Under Gauges and Scope, "Custom 1" and "My Custom"
// are expected after the other names.
TEST_F(PagesTree, TopLevelItemsGroupsAndPagesInOrder) {
    env.folder.Write("map_1.lua", MapScript("b", "Zeta"));
    env.folder.Write("map_2.lua", MapScript("b", "Alpha"));
    env.folder.Write("map_3.lua", MapScript("b", "Inner", "function SubGroup1() return 'z-sub' end"));
    env.folder.Write("map_4.lua", MapScript("B", "Upper"));
    env.folder.Write("var_b.lua", "function Name() return 'b' end");
    env.folder.Write("graph_1.lua", "function Name() return 'Race' end");
    env.folder.Write("graph_2.lua", "function Name() return 'Custom 1' end");
    env.folder.Write("graph_3.lua", "function Name() return 'Street' end");
    env.folder.Write("scope_1.lua", "function Name() return 'My Custom' end");
    env.folder.Write("scope_2.lua", "function Name() return 'Pit' end");
    Build();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Recent Pages", "Calibration", "  B", "    Upper", "  b",
                                                 "    z-sub", "      Inner", "    Alpha", "    Zeta",
                                                 "    b Variables", "Gauges", "  Race", "  Street",
                                                 "  Custom 1", "Scope", "  Pit", "  My Custom", "Config"}));
    const STreeItem* config = tree.Item(tree.TopLevelItem("Config"));
    EXPECT_EQ(config->pageClass, EPageClass::Settings);
    EXPECT_EQ(config->image, kImageConfig);
    // Paths join the item texts from the top level down with '|'.
    const int alpha = tree.ResolvePath("Calibration|b|Alpha");
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(tree.Item(alpha)->image, kImageMap);
    EXPECT_EQ(tree.Item(tree.ResolvePath("Calibration|b|b Variables"))->image, kImageVariables);
    EXPECT_EQ(tree.Item(tree.ResolvePath("Gauges|Race"))->image, kImageGauges);
    EXPECT_EQ(tree.Item(tree.ResolvePath("Scope|Pit"))->pageClass, EPageClass::Scope);
    EXPECT_EQ(tree.Item(tree.ResolvePath("Calibration|b"))->pageClass, EPageClass::None);
    EXPECT_EQ(tree.PagesBeside(alpha, catalog), 3);  // Zeta, Alpha and Inner of group b
    // There are three graph pages beside Race and two scope pages beside Pit.
    EXPECT_EQ(tree.PagesBeside(tree.ResolvePath("Gauges|Race"), catalog), 3);
    EXPECT_EQ(tree.PagesBeside(tree.ResolvePath("Scope|Pit"), catalog), 2);
    // The variables page counts only itself, not the map pages of group b.
    EXPECT_EQ(tree.PagesBeside(tree.ResolvePath("Calibration|b|b Variables"), catalog), 1);
}

// Eight opens against a cap of seven drop Page 0, the oldest, and leave Page 7 at the head.
TEST_F(PagesTree, RecentPagesKeepSevenNewestFirstAndResolveTheirPaths) {
    for (int i = 0; i < 8; ++i) {
        env.folder.Write("map_" + std::to_string(i) + ".lua", MapScript("G", "Page " + std::to_string(i)));
    }
    Build();
    for (int i = 0; i < 8; ++i) {
        // DropOldestRecentIfFull runs before each RecordRecentPage, making room when seven entries
        // are already held.
        tree.DropOldestRecentIfFull();
        tree.RecordRecentPage(tree.ResolvePath("Calibration|G|Page " + std::to_string(i)));
    }
    ASSERT_EQ(tree.RecentPages().size(), 7u);
    EXPECT_EQ(tree.RecentPages().front(), "Calibration|G|Page 7");
    EXPECT_EQ(tree.RecentPages().back(), "Calibration|G|Page 1");
    const STreeItem* recent = tree.Item(tree.TopLevelItem("Recent Pages"));
    ASSERT_EQ(recent->children.size(), 7u);
    const STreeItem* first = tree.Item(recent->children.front());
    EXPECT_EQ(first->text, "Page 7");
    EXPECT_EQ(first->image, kImageMap);
    // ResolveForOpen maps the recent item to the page item under Calibration, and PagePath gives
    // that page's full path.
    EXPECT_EQ(tree.ResolveForOpen(first->id), tree.ResolvePath("Calibration|G|Page 7"));
    EXPECT_EQ(tree.PagePath(first->id), "Calibration|G|Page 7");

    // Opening a listed page again moves it to the head without duplicates.
    tree.DropOldestRecentIfFull();
    tree.RecordRecentPage(tree.ResolvePath("Calibration|G|Page 4"));
    EXPECT_EQ(tree.RecentPages().front(), "Calibration|G|Page 4");
    EXPECT_EQ(std::count(tree.RecentPages().begin(), tree.RecentPages().end(), "Calibration|G|Page 4"), 1);

    // A rebuild after the script went away leaves a path that opens nothing.
    std::filesystem::remove(env.folder.File("map_4.lua"));
    Build(false);
    const STreeItem* recentAgain = tree.Item(tree.TopLevelItem("Recent Pages"));
    // Page 4 heads the list, but map_4.lua is gone, so its recent item resolves to -1.
    EXPECT_EQ(tree.ResolveForOpen(recentAgain->children.front()), -1);
    const std::vector<std::string> lines = Lines();
    // Config stays last and appears once after the rebuild.
    EXPECT_EQ(lines.back(), "Config");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Config"), 1);
}

TEST_F(PagesTree, SettingsPageIsNeverRecorded) {
    Build();
    // Config is a settings item, so RecordRecentPage leaves the list empty.
    tree.RecordRecentPage(tree.TopLevelItem("Config"));
    EXPECT_TRUE(tree.RecentPages().empty());
}

// Both var scripts name their page Same, one in group A and one in group B. The lookup returns the
// page in B, and an unknown name gives -1.
TEST_F(PagesTree, FindPageByNameTakesTheLastInserted) {
    env.folder.Write("var_a.lua", "function Name() return 'A' end function PageName() return 'Same' end");
    env.folder.Write("var_b.lua", "function Name() return 'B' end function PageName() return 'Same' end");
    Build();
    EXPECT_EQ(tree.FindPageByName("Same"), tree.ResolvePath("Calibration|B|Same"));
    EXPECT_EQ(tree.FindPageByName("Nope"), -1);
}

// A page name may hold the path separator: paths resolve by the whole joined text, and Recent Pages
// shows the page's own name.
TEST_F(PagesTree, PageNamesHoldingTheSeparatorResolveByTheirWholePath) {
    // Page "Main|Trim" in Fuel and page "Trim" in group "Fuel|Main" both join to
    // Calibration|Fuel|Main|Trim. Page Main in Fuel joins to Calibration|Fuel|Main, as group
    // "Fuel|Main" also does.
    env.folder.Write("map_1.lua", MapScript("Fuel", "Main|Trim"));
    env.folder.Write("map_2.lua", MapScript("Fuel|Main", "Trim"));
    env.folder.Write("map_3.lua", MapScript("Fuel", "Main"));
    Build();
    const int inFuel = tree.ResolvePath("Calibration|Fuel|Main|Trim");
    ASSERT_GE(inFuel, 0);
    // Two items have this joined path; the first in tree order wins, and it is a page either way.
    EXPECT_NE(tree.Item(inFuel)->pageClass, EPageClass::None);
    const int main = tree.ResolvePath("Calibration|Fuel|Main");
    ASSERT_GE(main, 0);
    // Of the page Main and the group "Fuel|Main", the page is the item expected.
    EXPECT_EQ(tree.Item(main)->text, "Main");
    // For each page item, resolving its path must find an item whose path is the same text.
    for (const auto& [id, depth] : tree.Walk()) {
        const STreeItem* item = tree.Item(id);
        if (item->pageClass == EPageClass::None || item->pageClass == EPageClass::Settings) continue;
        EXPECT_EQ(tree.ResolvePath(tree.PagePath(id)) >= 0, true) << tree.PagePath(id);
        EXPECT_EQ(tree.PagePath(tree.ResolvePath(tree.PagePath(id))), tree.PagePath(id));
    }
    const int trimPage = tree.ResolvePath("Calibration|Fuel|Main|Trim");
    tree.RecordRecentPage(trimPage);
    const STreeItem* recent = tree.Item(tree.TopLevelItem("Recent Pages"));
    ASSERT_EQ(recent->children.size(), 1u);
    // The recent item shows the page's own text, separator included, not a path.
    EXPECT_EQ(tree.Item(recent->children.front())->text, tree.Item(trimPage)->text);
    EXPECT_EQ(tree.ResolvePath("Calibration|Fuel|Nothing"), -1);
    // A trailing separator and an empty path both resolve to -1.
    EXPECT_EQ(tree.ResolvePath("Calibration|Fuel|Main|"), -1);
    EXPECT_EQ(tree.ResolvePath(""), -1);
}

}  // namespace
}  // namespace vantor::pages
