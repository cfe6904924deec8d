// The main window's own commands: the quick-access bar, full screen, looks, "Lock Trace Cell", help and
// the message window that the ModalBox script functions drive.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>

#include "FakeEcu.h"
#include "MainFrameFixture.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HelpLink.h"
#include "vantor/app/Looks.h"
#include "vantor/app/PowerBridge.h"
#include "vantor/app/ShellCommands.h"

namespace vantor::app {
namespace {

using ShellCommandsTest = MainFrameTest;

// The bar's actions store their command id in data(). Separators are skipped, so the list must
// match the five ids in this order.
TEST_F(ShellCommandsTest, QuickAccessBarHoldsExactlyItsFiveCommandsInOrder) {
    auto* bar = frame->findChild<QToolBar*>("QuickAccess");
    ASSERT_NE(bar, nullptr);
    std::vector<int> ids;
    for (QAction* action : bar->actions())
        if (!action->isSeparator()) ids.push_back(action->data().toInt());
    EXPECT_EQ(ids,
              (std::vector<int>{kCmdConnect, kCmdOpenCalOffline, kCmdSaveCalAs, kCmdSearch, kCmdProgramEcu}));
}

TEST_F(ShellCommandsTest, MenuCommandsCarryTheirTexts) {
    const std::pair<int, const char*> texts[] = {
        {kCmdFullScreen, "Full screen"},
        {kCmdWindows, "&Windows..."},
        {kCmdLockTraceCell, "Lock Trace Cell"},
        {kCmdLaunchHelp, "&Launch Help"},
        {kCmdSearch, "Search"},
        {kCmdOpenCalOffline, "&Open Cal for Offline Edit"},
        {kCmdCheckForUpdates, "&Check For Updates"},
        {kCmdAbout, "&About"},
    };
    // Each command must exist before its text is read. The & marks Qt's mnemonic letter and is
    // part of the expected text.
    for (const auto& [id, text] : texts) {
        ASSERT_NE(frame->Action(id), nullptr) << id;
        EXPECT_EQ(frame->Action(id)->text().toStdString(), text);
    }
    // Every id from kCmdLookFirst to kCmdLookLast, both ends included, needs its own action.
    for (int id = kCmdLookFirst; id <= kCmdLookLast; ++id) EXPECT_NE(frame->Action(id), nullptr) << id;
}

TEST_F(ShellCommandsTest, OneLookIsCheckedAndStartsAreAlwaysInTheProgramsOwn) {
    // A look's action is found by adding the look's number to kCmdLookFirst.
    EXPECT_TRUE(frame->Action(kCmdLookFirst + CLooks::kProgramLook)->isChecked());
    frame->Action(kCmdLookFirst + CLooks::kDarkLook)->trigger();
    EXPECT_EQ(frame->Shell()->Look(), CLooks::kDarkLook);
    EXPECT_TRUE(frame->Action(kCmdLookFirst + CLooks::kDarkLook)->isChecked());
    EXPECT_FALSE(frame->Action(kCmdLookFirst + CLooks::kProgramLook)->isChecked());
    // Looks change the application-wide palette, so the check reads qApp rather than the frame. A
    // lightness under 100 counts as dark here.
    EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 100) << "the dark look is dark";
    // Nothing is stored: the next window starts in the program's own look.
    relay.Detach();
    frame.reset();
    // The palette belongs to qApp and outlives the frame, so it is set back before the new frame
    // is built. The checks then show that the new frame marks the program's look.
    CLooks::Apply(*qApp, CLooks::kProgramLook);
    frame = std::make_unique<CMainFrame>(startup, iface, store, ui);
    relay.Attach(frame.get());
    EXPECT_TRUE(frame->Action(kCmdLookFirst + CLooks::kProgramLook)->isChecked());
    EXPECT_GT(qApp->palette().color(QPalette::Window).lightness(), 200);
}

TEST_F(ShellCommandsTest, FullScreenTogglesAndTheNormalPlacementComesBack) {
    frame->show();
    frame->resize(900, 600);
    // The size is read back after the resize, and the second trigger must restore exactly this
    // size.
    const QSize before = frame->size();
    frame->Action(kCmdFullScreen)->trigger();
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(frame->Action(kCmdFullScreen)->isChecked());
    frame->Action(kCmdFullScreen)->trigger();
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_FALSE(frame->Action(kCmdFullScreen)->isChecked());
    EXPECT_EQ(frame->size(), before);
}

TEST_F(ShellCommandsTest, TheWindowStopsAt200PixelsHigh) {
    frame->show();
    frame->resize(900, 150);
    // Processing events lets the resize and the minimum height take effect before the height is
    // read: the 150 asked for comes out as 200.
    QApplication::processEvents();
    EXPECT_EQ(frame->height(), 200);
}

TEST_F(ShellCommandsTest, LockTraceCellWritesZeroOrOne) {
    QAction* lock = frame->Action(kCmdLockTraceCell);
    ASSERT_TRUE(lock->isCheckable());
    // Each trigger flips the check and writes 1 or 0 to the store at once.
    lock->trigger();
    EXPECT_EQ(store.ReadNumber(common::kVantorKey, "LockTraceCell"), 1u);
    EXPECT_TRUE(frame->LockTraceCell());
    lock->trigger();
    EXPECT_EQ(store.ReadNumber(common::kVantorKey, "LockTraceCell"), 0u);
    // Toggled from the map page's bar, the command follows.
    frame->SetLockTraceCell(true);
    EXPECT_TRUE(lock->isChecked());
}

TEST_F(ShellCommandsTest, HelpOpensOnlyAWebAddress) {
    std::vector<QUrl> opened;
    // The opener is replaced so no browser starts. It records each address and reports success.
    frame->Shell()->SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdLaunchHelp));
    // A file address is refused before the opener is called, and a message is shown instead.
    store.WriteText(common::kVantorKey, kHelpUrlValue, "file:///bin/sh");
    frame->Action(kCmdLaunchHelp)->trigger();
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(ui.Last(common::EInteraction::Message), nullptr);

    store.WriteText(common::kVantorKey, kHelpUrlValue, "https://help.example.com/vantor");
    frame->Action(kCmdLaunchHelp)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString().toStdString(), "https://help.example.com/vantor");
}

