// The scope pages in the program's main window: opened from the page tree, their Record button sets
// the window's record flag, and "Edit Custom Plots" is there for a "Custom" scope page only and
// rewrites and reloads it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/live/scope/PlotSelectionDialog.h"
#include "vantor/live/scope/ScopePageWindow.h"

namespace vantor::app {
namespace {

// Tests build the full main window over a temporary script folder that holds two scope scripts and
// a gauge catalog, then open scope pages through the page tree as a user would. OpenTreePage
// selects the first leaf item with the given text and presses Return. CurrentScope returns the
// active MDI child as a scope page, or null when it is another kind of window. The test checks
// that Record and Stop switch the frame's record flag, that Edit Custom Plots shows only while a
// Custom page is current, and that saving the plot dialog reloads that page with the added
// channel.
void OpenTreePage(CMainFrame& frame, const QString& text) {
    auto* tree = frame.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && (*it)->childCount() == 0 && !found) found = *it;
    ASSERT_NE(found, nullptr) << text.toStdString();
    tree->setCurrentItem(found);
    tree->setFocus();
    // The key press goes to the tree widget, so the tree gets focus first. processEvents lets the
    // page window appear before the caller looks for it.
    QTest::keyClick(tree, Qt::Key_Return);
    QApplication::processEvents();
}

live::CScopePageWindow* CurrentScope(CMainFrame& frame) {
    QMdiSubWindow* w = frame.MdiArea()->currentSubWindow();
    return w ? qobject_cast<live::CScopePageWindow*>(w->widget()) : nullptr;
}

TEST(ScopeBridge, ScopePagesInTheMainWindow) {
    testing::CTempFolder temp;
    const std::string folder = temp.MakeScriptFolder("scripts");
    testing::WriteText(std::filesystem::path(folder) / "scope_chassis.lua",
                       "function Name() return 'Chassis' end\n"
                       "function setup() scope.SetName(0, 'Revs') end\n");
    // This script's Name() gives the title "Custom Plots", which is what makes its page a Custom
    // page. Its setup names only channel 0.
    testing::WriteText(std::filesystem::path(folder) / "scope_custom.lua",
                       "function Name() return 'Custom Plots' end\n"
                       "function setup() scope.SetName(0, 'Revs') end\n");
    // The catalog's first row is a header, so Revs and Speed are the plots the dialog can offer.
    testing::WriteText(
        std::filesystem::path(folder) / "gaugecatalog.csv",
        "\"h\"\r\n\"Revs\",\"rpm\",\"g\",\"vR\",\"0,9000\",\"0\",\"0\",\"\",\"vR=ReceiveData(0,2)\",\"\"\r\n"
        "\"Speed\",\"km/h\",\"g\",\"vS\",\"0,300\",\"1\",\"0\",\"\",\"vS=ReceiveData(4,2)/10\",\"\"\r\n");
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    CHostRelay relay;
    ecu::CInterface iface{store, ui, relay};
    CStartupController startup{store, ui, iface, relay};
    // The frame finds the script folder through the ScriptPath0 setting, which the startup
    // controller reads before the frame is built.
    store.WriteText(common::kVantorKey, "ScriptPath0", folder);
    startup.ReadSettings();
    auto frame = std::make_unique<CMainFrame>(startup, iface, store, ui);
    relay.Attach(frame.get());
    frame->BuildPages();
    frame->resize(1000, 700);
    frame->show();

    auto* edit = frame->findChild<QAction*>(QString("Command%1").arg(kCmdEditCustomPlots));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "Edit Custom Plots");
    // The action exists from the start but stays hidden until a Custom page is current.
    EXPECT_FALSE(edit->isVisible());

    OpenTreePage(*frame, "Chassis");
    live::CScopePageWindow* page = CurrentScope(*frame);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(edit->isVisible()) << "not a Custom page";
    // Stop comes first because a fresh page records at once and ignores Record while recording.
    page->Press(live::kScopeStop);
    page->Press(live::kScopeRecord);
    EXPECT_TRUE(frame->IsRecording());
    page->Press(live::kScopeStop);
    EXPECT_FALSE(frame->IsRecording());

    OpenTreePage(*frame, "Custom Plots");
    page = CurrentScope(*frame);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsCustomPage());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    // The dialog comes up modal: add "Speed" and save.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<live::CPlotSelectionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Revs is already on the page, so Speed is the only row in Available.
        dialog->AvailableList().setCurrentRow(0);
        dialog->MoveToSelected();
        dialog->Save();
    });
    edit->trigger();
    QApplication::processEvents();
    // After the save the page has reloaded its script. Revs keeps channel 0, and Speed takes
    // channel 1 with its catalog maximum of 300.
    const live::CScopeRecorder& r = page->Scope().Recorder();
    EXPECT_EQ(r.Channel(0).name, "Revs");
    EXPECT_EQ(r.Channel(1).name, "Speed");
    EXPECT_DOUBLE_EQ(r.Channel(1).maximum, 300);
    EXPECT_EQ(r.NamedCount(), 2);

    // The relay is detached before the frame it was attached to is destroyed.
    relay.Detach();
    frame.reset();
}

}  // namespace
}  // namespace vantor::app

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is built. Offscreen runs the windows without
    // a display unless the environment already names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
