/*
 * Tests the variables page without widgets: CVariablesLayout's placement arithmetic and its
 * scroll-bar rule, and CVariablesPageModel running a page script, then saving, loading, refreshing
 * and scrolling. The layout tests call SetMetrics and Reset before Place, and each Place moves a
 * cursor down the current column. The fixture writes each script to var_test.lua and lays it out
 * with Refresh(800, 600). The scripts append their Update, UpdateString and ProcessDrop calls to a
 * global, which Global reads back to show exactly what reached the script.
 */
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/pages/VariablesLayout.h"
#include "vantor/pages/VariablesPageModel.h"

namespace vantor::pages {
namespace {

using test::Global;

// Builds a placement request; by default it has a label and the push-button style.
SControlRequest Request(EControlKind kind, bool label = true, EButtonStyle style = EButtonStyle::Push) {
    SControlRequest r;
    r.kind = kind;
    r.hasLabel = label;
    r.style = style;
    return r;
}

TEST(PagesVariablesLayout, PlacesEachKindBesideItsLabel) {
    CVariablesLayout layout;
    // With these metrics the expectations below show a 250-pixel label column, 113-pixel value
    // fields and a 10-pixel left margin.
    layout.SetMetrics({16, 16, 180});
    layout.SetClientHeight(1000);
    layout.Reset();
    struct {
        SControlRequest request;
        SRect label;
        SRect control;
    } cases[] = {
        {Request(EControlKind::ValueField), {10, 10, 250, 18}, {260, 10, 113, 20}},
        {Request(EControlKind::TextField), {10, 30, 250, 18}, {260, 30, 233, 20}},
        {Request(EControlKind::DropDown), {10, 53, 250, 18}, {260, 53, 203, 20}},
        {Request(EControlKind::Button, false), {}, {10, 73, 263, 20}},
        {Request(EControlKind::Button, true, EButtonStyle::Check), {10, 93, 250, 18}, {260, 93, 43, 20}},
        {Request(EControlKind::Label, false), {10, 113, 363, 18}, {10, 113, 363, 18}},
        {Request(EControlKind::ValueField), {10, 135, 250, 18}, {260, 135, 113, 20}},
    };
    for (const auto& c : cases) {
        const SControlPlacement p = layout.Place(c.request);
        // A request without a label has no label rectangle worth comparing.
        if (c.request.hasLabel) {
            EXPECT_EQ(p.label, c.label) << c.label.y;
        }
        EXPECT_EQ(p.control, c.control) << c.control.y;
    }
    EXPECT_EQ(layout.ContentWidth(), 503);  // the text field's right edge 493 + 10
}

TEST(PagesVariablesLayout, GapAndFontsShapeTheColumn) {
    CVariablesLayout layout;
    // With a gap of 100 the label shrinks to 100 pixels and the field starts at 10 + 100 = 110. A
    // labelless button starts back at the margin and keeps the field's 113-pixel width.
    layout.SetMetrics({20, 10, 100});
    layout.Reset();
    layout.SetGap(100);
    const SControlPlacement p = layout.Place(Request(EControlKind::ValueField));
    EXPECT_EQ(p.label, (SRect{10, 10, 100, 22}));
    EXPECT_EQ(p.control, (SRect{110, 10, 113, 14}));
    EXPECT_EQ(layout.Place(Request(EControlKind::Button, false)).control, (SRect{10, 24, 113, 14}));
}

TEST(PagesVariablesLayout, ThirtyValuesOnA400PixelPageWrapIntoColumns) {
    CVariablesLayout layout;
    layout.SetMetrics({16, 16, 180});
    layout.SetClientHeight(400);
    layout.Reset();
    std::vector<int> columnStarts;
    int lastX = -1;
    // Setting the gap at the fourth value checks that the new width lasts only for the rest of
    // that column.
    for (int i = 0; i < 30; ++i) {
        if (i == 3) layout.SetGap(150);
        const SControlPlacement p = layout.Place(Request(EControlKind::ValueField));
        // Every control's bottom stays under 400 - 65 + 20 = 355.
        EXPECT_LT(p.control.Bottom(), 400 - 65 + 20);
        if (p.label.x != lastX) {
            columnStarts.push_back(p.label.x);
            EXPECT_EQ(p.label.y, 10);
            if (columnStarts.size() > 1) {
                EXPECT_EQ(p.label.width, 250);  // the gap resets per column
            }
            lastX = p.label.x;
        }
    }
    // 10, 30, ... 330 fit (17 rows); y 350 reaches 400 - 65 and wraps.
    ASSERT_EQ(columnStarts.size(), 2u);
    EXPECT_EQ(columnStarts[0], 10);
    // The second column starts at 387: 10 margin + 250 label + 113 field + 10 + 4.
    EXPECT_EQ(columnStarts[1], 10 + 250 + 113 + 10 + 4);
}

TEST(PagesVariablesLayout, SpaceNeedsAnInteractiveControlAndScrollingShiftsLeft) {
    CVariablesLayout layout;
    layout.Reset();
    // Space(0) leaves the cursor at 10, and Space(1) moves it 24 pixels down to 34.
    layout.Space(0);
    EXPECT_EQ(layout.CursorY(), 10);
    layout.Space(1);
    EXPECT_EQ(layout.CursorY(), 34);
    layout.Reset();
    // An offset of 100 shifts everything left: the label goes from 10 to -90 and the field from
    // 260 to 160. ContentWidth still reports 260 + 113 + 10 = 383.
    layout.SetScrollOffset(100);
    const SControlPlacement p = layout.Place(Request(EControlKind::ValueField));
    EXPECT_EQ(p.label.x, -90);
    EXPECT_EQ(p.control.x, 160);
    EXPECT_EQ(layout.ContentWidth(), 383);  // unshifted
}

TEST(PagesVariablesLayout, ScrollBarDecision) {
    struct {
        int w, h, content;
        bool show;
    } cases[] = {{400, 300, 400, true}, {400, 300, 399, false}, {150, 300, 1000, false},
                 {151, 81, 1000, true}, {151, 80, 1000, false}, {800, 600, 503, false}};
    for (const auto& c : cases) {
        const SScrollDecision d = CVariablesLayout::DecideScroll(c.w, c.h, c.content);
        EXPECT_EQ(d.show, c.show) << c.w << "x" << c.h << " " << c.content;
        if (d.show) {
            EXPECT_EQ(d.range, c.content);
            EXPECT_EQ(d.pageSize, c.w);
        }
    }
}

class PagesVariablesPage : public ::testing::Test {
  protected:
    // The page has no parent widget; its title "Fuel/Ign" is what the proposed save file name is
    // built from.
    PagesVariablesPage() : page(env.context, nullptr) {
        page.SetTitle("Fuel/Ign");
        page.VariablesLayout().SetMetrics({16, 16, 180});
    }
    void Load(const std::string& script) {
        env.folder.Write("var_test.lua", script);
        page.SetScriptPath(env.folder.File("var_test.lua"));
        // The first layout at a new size must report that it laid out, or the fixture's tests
        // start from nothing.
        ASSERT_TRUE(page.Refresh(800, 600, false));
    }
    std::string G(const char* name) { return Global(page.State(), name); }
    test::SScriptEnvironment env;
    CVariablesPageModel page;
};

// Gives a header text, two values with a check box between them, a string, a two-entry drop-down
// and a push button. Only the value, string and drop-down callbacks log, so the log shows commits
// alone.
const char* kTwoValues =
    "updates = ''\n"
    "function Setup() NewText('Header') NewVariable('A', 1.5) NewButton('Fill', VN_CHECK) NewVariable('B', "
    "2)\n"
    "  NewString('Note', 'fast') d = NewDropDown('Mode') AddDropDown(d, 'Low', 1) AddDropDown(d, 'High', 2)\n"
    "  SetDropDown(d, 0) NewButton('Push') end\n"
    "function Update(i, v) updates = updates .. i .. '=' .. v .. ';' end\n"
    "function UpdateString(i, s) updates = updates .. 's' .. i .. '=' .. s .. ';' end\n"
    "function ProcessDrop(i, v) updates = updates .. 'd' .. i .. '=' .. v .. ';' end\n";

TEST_F(PagesVariablesPage, ProposedFileNameReplacesForbiddenCharacters) {
    EXPECT_EQ(CVariablesPageModel::ProposedFileName("Fuel/Ign"), "Fuel5Ign.csv");
    // Each forbidden character becomes a digit (for example "/" becomes 5 and "*" becomes 9),
    // ".csv" is appended, and a name already ending in ".csv" stays as it is.
    EXPECT_EQ(CVariablesPageModel::ProposedFileName("a<b>c:d\"e\\f|g?h*"), "a1b2c3d4e6f7g8h9.csv");
    EXPECT_EQ(CVariablesPageModel::ProposedFileName("saved.csv"), "saved.csv");
}

TEST_F(PagesVariablesPage, SavesOneLinePerValueWithLabelsInFront) {
    Load(kTwoValues);
    // The header and check-box labels lead the next value's line, the push button writes nothing,
    // and every line ends with a newline.
    EXPECT_EQ(page.ValuesText(), ",Header,A,1.5\n,Fill,B,2\n,Note,fast\n,Mode,Low\n");
    env.ui.files.push_back(env.folder.File("out.csv"));
    page.SaveValuesCommand(env.ui);
    EXPECT_EQ(env.folder.Read("out.csv"), page.ValuesText());
    const auto* dialog = env.ui.Last(common::EInteraction::SaveFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose variables file to save as");
    // The dialog's detail carries the name proposed from the title, Fuel5Ign.csv.
    EXPECT_NE(dialog->detail.find("Fuel5Ign.csv"), std::string::npos);
}

TEST_F(PagesVariablesPage, LoadingCommitsOnlyWhatDiffers) {
    Load(kTwoValues);
    const std::string saved = page.ValuesText();
    // Reloading the text just saved commits nothing, because every value already matches.
    EXPECT_TRUE(page.LoadValuesText(saved, env.ui));
    EXPECT_EQ(G("updates"), "");
    // CRLF line ends are accepted. "0x10" commits as 16, and "Hi" selects the second entry, so
    // ProcessDrop gets its value 2. A, which is unchanged, stays silent.
    EXPECT_TRUE(page.LoadValuesText(",Header,A,1.5\r\n,Fill,B,0x10\r\n,Note,slow\r\n,Mode,Hi\r\n", env.ui));
    EXPECT_EQ(G("updates"), "1=16;s0=slow;d0=2;");
    EXPECT_EQ(page.Controls().Get(EControlKind::ValueField, 1)->text, "0x10");
    EXPECT_EQ(page.Controls().Get(EControlKind::DropDown, 0)->selected, 1);
    EXPECT_TRUE(env.ui.MessageTexts().empty());
}

TEST_F(PagesVariablesPage, LoadingStopsAtADifferentName) {
    Load(kTwoValues);
    // The first value line names "Old A" where the page has "A", so loading stops before any
    // commit and one error message is shown.
    EXPECT_FALSE(page.LoadValuesText(",Header,Old A,7\n,Fill,B,9\n", env.ui));
    EXPECT_EQ(G("updates"), "");
    ASSERT_EQ(env.ui.records.size(), 1u);
    EXPECT_EQ(env.ui.records[0].text,
              "A variable name differs from the saved one. Saved name: Old A. Current name: A");
    EXPECT_EQ(env.ui.records[0].caption, "Error while loading a variable");
    EXPECT_EQ(env.ui.records[0].icon, common::EIcon::Error);

    // Values before the mismatch stay loaded.
    EXPECT_FALSE(page.LoadValuesText(",Header,A,3\n,Wrong,B,9\n", env.ui));
    EXPECT_EQ(G("updates"), "0=3;");
}

TEST_F(PagesVariablesPage, LoadingTruncatedOrMissingFilesIsHarmless) {
    Load(kTwoValues);
    // A line without a value, empty text and a missing file each return false without committing
    // or showing anything.
    EXPECT_FALSE(page.LoadValuesText(",Header,A", env.ui));
    EXPECT_FALSE(page.LoadValuesText("", env.ui));
    EXPECT_FALSE(page.LoadValues(env.folder.File("none.csv"), env.ui));
    EXPECT_EQ(G("updates"), "");
    // An empty file name answers the open dialog as if cancelled.
    env.ui.files.push_back("");
    page.LoadValuesCommand(env.ui);  // cancelled
    EXPECT_EQ(env.ui.Last(common::EInteraction::OpenFile)->caption, "Choose variables file to load from");
}

TEST_F(PagesVariablesPage, SaveAndLoadRoundTripThroughAFile) {
    Load(kTwoValues);
    // The file holds A as 1.5; committing 99 then loading makes A differ again, so 1.5 is
    // committed back.
    ASSERT_TRUE(page.SaveValues(env.folder.File("v.csv")));
    page.CommitValueField(0, "99");
    EXPECT_EQ(G("updates"), "0=99;");
    EXPECT_TRUE(page.LoadValues(env.folder.File("v.csv"), env.ui));
    EXPECT_EQ(G("updates"), "0=99;0=1.5;");
}

TEST_F(PagesVariablesPage, RefreshLaysOutOnlyWhenTheSizeChanged) {
    Load("setups = (setups or 0) function Setup() runs = 1 NewVariable('A', 1) end");
    lua_State* first = page.State();
    // A change of one or two pixels counts as the same size: no new layout and the same Lua state.
    // A 10-pixel change lays out again.
    EXPECT_FALSE(page.Refresh(801, 598, false));
    EXPECT_EQ(page.State(), first);
    EXPECT_TRUE(page.Refresh(810, 600, false));
    EXPECT_NE(page.State(), nullptr);
    page.ForgetStoredSize();
    // After ForgetStoredSize, an opening refresh returns false, while the next ordinary refresh
    // lays out again.
    EXPECT_FALSE(page.Refresh(300, 300, true));  // opening: nothing
    EXPECT_TRUE(page.Refresh(810, 600, false));
    // Frozen controls block the layout even at a new size.
    page.SetControlsFrozen(true);
    EXPECT_FALSE(page.Refresh(500, 500, false));
}

TEST_F(PagesVariablesPage, NarrowPageScrollsAndWideningRestoresTheLayout) {
    Load("function Setup() for i = 1, 30 do NewVariable('V' .. i, i) end end");
    // At 800 x 600 the thirty values fit without a bar.
    EXPECT_FALSE(page.Scroll().show);
    ASSERT_TRUE(page.Refresh(400, 400, false));
    ASSERT_TRUE(page.Scroll().show);
    EXPECT_EQ(page.Scroll().pageSize, 400);
    EXPECT_EQ(page.Scroll().range, page.VariablesLayout().ContentWidth());
    EXPECT_EQ(page.Controls().At(0).rect.x, 10);

    page.ScrollTo(100);
    EXPECT_EQ(page.VariablesLayout().ScrollOffset(), 100);
    // Scrolling by 100 moves every control 100 pixels left, like SetScrollOffset in the layout
    // test.
    EXPECT_EQ(page.Controls().At(0).rect.x, -90);
    EXPECT_EQ(page.Controls().Get(EControlKind::ValueField, 0)->rect.x, 160);

    ASSERT_TRUE(page.Refresh(1200, 800, false));
    EXPECT_FALSE(page.Scroll().show);
    // Once the page is wide enough the bar goes away, the offset reads -1 and the first control is
    // back at x 10.
    EXPECT_EQ(page.VariablesLayout().ScrollOffset(), -1);
    EXPECT_EQ(page.Controls().At(0).rect.x, 10);
}

TEST_F(PagesVariablesPage, PageOnlyFunctions) {
    Load(
        "function Setup() NewString('S', 'a') SetTextReadOnly(0) NewString('T', 'b') SetTextReadOnly(1, 1)\n"
        "  SetTextReadOnly(1, 0) NewVariable('V', 1) NewSpace() SetGap(100) NewVariable('W', 2)\n"
        "  bad = NewText() end");
    EXPECT_TRUE(page.Controls().Get(EControlKind::TextField, 0)->readOnly);
    EXPECT_FALSE(page.Controls().Get(EControlKind::TextField, 1)->readOnly);
    const SControl* v = page.Controls().Get(EControlKind::ValueField, 0);
    const SControl* w = page.Controls().Get(EControlKind::ValueField, 1);
    EXPECT_EQ(w->rect.y, v->rect.Bottom() + 24);
    EXPECT_EQ(w->rect.x, 10 + 100);
    EXPECT_EQ(G("bad"), "-1");
}

TEST_F(PagesVariablesPage, SearchRequestFindsTheControlByItsLabel) {
    // The focus request is set before the script runs, and the layout resolves it to the control
    // labelled "B", the second value field.
    page.SetFocusRequest("B");
    Load(kTwoValues);
    const int position = page.TakeFocusPosition();
    ASSERT_GE(position, 0);
    EXPECT_EQ(page.Controls().At(position).kind, EControlKind::ValueField);
    EXPECT_EQ(page.Controls().At(position).index, 1);
    // Taking the position clears it, so a second take returns -1.
    EXPECT_EQ(page.TakeFocusPosition(), -1);
}

}  // namespace
}  // namespace vantor::pages