TEST_F(ShellCommandsTest, TheMessageWindowShowsOnlyDuringALongOperation) {
    frame->ModalBoxTitle("Programming");
    frame->ModalBoxText("Erasing flash");
    // Outside a long operation the show request has no visible effect: either no window exists yet
    // or it stays hidden.
    frame->ModalBoxShow(true);
    EXPECT_TRUE(frame->Shell()->MessageWindow() == nullptr || !frame->Shell()->MessageWindow()->isVisible());
    {
        // The scope marks the shell busy for its lifetime. Inside it the window appears with the
        // title and text set before, and show and hide requests act at once.
        CBusyScope busy(frame->Shell()->Busy());
        frame->ModalBoxShow(true);
        QDialog* window = frame->Shell()->MessageWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Programming");
        frame->ModalBoxText("Writing block 3");
        EXPECT_EQ(window->findChild<QLabel*>("MsgBoxText")->text(), "Writing block 3");
        frame->ModalBoxShow(false);
        EXPECT_FALSE(window->isVisible());
        frame->ModalBoxShow(true);
        EXPECT_TRUE(window->isVisible());
    }
    // The operation ended: its window goes with it.
    EXPECT_FALSE(frame->Shell()->MessageWindow()->isVisible());
}

}  // namespace
}  // namespace vantor::app

namespace vantor::app {
namespace {

namespace fakeecu = testsupport::fakeecu;

// Sleep and wake with the shared fake ECU behind the link entry points.
class PowerEventsGuiTest : public MainFrameTest {
  protected:
    bool UseExamples() const override { return false; }
    void SetUp() override {
        MainFrameTest::SetUp();
        fakeecu::Reset();
        // Block 0 of the fake ECU holds "FAKE ECU" padded with zero bytes to 32 bytes, and it is
        // filled before the link functions are installed.
        fakeecu::Put(0, std::string("FAKE ECU") + std::string(24, '\0'));
        iface.SetLinkFunctions(fakeecu::FunctionsWithError());
        // Clicking the online box connects through the fake, which counts as the first start; the
        // tests below count from there.
        frame->OnlineBox()->click();
        ASSERT_TRUE(frame->IsOnline());
    }
};

TEST_F(PowerEventsGuiTest, SleepDisconnectsAndWakingConnectsAgain) {
    frame->Power()->OnPrepareForSleep(true);
    EXPECT_FALSE(frame->IsOnline());
    // Sleep while connected stops the link once. Waking starts it again, making the second start.
    EXPECT_EQ(fakeecu::State().stops, 1);
    frame->Power()->OnPrepareForSleep(false);
    EXPECT_TRUE(frame->IsOnline());
    EXPECT_EQ(fakeecu::State().starts, 2);
}

TEST_F(PowerEventsGuiTest, SleepDuringALongOperationDisconnectsWhenItEnds) {
    {
        CBusyScope programming(frame->Shell()->Busy());
        // While busy, sleep only marks a disconnect as pending; the stop happens when the scope
        // ends.
        frame->Power()->OnPrepareForSleep(true);
        EXPECT_TRUE(frame->IsOnline()) << "the operation keeps its link";
        EXPECT_EQ(fakeecu::State().stops, 0);
    }
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1);
    frame->Power()->OnPrepareForSleep(false);
    EXPECT_TRUE(frame->IsOnline());
}

TEST_F(PowerEventsGuiTest, WakingWhileNotConnectedBeforeSleepConnectsNothing) {
    // The connect command toggles: the frame is online from SetUp, so this trigger disconnects.
    // Sleep then finds no session and waking starts none, leaving starts at the one from SetUp.
    frame->Action(kCmdConnect)->trigger();
    ASSERT_FALSE(frame->IsOnline());
    frame->Power()->OnPrepareForSleep(true);
    frame->Power()->OnPrepareForSleep(false);
    EXPECT_FALSE(frame->IsOnline());
    EXPECT_EQ(fakeecu::State().starts, 1);
}

}  // namespace
}  // namespace vantor::app
