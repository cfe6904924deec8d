// The page tree, the controller and the variables page window on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include "PagesTestSupport.h"
#include "vantor/pages/ControlWidgets.h"
#include "vantor/pages/EcuPane.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"
#include "vantor/pages/VariablesPageWindow.h"

#ifndef PAGES_SCREENSHOT_DIR
// Without a directory from the build, screenshots are saved to the working directory.
#define PAGES_SCREENSHOT_DIR "."
#endif

namespace vantor::pages {
namespace {

using test::Global;

// An Engine page whose callbacks append to the global "log", so each test can read exactly what
// reached the script. "Engine speed" is the live value 12.34, which shows as 0 while offline.
// Clicked logs GetCheck(0) to show the check box state at the time of the click.
const char* kEngineScript = R"lua(
function Name() return "Engine" end
function PageName() return "Engine set-up" end
log = ""
function Setup()
  NewText("Limits")
  NewVariable("Rev limit (rpm)", 7200, NT_INTEGER)
  NewVariable("Idle speed (rpm)", 950, NT_INTEGER)
  NewVariable("Engine speed (rpm)", 12.34, NT_INTEGER)
  NewSpace()
  NewString("Tune note", "Baseline")
  local d = NewDropDown("Fuel map")
  AddDropDown(d, "Pump 98", 98)
  AddDropDown(d, "Race E85", 85)
  SetDropDown(d, 0)
  NewButton("Launch control", VN_CHECK)
  NewButton("Write defaults")
  SetPageHelpText("Engine limits and idle")
  SetVarHelpText(0, "Hard rev limit")
end
function Update(i, v) log = log .. "U" .. i .. "=" .. v .. ";" end
function UpdateString(i, s) log = log .. "S" .. i .. "=" .. s .. ";" end
function Clicked(i) log = log .. "C" .. i .. "=" .. GetCheck(0) .. ";" end
function ProcessDrop(i, v) log = log .. "D" .. i .. "=" .. v .. ";" end
)lua";

// A Gauges page whose timer calls only start and stop timer 1 with TimerPeriod. Its refresh counts
// calls, so pausing, resuming and refreshing can be checked without drawing anything.
class CFakeLivePage : public CPageWindow {
  public:
    CFakeLivePage() : CPageWindow(EPageClass::Gauges, nullptr) {}
    void StartPageTimer(int) override { StartTimer1(TimerPeriod()); }
    void StopPageTimer() override { StopTimer1(); }
    void RefreshPage() override { ++refreshes; }
    int refreshes = 0;
};

// Writes three scripts, which the tests open as Calibration|Engine|Engine set-up,
// Calibration|Engine|Limits and Gauges|Dash. It then builds the controller on a 1280 x 800 main
// window whose MDI area holds the pages.
class PagesGui : public ::testing::Test {
  protected:
    PagesGui() {
        env.folder.Write("var_engine.lua", kEngineScript);
        env.folder.Write("var_limits.lua",
                         "function Name() return 'Engine' end function PageName() return 'Limits' end\n"
                         "function Setup() for i = 1, 40 do NewVariable('Limit ' .. i, i * 10) end end\n");
        env.folder.Write("graph_main.lua", "function Name() return 'Dash' end");
        window.resize(1280, 800);
        window.setCentralWidget(&area);
        controller = std::make_unique<CPagesController>(area, env.iface, env.host, env.settings, env.ui);
        // Gauges items open CFakeLivePage, so the live slot can be tested without a real gauges
        // page.
        controller->SetPageFactory(EPageClass::Gauges,
                                   [](const SPageOpenInfo&) { return new CFakeLivePage(); });
        pane = controller->TreeWidget();
        pane->resize(280, 800);
        // The tree is filled from the folder before the window is shown.
        controller->Rebuild(env.folder.Path());
        window.show();
    }
    ~PagesGui() override { controller.reset(); }  // the undocked pane goes with it
    // Opens a page the way a user does with the keyboard: the item named by the path is selected,
    // then Return is pressed in the tree.
    void OpenWithEnter(const std::string& path) {
        CViewTree& tree = controller->OptionsView().Tree();
        tree.SelectItem(controller->TreeModel().ResolvePath(path));
        QTest::keyClick(&tree, Qt::Key_Return);
    }
    CVariablesPageWindow* Variables() {
        return qobject_cast<CVariablesPageWindow*>(controller->CalibrationPage());
    }
    // Finds the control's position by kind and per-kind index, then casts the widget at that
    // position; the result is null if the widget has another type.
    template <typename W>
    W* Widget(CVariablesPageWindow& page, EControlKind kind, int index) {
        const int position = page.Variables().Controls().Find(kind, index);
        return qobject_cast<W*>(page.ControlWidgets().WidgetAt(position));
    }
    std::string Log() { return Global(Variables()->GetPageState(), "log"); }

