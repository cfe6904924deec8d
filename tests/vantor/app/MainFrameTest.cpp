/*
 * Tests the main window that the shared fixture builds, driving it mostly as a user would: clicks,
 * Enter in the page tree and function keys. Each test then reads back the window's title, widgets
 * and commands, the settings store and the relay. MainFrameSessionTest gives the interface a fake
 * ECU's link functions so the online box can really connect, and runs on a folder of the fixture's
 * own instead of the examples. MainFrameKeyTest adds a small map script on top of that session.
 * Tests that rebuild the frame repeat the fixture's order: detach the relay before reset, then
 * attach it again before BuildPages.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <regex>

#include "FakeEcu.h"
#include "MainFrameFixture.h"
#include "Screenshot.h"
#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {
namespace {

namespace fakeecu = testsupport::fakeecu;

TEST_F(MainFrameTest, StartsWithTheBuildTitleShownInTheStatusPane) {
    const std::string title = frame->windowTitle().toStdString();
    // The bracketed part must have the shape of a build stamp: a three-letter month, a day padded
    // to two places with a space, a four-digit year, then hh:mm:ss.
    EXPECT_TRUE(std::regex_match(
        title,
        std::regex(R"(Vantor 2\.7\.0 \[[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\])")))
        << title;
    EXPECT_EQ(frame->StatusText(), frame->windowTitle());
    // The fixture stores 5 under TimerInterval, yet the frame reports 10, so the stored number
    // does not pass through unchanged.
    EXPECT_EQ(frame->TimerInterval(), 10u);
    EXPECT_GE(frame->minimumHeight(), 200);
}

TEST_F(MainFrameTest, EcuPaneHoldsThePageTreePlaceAndPagesOpenAsSubWindows) {
    QDockWidget* pane = frame->EcuPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), "ECU");
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    EXPECT_NE(frame->EcuPaneWidget(), nullptr);

    // The pane takes any widget; a plain label is enough to check that the replacement is what the
    // frame then returns.
    auto* tree = new QLabel("tree");
    frame->SetEcuPaneWidget(tree);
    EXPECT_EQ(frame->EcuPaneWidget(), tree);

    ASSERT_NE(frame->MdiArea(), nullptr);
    EXPECT_EQ(frame->centralWidget(), frame->MdiArea());
    // Two pages can stand side by side, so the area holds sub-windows, not tabs.
    EXPECT_EQ(frame->MdiArea()->viewMode(), QMdiArea::SubWindowView);
}

TEST_F(MainFrameTest, StatusBarHasTextPaneProgressOnlineBoxAndIndicatorPlace) {
    QStatusBar* bar = frame->statusBar();
    ASSERT_NE(bar, nullptr);
    auto* online = bar->findChild<QCheckBox*>("OnlineBox");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->text(), "Online");
    EXPECT_FALSE(online->isChecked());
    EXPECT_EQ(online->property("controlId").toInt(), kOnlineCheckBoxId);
    EXPECT_NE(bar->findChild<QProgressBar*>("Progress"), nullptr);
    EXPECT_NE(bar->findChild<QLabel*>("StatusText"), nullptr);
    ASSERT_NE(frame->SaveIndicator(), nullptr);
    EXPECT_TRUE(frame->SaveIndicator()->isHidden());

    frame->SetStatusText("Saved /tmp/x.cal");
    EXPECT_EQ(frame->StatusText(), "Saved /tmp/x.cal");
    // 40 lies past the range 0..32 and the bar shows 32, so the value is clamped to the maximum
    // before it reaches the bar; QProgressBar itself would ignore an out-of-range value and keep
    // its old one.
    frame->SetProgressRange(0, 32);
    frame->SetProgressValue(40);
    EXPECT_EQ(bar->findChild<QProgressBar*>("Progress")->value(), 32);
}

TEST_F(MainFrameTest, FileCommandsCarryTheirTextsAndSaveWaitsForACalibration) {
    ASSERT_NE(frame->Action(kCmdOpenCalOffline), nullptr);
    EXPECT_EQ(frame->Action(kCmdOpenCalOffline)->text(), "&Open Cal for Offline Edit");
    ASSERT_NE(frame->Action(kCmdSaveCalAs), nullptr);
    EXPECT_EQ(frame->Action(kCmdSaveCalAs)->text(), "Save Cal to File As...");
    // Save As stays disabled until a calibration has been loaded; the loading test checks that it
    // turns on.
    EXPECT_FALSE(frame->IsCommandEnabled(kCmdSaveCalAs));
    EXPECT_EQ(frame->Action(kCmdConnect)->text(), "&Connect to ECU");
}

TEST_F(MainFrameTest, LoadingACalibrationShowsItsTitleAndEnablesSaving) {
    // The fixture's cal is either the example calibration or a demo file whose title is written in
    // by the fixture.
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
    const std::string title = frame->windowTitle().toStdString();
    EXPECT_EQ(title.rfind("Vantor - File Loaded : ", 0), 0u) << title;
    // Whichever file is loaded, the part after the prefix is exactly 32 characters, so the title
    // is shown as a fixed-width field.
    EXPECT_EQ(title.size(), std::string("Vantor - File Loaded : ").size() + 32);
    EXPECT_NE(title.find("VANTOR DEMO ECU"), std::string::npos) << title;
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdSaveCalAs));
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_FALSE(frame->OnlineBox()->isChecked());
}

TEST_F(MainFrameTest, OfflineStateShowsNotConnected) {
    frame->SetOnline(false);
    EXPECT_EQ(frame->windowTitle(), "Vantor - Not Connected");
    EXPECT_EQ(frame->Action(kCmdConnect)->text(), "&Connect to ECU");
    EXPECT_FALSE(frame->Action(kCmdConnect)->isChecked());
    EXPECT_TRUE(frame->SaveIndicator()->isHidden());
}

// Without link functions the click cannot connect, so the box springs back and neither the frame
// nor the relay reports online.
TEST_F(MainFrameTest, OnlineBoxWithoutALinkStaysOffline) {
    frame->OnlineBox()->click();
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_FALSE(frame->OnlineBox()->isChecked());
    EXPECT_FALSE(relay.IsOnline());
}

// The flag is kept as a number under the program key, 1 for on and 0 for off, written on every
// change.
TEST_F(MainFrameTest, LockTraceCellIsWrittenBackWhenToggled) {
    EXPECT_FALSE(frame->LockTraceCell());
    frame->SetLockTraceCell(true);
    EXPECT_TRUE(frame->LockTraceCell());
    EXPECT_EQ(store.ReadNumber(kVantorKey, "LockTraceCell"), 1u);
    frame->SetLockTraceCell(false);
    EXPECT_EQ(store.ReadNumber(kVantorKey, "LockTraceCell"), 0u);
}

// A recent-list choice pushes the new folder to ScriptPath0 and moves the old one down to
// ScriptPath1, then hides the window and flags a restart.
TEST_F(MainFrameTest, FolderFromTheRecentListClosesTheWindowForARestart) {
    frame->show();
    const std::string other = temp.MakeScriptFolder("other");
    frame->ChangeScriptFolder(other, EFolderChoice::FromRecentList);
    EXPECT_TRUE(frame->RestartRequested());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath0"), other);
    EXPECT_EQ(store.ReadText(kVantorKey, "ScriptPath1"), folder);
}

// Session entries are page paths of tree texts joined by '|'; a path that matches no tree item
// opens nothing and leaves the page area empty.
TEST_F(MainFrameTest, StoredSessionThatNoLongerResolvesIsSkipped) {
    store.WriteText("SOFTWARE\\Morvane Ltd\\Vantor2\\OpenedViews", "View_001", "No Such|Page");
    store.WriteText("SOFTWARE\\Morvane Ltd\\Vantor2\\OpenedViews", "Default", "View_001");
    frame->RestoreSession();
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainFrameTest, OpenPagesAreSavedWithTheWindowAndRestoredAtTheNextStart) {
    frame->show();
    // Opening a page through the tree is what makes it part of the session that the frame stores
    // when it is destroyed.
    const std::string page = OpenFirstCalibrationPage(*frame);
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);

    // Same order as TearDown: the relay lets go of the frame before the frame is destroyed, and
    // destroying the frame writes the session.
    relay.Detach();
    frame.reset();  // the window goes: the session is stored
    const std::string key = "SOFTWARE\\Morvane Ltd\\Vantor2\\OpenedViews";
    const std::string stored = store.ReadText(key, "View_001");
    EXPECT_NE(stored.find(page), std::string::npos) << stored;
    EXPECT_EQ(store.ReadText(key, "Default"), "View_001");

    // The rebuild repeats the fixture's wiring: attach, build pages, show, then restore the stored
    // session.
    frame = std::make_unique<CMainFrame>(startup, iface, store, ui);
    relay.Attach(frame.get());
    frame->BuildPages();
    frame->show();
    frame->RestoreSession();
    const auto windows = frame->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle().toStdString(), page);
}

TEST_F(MainFrameTest, ScreenshotOfTheMainWindow) {
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
    frame->SetStatusText("Loaded " + cal);
    frame->resize(1280, 800);
    frame->show();
    // Open a calibration page so the picture shows one.
    OpenFirstCalibrationPage(*frame);
    // The saved picture is expected to match the window's size in both dimensions.
    const std::string path = testing::SaveScreenshot(*frame, "vantor-main.png");
    ASSERT_FALSE(path.empty());
    QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.width(), frame->width());
    EXPECT_EQ(image.height(), frame->height());
}

// Every calibration page of the example folder opens from the tree in the main window; the map pages show
// their table in a grid filled from the loaded calibration.
TEST_F(MainFrameTest, ExampleMapPagesOpenFromTheTreeWithTheirGrid) {
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
    frame->resize(1280, 800);
    frame->show();
    auto* tree = frame->EcuPaneWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    // Only leaves that sit inside a group below Calibration count as pages.
    const std::vector<QTreeWidgetItem*> leaves = CalibrationPageItems(*tree);
    int grids = 0;
    for (QTreeWidgetItem* leaf : leaves) {
        tree->setCurrentItem(leaf);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::processEvents();
        QMdiSubWindow* window = frame->MdiArea()->activeSubWindow();
        ASSERT_NE(window, nullptr) << leaf->text(0).toStdString();
        EXPECT_EQ(window->windowTitle(), leaf->text(0));
        auto* grid = window->findChild<QTableView*>();
        // Pages without a filled grid are opened and title-checked but not counted.
        if (grid == nullptr || grid->model() == nullptr) continue;
        ++grids;
        EXPECT_GT(grid->model()->rowCount(), 1) << leaf->text(0).toStdString();
        EXPECT_GT(grid->model()->columnCount(), 1) << leaf->text(0).toStdString();
        // Only the first page with a grid is saved as a picture.
        if (grids == 1) {
            EXPECT_FALSE(testing::SaveScreenshot(*frame, "vantor-map.png").empty());
        }
    }
    // Five is the number of map pages in the example folder; with the fallback folder the count
    // would fall short.
    EXPECT_GE(grids, 5) << "the example folder has five map pages";
}

// F2 and F3 step through the recent calibration pages from wherever the focus is.
TEST_F(MainFrameTest, F2AndF3StepThroughRecentCalibrationPages) {
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
    frame->show();
    auto* tree = frame->EcuPaneWidget()->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    const std::vector<QTreeWidgetItem*> leaves = CalibrationPageItems(*tree);
    ASSERT_GE(leaves.size(), 2u);
    const QString first = leaves[0]->text(0);
    const QString second = leaves[1]->text(0);
    // Opening the two pages in order makes the second one active and the most recent, so F2 should
    // step back to the first.
    for (QTreeWidgetItem* leaf : {leaves[0], leaves[1]}) {
        tree->setCurrentItem(leaf);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::processEvents();
    }
    auto activeTitle = [&] {
        QMdiSubWindow* window = frame->MdiArea()->activeSubWindow();
        return window != nullptr ? window->windowTitle() : QString();
    };
    ASSERT_EQ(activeTitle(), second);

    // The key goes to whatever widget holds focus after the page opened, falling back to the tree,
    // so F2 and F3 must work from anywhere.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : tree;
    QTest::keyClick(focus, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(activeTitle(), first);
    focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : tree;
    QTest::keyClick(focus, Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_EQ(activeTitle(), second);
}

class MainFrameSessionTest : public MainFrameTest {
  protected:
    // The key and session tests need the fixture's own folder and demo calibration, never the
    // examples.
    bool UseExamples() const override { return false; }
    void SetUp() override {
        MainFrameTest::SetUp();
        // The fake ECU stands in for the link library; the test constants read the title at 0.
        fakeecu::Reset();
        fakeecu::Put(0, std::string("FAKE ECU") + std::string(24, '\0'));
        // From here the interface talks to the fake ECU, whose counters record each start and stop
        // of the link.
        iface.SetLinkFunctions(fakeecu::FunctionsWithError());
    }
};

TEST_F(MainFrameSessionTest, OnlineBoxConnectsAndDisconnectsThroughTheSession) {
    frame->OnlineBox()->click();
    // One click starts the link exactly once.
    EXPECT_EQ(fakeecu::State().starts, 1);
    EXPECT_TRUE(frame->IsOnline());
    EXPECT_TRUE(relay.IsOnline());  // what memory access sees
    EXPECT_TRUE(frame->OnlineBox()->isChecked());
    EXPECT_EQ(frame->Action(kCmdConnect)->text(), "&Disconnect from ECU");
    // The title field is 32 characters: 24 spaces and the 8 of FAKE ECU, matching the 32 bytes
    // placed at address 0.
    EXPECT_EQ(frame->windowTitle().toStdString(),
              "Vantor - Connected : " + std::string(24, ' ') + "FAKE ECU");
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdSaveCalAs));

    // The connect command now reads Disconnect and toggles the link off, stopping it once.
    frame->Action(kCmdConnect)->trigger();
    EXPECT_EQ(fakeecu::State().stops, 1);
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_FALSE(frame->OnlineBox()->isChecked());
    EXPECT_EQ(frame->windowTitle(), "Vantor - Not Connected");
}

TEST_F(MainFrameSessionTest, LoadingAFileWhileOnlineStopsTheLink) {
    frame->OnlineBox()->click();
    ASSERT_TRUE(frame->IsOnline());
    ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
    // At least one stop is expected, since loading a file must not leave the link running.
    EXPECT_GE(fakeecu::State().stops, 1);
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_FALSE(frame->OnlineBox()->isChecked());
    EXPECT_EQ(frame->windowTitle().toStdString().rfind("Vantor - File Loaded : ", 0), 0u);
}

// Keys reach the current page before the main window's own shortcuts: Ctrl+Q on a map page is the
// page's (it runs the script's quickmap), not a way out of the program.
class MainFrameKeyTest : public MainFrameSessionTest {
  protected:
    void SetUp() override {
        MainFrameSessionTest::SetUp();
        // The script defines a 2x2 byte map at address 64 in group Engine named Quick, with a
        // quickmap function that sets the page help text.
        testing::WriteText(std::filesystem::path(folder) / "map_quick.lua", R"(
function setup()
  SetRows(2) SetColumns(2) SetMapPtr(64) SetMapType(BYTE) SetNumType(NT_INTEGER)
  SetMin(0) SetMax(255)
  for i = 0, 1 do SetColumnVal(i, i) SetRowVal(i, i) end
end
function convertraw(mode, raw) return raw end
function convertcooked(mode, value) return value end
function quickmap() SetPageHelpText("quickmap ran") end
function Group() return "Engine" end
function Name() return "Quick" end
)");
        // Pages are rebuilt so the tree picks up the script written after the fixture's own
        // BuildPages.
        frame->BuildPages();
        frame->show();
        frame->activateWindow();
        // Key clicks below only count if the window is active, so the test stops here when
        // activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
};

TEST_F(MainFrameKeyTest, CtrlQOnAMapPageGoesToThePageAndTheProgramGoesOn) {
    // Exit keeps a shortcut no page uses.
    EXPECT_EQ(frame->Action(kCmdExit)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_F4)});
    // Where the desktop's standard quit key is Ctrl+Q a window command may still carry it: the page is
    // asked first all the same.
    frame->Action(kCmdExit)->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    // The page is opened while online, and the test checks afterwards that Ctrl+Q left the link
    // up.
    frame->OnlineBox()->click();
    ASSERT_TRUE(frame->IsOnline());
    ASSERT_EQ(OpenFirstCalibrationPage(*frame), "Quick");
    QMdiSubWindow* window = frame->MdiArea()->activeSubWindow();
    ASSERT_NE(window, nullptr);
    auto* grid = window->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QApplication::processEvents();

    // Ctrl+Q ran the script's quickmap: the help text changed, while the window, its pages and the
    // link all remain.
    QTest::keyClick(grid, Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(frame->PageHelpText(), "quickmap ran");
    EXPECT_TRUE(frame->IsOnline());

    // A key the page leaves alone still reaches the window's commands: Ctrl+O asks for a file.
    QTest::keyClick(grid, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    // The scripted interaction records the file dialog instead of showing it; the last OpenFile
    // record carries its caption.
    const common::SInteractionRecord* open = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->caption, "Select File to load");
}

}  // namespace
}  // namespace vantor::app
