// The search over the search index's rows, and finding the page a row names.
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/SearchList.h"

namespace vantor::pages {
namespace {

std::multimap<std::string, SSearchEntry> Index(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::multimap<std::string, SSearchEntry> index;
    for (const auto& [key, page] : rows) {
        SSearchEntry e;
        e.key = key;
        e.variable = key == page ? "" : key;
        e.group = "G";
        e.page = page;
        e.script = "var_g.lua";
        index.emplace(key, e);
    }
    return index;
}

TEST(SearchListTest, RowsFollowTheIndexOrderWithEqualKeysInScanOrder) {
    auto index = Index({{"Rev limit", "Engine"}, {"Engine", "Engine"}, {"BOOST", "Turbo"}});
    SSearchEntry second = index.find("Rev limit")->second;
    second.page = "Other";
    index.emplace("Rev limit", second);
    const CSearchList list(index);
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.Cell(0, 0), "BOOST");
    EXPECT_EQ(list.Cell(1, 0), "Engine");
    EXPECT_EQ(list.Cell(1, 1), "");
    EXPECT_EQ(list.Cell(2, 3), "Engine");
    EXPECT_EQ(list.Cell(3, 3), "Other");
    EXPECT_EQ(list.Cell(3, 4), "var_g.lua");
    EXPECT_EQ(list.Cell(3, 2), "G");
}

TEST(SearchListTest, ALowerCasePartFindsAnUpperCaseName) {
    CSearchList list(Index({{"BOOST TARGET", "Turbo"}, {"Idle", "Engine"}}));
    EXPECT_EQ(list.FindNext("st tar"), 0);
    EXPECT_EQ(list.Marked(), 0);
}

TEST(SearchListTest, RepeatedSearchesStepThroughEveryMatchAndStartAgainAtTheTop) {
    CSearchList list(
        Index({{"Fuel A", "P"}, {"Idle", "P"}, {"fuel b", "P"}, {"Spark", "P"}, {"FUEL C", "P"}}));
    std::vector<int> found;
    for (int i = 0; i < 5; ++i) found.push_back(list.FindNext("Fuel"));
    // Rows are in byte order of their keys: "FUEL C", "Fuel A", "Idle", "Spark", "fuel b".
    EXPECT_EQ(found, (std::vector<int>{0, 1, 4, -1, 0}));
    // Nothing matches: no marked row.
    EXPECT_EQ(list.FindNext("nothing"), -1);
    EXPECT_EQ(list.Marked(), -1);
    // From a row the user marked: the next match after it.
    list.Mark(2);
    EXPECT_EQ(list.FindNext("fuel"), 4);
    list.Unmark();
    EXPECT_EQ(list.FindNext("fuel"), 0);
    list.Mark(99);
    EXPECT_EQ(list.Marked(), -1);
}

TEST(SearchListTest, TheSearchTextIsTheFirstLineCutAt49CharactersInAsciiUpperCase) {
    EXPECT_EQ(CSearchList::SearchText("abc\ndef"), "ABC");
    EXPECT_EQ(CSearchList::SearchText("abc\r\ndef"), "ABC");
    EXPECT_EQ(CSearchList::SearchText(std::string(60, 'x')), std::string(49, 'X'));
    // Two-byte characters count once each and are never cut in half; only ASCII letters change.
    std::string umlauts;
    for (int i = 0; i < 60; ++i) umlauts += "\xC3\xA4";  // "ä"
    EXPECT_EQ(CSearchList::SearchText(umlauts), umlauts.substr(0, 98));
    EXPECT_EQ(CSearchList::SearchText("dr\xC3\xBC"
                                      "ck"),
              "DR\xC3\xBC"
              "CK");
    EXPECT_EQ(CSearchList::UpperAscii("a-z_09{}"), "A-Z_09{}");
    EXPECT_EQ(CSearchList::SearchText(""), "");
    // An empty text matches every row.
    CSearchList list(Index({{"A", "P"}, {"B", "P"}}));
    EXPECT_EQ(list.FindNext(""), 0);
    EXPECT_EQ(list.FindNext(""), 1);
}

// Two variables pages with the same page name in different groups: the row's group and script pick
// the right one; a row without them falls back to the page name (the last page of that name).
TEST(SearchListTest, ARowOpensThePageOfItsGroupAndScriptFirst) {
    test::SScriptEnvironment env;
    env.folder.Write("var_a.lua",
                     "function Name() return 'Engine' end\nfunction PageName() return 'Limits' end\n"
                     "function Setup() NewVariable('Rev', 0) end\n");
    env.folder.Write("var_b.lua",
                     "function Name() return 'Chassis' end\nfunction PageName() return 'Limits' end\n"
                     "function Setup() NewVariable('Rev', 0) end\n");
    CLuaScriptsHelper catalog;
    catalog.Scan(env.context);
    CPageTreeModel tree;
    tree.Build(catalog, true);
    const CSearchList list(catalog.SearchIndex());
    ASSERT_EQ(list.Size(), 4u);  // two page rows "Limits", two "Rev"
    for (std::size_t row = 0; row < list.Size(); ++row) {
        const SSearchEntry& e = list.Row(row);
        const int item = tree.FindSearchPage(e.group, e.script, e.page);
        ASSERT_GE(item, 0) << e.key;
        EXPECT_EQ(tree.PagePath(item), "Calibration|" + e.group + "|Limits") << e.script;
    }
    const int byName = tree.FindSearchPage("", "", "Limits");
    EXPECT_EQ(byName, tree.FindPageByName("Limits"));
    EXPECT_EQ(tree.FindSearchPage("Engine", "var_gone.lua", "Nowhere"), -1);
}

}  // namespace
}  // namespace vantor::pages