    test::SScriptEnvironment env;
    QMainWindow window;
    // As a member declared after window it is destroyed first, which takes it out of the window
    // before the window deletes its children.
    QMdiArea area;
    std::unique_ptr<CPagesController> controller;
    QWidget* pane = nullptr;
};

TEST_F(PagesGui, OpensAVariablesPageAndForwardsUserActionsToTheScript) {
    // Counts the three scripts written by the fixture.
    EXPECT_EQ(controller->PageScriptCount(), 3);
    OpenWithEnter("Calibration|Engine|Engine set-up");
    CVariablesPageWindow* page = Variables();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageTitle(), "Engine set-up");
    EXPECT_EQ(controller->CurrentPage(), page);
    EXPECT_TRUE(page->IsPageTimerRunning());
    // SetPageHelpText reaches the main window, which hands it to the controller.
    EXPECT_EQ(env.host.pageHelpText, "Engine limits and idle");
    // The headless host only records the help text, so the test passes it on as the main window
    // would.
    controller->SetPageHelpText(env.host.pageHelpText);
    EXPECT_EQ(controller->OptionsView().HelpText(), "Engine limits and idle");
    ASSERT_EQ(controller->TreeModel().RecentPages().size(), 1u);
    EXPECT_EQ(controller->TreeModel().RecentPages()[0], "Calibration|Engine|Engine set-up");

    auto* rev = Widget<QLineEdit>(*page, EControlKind::ValueField, 0);
    ASSERT_NE(rev, nullptr);
    EXPECT_EQ(rev->text(), "7200");
    // Index 2 is the live "Engine speed": offline it shows 0 and cannot be edited.
    EXPECT_EQ(Widget<QLineEdit>(*page, EControlKind::ValueField, 2)->text(), "0");  // live value, offline
    EXPECT_TRUE(Widget<QLineEdit>(*page, EControlKind::ValueField, 2)->isReadOnly());
    rev->selectAll();
    // Hex input is accepted, and 0x1F40 is committed as 8000.
    QTest::keyClicks(rev, "0x1F40");
    QTest::keyClick(rev, Qt::Key_Return);
    EXPECT_EQ(Log(), "U0=8000;");

    // Clicking the field marks variable 0 as selected in the script.
    QTest::mouseClick(rev, Qt::LeftButton);
    EXPECT_EQ(Global(page->GetPageState(), "SELECTED_ID"), "0");

    auto* note = Widget<QLineEdit>(*page, EControlKind::TextField, 0);
    note->selectAll();
    QTest::keyClicks(note, "Wet track");
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_EQ(Log(), "U0=8000;S0=Wet track;");

    auto* launch = Widget<QCheckBox>(*page, EControlKind::Button, 0);
    ASSERT_NE(launch, nullptr);
    // Clicking the check box logs C0=1, because GetCheck(0) already sees it checked. The push
    // button then logs C1=1, since the box stays checked.
    QTest::mouseClick(launch, Qt::LeftButton, {}, launch->rect().center());
    auto* defaults = Widget<QPushButton>(*page, EControlKind::Button, 1);
    QTest::mouseClick(defaults, Qt::LeftButton);
    EXPECT_EQ(Log(), "U0=8000;S0=Wet track;C0=1;C1=1;");

    auto* fuel = Widget<QComboBox>(*page, EControlKind::DropDown, 0);
    ASSERT_EQ(fuel->count(), 2);
    EXPECT_EQ(fuel->currentText(), "Pump 98");
    fuel->setFocus();
    // Down selects "Race E85", and ProcessDrop receives the entry's value 85, not its index.
    QTest::keyClick(fuel, Qt::Key_Down);
    EXPECT_EQ(Log(), "U0=8000;S0=Wet track;C0=1;C1=1;D0=85;");

    const QString shot = QStringLiteral(PAGES_SCREENSHOT_DIR "/pages_variables.png");
    // The save fails, and so does the test, if the screenshot directory cannot be written.
    EXPECT_TRUE(window.grab().save(shot));
}

TEST_F(PagesGui, ScriptChangesShowInTheWidgets) {
    OpenWithEnter("Calibration|Engine|Engine set-up");
    CVariablesPageWindow* page = Variables();
    ASSERT_NE(page, nullptr);
    // Idle speed is an NT_INTEGER, so 1000.7 shows as 1000.
    page->Variables().SetVarValue(1, 1000.7);
    EXPECT_EQ(Widget<QLineEdit>(*page, EControlKind::ValueField, 1)->text(), "1000");
    page->Variables().SetDropDown(0, 1);
    EXPECT_EQ(Widget<QComboBox>(*page, EControlKind::DropDown, 0)->currentText(), "Race E85");
    env.host.online = true;
    ASSERT_TRUE(page->IsPageTimerRunning());
    auto* live = Widget<QLineEdit>(*page, EControlKind::ValueField, 2);
    // The next page-timer tick notices the session and shows the live value.
    EXPECT_TRUE(QTest::qWaitFor([live] { return live->text() == "12"; }, 5000));
}

TEST_F(PagesGui, OneCalibrationPageAtATimeAndRecentPagesReopen) {
    OpenWithEnter("Calibration|Engine|Engine set-up");
    QPointer<CVariablesPageWindow> first = Variables();
    OpenWithEnter("Calibration|Engine|Limits");
    QApplication::processEvents();
    // A QPointer covers both outcomes: the first page is either deleted or only hidden.
    EXPECT_TRUE(first.isNull() || first->isHidden());
    CVariablesPageWindow* limits = Variables();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->PageTitle(), "Limits");
    // Recent pages are listed newest first.
    EXPECT_EQ(controller->TreeModel().RecentPages(),
              (std::vector<std::string>{"Calibration|Engine|Limits", "Calibration|Engine|Engine set-up"}));

    // The live slot opens beside it; the timers pause and resume together.
    OpenWithEnter("Gauges|Dash");
    // A Gauges page fills the live slot and leaves the calibration page open.
    auto* live = dynamic_cast<CFakeLivePage*>(controller->LivePage());
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(limits->IsPageTimerRunning());
    controller->PauseTimers();
    EXPECT_FALSE(limits->IsPageTimerRunning());
    EXPECT_FALSE(live->IsPageTimerRunning());
    controller->ResumeTimers();
    EXPECT_TRUE(limits->IsPageTimerRunning());
    EXPECT_TRUE(live->IsPageTimerRunning());
    // Across opening, pausing and resuming, the live page was refreshed exactly once.
    EXPECT_EQ(live->refreshes, 1);
    EXPECT_EQ(controller->CurrentPage(), live);  // refreshing does not move the current page

    // A Recent Pages child opens the page its path names.
    const STreeItem* recent =
        controller->TreeModel().Item(controller->TreeModel().TopLevelItem("Recent Pages"));
    // Newest first, so the Gauges entry leads and Engine set-up is third.
    ASSERT_EQ(recent->children.size(), 3u);  // Dash, Limits, Engine set-up
    EXPECT_EQ(controller->TreeModel().Item(recent->children[0])->image, kImageGauges);
    const int engineEntry = recent->children[2];
    EXPECT_EQ(controller->TreeModel().Item(engineEntry)->text, "Engine set-up");
    controller->OpenItem(engineEntry);
    ASSERT_NE(Variables(), nullptr);
    EXPECT_EQ(Variables()->PageTitle(), "Engine set-up");
    // Reopening a calibration page from Recent Pages leaves the live page in place.
    EXPECT_EQ(controller->LivePage(), live);

    const QString shot = QStringLiteral(PAGES_SCREENSHOT_DIR "/pages_tree.png");
    EXPECT_TRUE(pane->grab().save(shot));
}

TEST_F(PagesGui, SameItemActivatesAndClosingUnbinds) {
    OpenWithEnter("Calibration|Engine|Engine set-up");
    CVariablesPageWindow* page = Variables();
    lua_State* state = page->GetPageState();
    // Opening the item already shown activates the same page instead of creating another.
    OpenWithEnter("Calibration|Engine|Engine set-up");
    EXPECT_EQ(Variables(), page);
    EXPECT_EQ(page->GetPageState(), state);  // a refresh at the same size does not reload
    controller->RefreshActivePage();
    EXPECT_NE(page->GetPageState(), nullptr);
    controller->CloseAll();
    // Lets any pending deletions run before the controller is checked.
    QApplication::processEvents();
    EXPECT_EQ(controller->CalibrationPage(), nullptr);
    EXPECT_EQ(controller->CurrentPage(), nullptr);
    EXPECT_EQ(controller->OptionsView().HelpText(), "");
}

TEST_F(PagesGui, PageKindsNotBuiltYetSayThatInsteadOfOpeningNothing) {
    env.folder.Write("scope_osc.lua", "function Name() return 'Osc' end");
    controller->Rebuild(env.folder.Path());
    OpenWithEnter("Calibration|Engine|Engine set-up");
    CVariablesPageWindow* calibration = Variables();
    ASSERT_NE(calibration, nullptr);
    struct SCase {
        const char* path;
        const char* text;
    };
    // Each kind must show exactly one message with its own text, with the caption "Vantor".
    const SCase cases[] = {
        {"Scope|Osc", "Scope pages are not available in this version of the program."},
        {"Config", "The settings page is not available in this version of the program."},
    };
    for (const SCase& c : cases) {
        env.ui.records.clear();
        OpenWithEnter(c.path);
        ASSERT_EQ(env.ui.MessageTexts().size(), 1u) << c.path;
        EXPECT_EQ(env.ui.MessageTexts()[0], c.text);
        EXPECT_EQ(env.ui.Last(common::EInteraction::Message)->caption, "Vantor");
        // Nothing else changes: the open pages stay and nothing joins Recent Pages.
        EXPECT_EQ(Variables(), calibration) << c.path;
        EXPECT_EQ(controller->LivePage(), nullptr) << c.path;
        // The single subwindow is the calibration page opened above.
        EXPECT_EQ(area.subWindowList().size(), 1) << c.path;
    }
    // -1 from ResolvePath shows that Osc never joined Recent Pages.
    EXPECT_EQ(controller->TreeModel().ResolvePath("Recent Pages|Osc"), -1);
    // A kind that is built opens without a message.
    env.ui.records.clear();
    OpenWithEnter("Gauges|Dash");
    EXPECT_TRUE(env.ui.MessageTexts().empty());
    EXPECT_NE(controller->LivePage(), nullptr);
}

// Names and text lines come from scripts and are shown as written: markup in them is text, never
// formatting or a reference to load.
TEST_F(PagesGui, LabelsShowScriptTextsLiterally) {
    env.folder.Write(
        "var_marks.lua",
        "function Name() return 'Engine' end function PageName() return 'Marks' end\n"
        "function Setup() NewText('<b>Limits</b>') NewVariable('<i>Boost</i> <img src=x>', 1) end\n");
    controller->Rebuild(env.folder.Path());
    OpenWithEnter("Calibration|Engine|Marks");
    CVariablesPageWindow* page = Variables();
    ASSERT_NE(page, nullptr);
    int labels = 0;
    // Walks every control by position; only the NewText line and the variable's name are labels,
    // hence the count of 2 below.
    for (std::size_t i = 0; i < page->Variables().Controls().All().size(); ++i) {
        const SControl& c = page->Variables().Controls().All()[i];
        if (c.kind != EControlKind::Label) continue;
        auto* label = qobject_cast<QLabel*>(page->ControlWidgets().WidgetAt(static_cast<int>(i)));
        ASSERT_NE(label, nullptr);
        ++labels;
        const QString written = QString::fromStdString(c.text);
        EXPECT_EQ(label->text(), written);
        // Shown as markup, the tags would vanish and the label would need less room than the text.
        EXPECT_GE(label->sizeHint().width(), QFontMetrics(label->font()).horizontalAdvance(written))
            << c.text;
    }
    EXPECT_EQ(labels, 2);
}

TEST_F(PagesGui, NarrowVariablesPageShowsTheScrollBar) {
    OpenWithEnter("Calibration|Engine|Limits");
    CVariablesPageWindow* page = Variables();
    ASSERT_NE(page, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(page->parentWidget());
    sub->showNormal();
    // At 420 x 420 the forty values overflow sideways, so the bar appears. A page step moves the
    // offset past 0 and shifts the first control left of its margin of 10.
    sub->resize(420, 420);
    QApplication::processEvents();
    EXPECT_TRUE(page->HorizontalBar().isVisible());
    page->HorizontalBar().triggerAction(QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
    EXPECT_GT(page->Variables().VariablesLayout().ScrollOffset(), 0);
    EXPECT_LT(page->Variables().Controls().At(0).rect.x, 10);
    // Maximized, the page fits, so the bar hides and the first control returns to x 10.
    sub->showMaximized();
    QApplication::processEvents();
    EXPECT_FALSE(page->HorizontalBar().isVisible());
    EXPECT_EQ(page->Variables().Controls().At(0).rect.x, 10);
}

TEST_F(PagesGui, SearchResultFocusesTheVariableAndKeysSaveTheValues) {
    // A page name not in the tree opens nothing and returns false.
    EXPECT_FALSE(controller->OpenSearchResult("No such page", "x"));
    ASSERT_TRUE(controller->OpenSearchResult("Engine set-up", "Idle speed (rpm)"));
    CVariablesPageWindow* page = Variables();
    ASSERT_NE(page, nullptr);
    auto* idle = Widget<QLineEdit>(*page, EControlKind::ValueField, 1);
    // Focus may arrive only after pending events run, so the check polls for up to 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([idle] { return QApplication::focusWidget() == idle; }, 2000));

    // Enter acts as Tab: the field commits once and the focus moves on.
    idle->selectAll();
    QTest::keyClicks(idle, "1000");
    QTest::keyClick(idle, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Log(), "U1=1000;");
    EXPECT_NE(QApplication::focusWidget(), idle);

    // The queued name answers the save dialog opened by Ctrl+S. The expected CSV has no line for
    // the "Write defaults" push button and ends after the check box's label, with no trailing
    // newline.
    env.ui.files.push_back(env.folder.File("engine.csv"));
    QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(
        env.folder.Read("engine.csv"),
        ",Limits,Rev limit (rpm),7200\n,Idle speed (rpm),1000\n,Engine speed (rpm),0\n,Tune note,Baseline\n"
        ",Fuel map,Pump 98\n,Launch control");  // a check box's label leads the next line
    // One folder is queued for each Ctrl+Y. Each press appends a newline and the page's CSV to the
    // file "variables" in that folder, so two presses give the text twice.
    env.ui.folders.push_back(env.folder.Path());
    env.ui.folders.push_back(env.folder.Path());
    QTest::keyClick(page, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Y, Qt::ControlModifier);
    const std::string once = "\n" + env.folder.Read("engine.csv");
    EXPECT_EQ(env.folder.Read("variables"), once + once);
}

TEST(PagesScreenshot, ExampleDriverAidsPage) {
    test::SScriptEnvironment env;
    env.context.scriptFolder = std::string(SUITE_EXAMPLES_DIR) + "/scripts";
    {
        // Runs the example tool script in its own scope, so its state is gone before the pages
        // open from the same example folder.
        ecu::CScriptState state(env.context);
        state.RunConstants();
        std::string error;
        ASSERT_TRUE(state.RunFile(std::string(SUITE_EXAMPLES_DIR) + "/tools/cal_variables.lua", &error))
            << error;
    }
    QSplitter splitter;
    // The window has no parent here; adding it to the splitter makes the splitter its owner.
    auto* window = new QMainWindow;
    auto* area = new QMdiArea;
    window->setCentralWidget(area);
    auto controller = std::make_unique<CPagesController>(*area, env.iface, env.host, env.settings, env.ui);
    controller->Rebuild(env.context.scriptFolder);
    QWidget* pane = controller->TreeWidget();
    splitter.addWidget(pane);
    splitter.addWidget(window);
    splitter.resize(1380, 560);
    splitter.setSizes({280, 1100});
    splitter.show();
    // The example's Driver aids page must open with no script error and no status text.
    ASSERT_TRUE(controller->OpenPagePath("Calibration|Chassis|Driver aids"));
    QApplication::processEvents();
    auto* page = qobject_cast<CVariablesPageWindow*>(controller->CalibrationPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Variables().LastError(), "");
    EXPECT_TRUE(env.host.statusTexts.empty());
    controller->SetPageHelpText(env.host.pageHelpText);
    EXPECT_TRUE(splitter.grab().save(QStringLiteral(PAGES_SCREENSHOT_DIR "/pages_example_driver_aids.png")));
    splitter.hide();
    controller.reset();
}

// Deletes the MDI area while the controller lives, and expects the controller to drop its page
// instead of keeping a dangling pointer. A script without PageName appears as "A Variables".
TEST(PagesLifetime, ControllerOutlivesTheMdiArea) {
    test::SScriptEnvironment env;
    env.folder.Write("var_a.lua", "function Name() return 'A' end function Setup() NewVariable('x', 1) end");
    auto* area = new QMdiArea;
    area->resize(600, 400);
    area->show();
    CPagesController controller(*area, env.iface, env.host, env.settings, env.ui);
    controller.Rebuild(env.folder.Path());
    ASSERT_TRUE(controller.OpenPagePath("Calibration|A|A Variables"));
    ASSERT_NE(controller.CalibrationPage(), nullptr);
    delete area;  // the main window goes first
    QApplication::processEvents();
    EXPECT_EQ(controller.CalibrationPage(), nullptr);
    EXPECT_TRUE(controller.OpenPages().empty());
}

TEST(PagesHelpView, SplitFollowsHelpViewTop) {
    // The tree gets 400 of 500 pixels with no help-view top, follows a top of 300, and a top of
    // 900 gives 480.
    EXPECT_EQ(CEcuPane::TreeHeightFor(500, 0), 400);
    EXPECT_EQ(CEcuPane::TreeHeightFor(500, 300), 300);
    EXPECT_EQ(CEcuPane::TreeHeightFor(500, 900), 480);
    // Empty, zero, negative and non-numeric settings all give 16; only a positive number is used.
    EXPECT_EQ(FontSizeFromSetting(""), 16);
    EXPECT_EQ(FontSizeFromSetting("0"), 16);
    EXPECT_EQ(FontSizeFromSetting("-4"), 16);
    EXPECT_EQ(FontSizeFromSetting("20"), 20);
    EXPECT_EQ(FontSizeFromSetting("abc"), 16);
}

}  // namespace
}  // namespace vantor::pages

int main(int argc, char** argv) {
    // Test discovery runs the program without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
