// The channel selection and editor windows on the offscreen platform, and SelectLoggerChannels from a
// page of a copy of the example script folder in the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/LoggerBridge.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/Interface.h"
#include "vantor/logger/ChannelScript.h"
#include "vantor/logger/ChannelSelectionDialog.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::logger::test {
namespace {

// The examples' script folder. LoggerGui copies it, so tests never write into it.
const std::filesystem::path kExampleScripts = std::filesystem::path(SUITE_EXAMPLES_DIR) / "scripts";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts of a list's rows, top to bottom.
std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

// Shows the window and runs several event rounds so layout and painting are done before grab. The
// test fails if the folder cannot be made or the grab is empty.
void SaveScreenshot(QWidget& window, const std::string& name) {
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString folder = QStringLiteral(LOGGER_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(folder + "/" + QString::fromStdString(name), "PNG"));
}

// A copy of the example script folder (saving rewrites a page script there, never in examples/).
class LoggerGui : public ::testing::Test {
  protected:
    // Copies the whole example folder into the temporary directory. `page` is the logger page
    // script inside that copy that the save tests rewrite.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = std::filesystem::path(dir.path().toStdString()) / "scripts";
        std::filesystem::copy(kExampleScripts, folder, std::filesystem::copy_options::recursive);
        page = folder / "var_logger.lua";
    }

    // Removed with its contents when the fixture is destroyed, which takes the copied scripts with
    // it.
    QTemporaryDir dir;
    std::filesystem::path folder;
    std::filesystem::path page;
    common::CScriptedInteraction ui;
    ecu::CLoggerConfig config;
};

// Drives the dialog through its widgets over the example library. The buttons follow the list
// clicked last, as in CChannelSelection, and the dialog mirrors the selection's lists.
TEST_F(LoggerGui, SelectionDialogFollowsTheUser) {
    auto selection = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(selection, nullptr);
    CChannelSelectionDialog dialog(std::move(selection), page, config, ui);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Logging Channels From Library");
    EXPECT_EQ(Items(dialog.SelectedList()), std::vector<std::string>{"Engine Speed *"});
    ASSERT_GE(dialog.AvailableList()->count(), 12);
    EXPECT_EQ(dialog.AvailableList()->item(0)->text().toStdString(), "Battery Voltage");  // sorted
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());

    // Clicking in the selected list enables "<--" and "Edit"; in the available list "-->", not "Edit".
    dialog.SelectedList()->setCurrentRow(0);
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    dialog.AvailableList()->setCurrentRow(0);
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    // After the move, no available row is current, so "-->" turns off.
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(Items(dialog.SelectedList()), (std::vector<std::string>{"Engine Speed *", "Battery Voltage"}));
    EXPECT_FALSE(dialog.AddButton()->isEnabled());

    // A double click on the trigger is refused with the message; "<--" takes the other one back.
    dialog.SelectedList()->setCurrentRow(0);
    // Emitting the double-click signal directly acts as the matching arrow button: on the trigger
    // it is refused with the message, and both rows stay.
    emit dialog.SelectedList()->itemDoubleClicked(dialog.SelectedList()->item(0));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"The Trigger Channel Must Be Always Selected"});
    EXPECT_EQ(dialog.SelectedList()->count(), 2);
    dialog.AvailableList()->setCurrentRow(0);
    emit dialog.AvailableList()->itemDoubleClicked(dialog.AvailableList()->item(0));  // "Gear" over
    dialog.SelectedList()->setCurrentRow(1);
    // Row 1 is Battery Voltage here, so "<--" returns it and leaves the trigger and Gear.
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(Items(dialog.SelectedList()), (std::vector<std::string>{"Engine Speed *", "Gear"}));
    SaveScreenshot(dialog, "logger_channel_selection.png");

    // "Edit": the editor shows the entry; its values go into the record in memory.
    dialog.SelectedList()->setCurrentRow(1);
    bool shown = false;
    // The runner replaces running the editor modally. It gets the editor, works it like a user
    // would, and returns whether the edit counts as accepted.
    dialog.SetEditRunner([&](CChannelEditDialog& editor) {
        shown = true;
        EXPECT_EQ(editor.windowTitle().toStdString(), "Edit Logger Channel Properties");
        EXPECT_EQ(editor.FrequencyEdit()->text().toStdString(), "10");
        EXPECT_FALSE(editor.SignedBox()->isChecked());
        // Digits only in the frequency and decimals fields.
        editor.FrequencyEdit()->clear();
        // Typing "-2x5" leaves "25", since the field keeps digits alone.
        QTest::keyClicks(editor.FrequencyEdit(), "-2x5");
        EXPECT_EQ(editor.FrequencyEdit()->text().toStdString(), "25");
        editor.RealEdit(0)->setText("7,5");  // a decimal comma is refused
        // Save with "7,5" shows the error under the editor's own caption and does not accept, so
        // the test can correct the value and save again.
        editor.Save();
        EXPECT_EQ(ui.MessageTexts().back(), "Top Alarm must be a number.");
        EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Edit Logger Channel Properties");
        EXPECT_EQ(editor.result(), QDialog::Rejected);  // still open
        editor.RealEdit(0)->setText("7.5");
        editor.SignedBox()->setChecked(true);
        SaveScreenshot(editor, "logger_channel_edit.png");
        editor.Save();
        return editor.result() == QDialog::Accepted;
    });
    QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);
    ASSERT_TRUE(shown);
    // The editor's values are now in the selection's record for Gear, with the frequency 25, the
    // top alarm as "7.500000" and signed as "1".
    const SChannelRecord& gear = dialog.Selection().SelectedRecord(1);
    EXPECT_EQ(gear[kFieldFrequency], "25");
    EXPECT_EQ(gear[kFieldTopAlarm], "7.500000");
    EXPECT_EQ(gear[kFieldSigned], "1");

    // "Save" writes the page and closes the dialog.
    const std::string before = ReadText(page);
    // The save button writes the page and accepts the dialog. The block then holds the trigger and
    // Gear, and the script names GEAR but no longer TPS.
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string saved = ReadText(page);
    EXPECT_NE(saved, before);
    EXPECT_NE(saved.find("\"GEAR\""), std::string::npos);
    EXPECT_EQ(saved.find("\"TPS\""), std::string::npos);
    ASSERT_EQ(config.ChannelCount(), 2u);
    EXPECT_EQ(config.Channel(1).frequency, 25);
    EXPECT_EQ(config.Channel(1).topAlarm, 7.5f);
    // Everything before the start marker and after the end marker is as it was.
    const std::size_t start = before.find(kStartMarker);
    const std::size_t end = before.find(kEndMarker);
    EXPECT_EQ(saved.substr(0, start), before.substr(0, start));
    EXPECT_EQ(saved.substr(saved.find(kEndMarker)), before.substr(end));
}

// A refused save shows the message, leaves the dialog Rejected and the file untouched, and Cancel
// also leaves it Rejected.
TEST_F(LoggerGui, AFailedSaveKeepsTheDialogOpen) {
    auto selection = CChannelSelection::Open(folder, config, ui);
    ASSERT_NE(selection, nullptr);
    const std::filesystem::path plain = folder / "var_engine.lua";  // no markers
    const std::string before = ReadText(plain);
    CChannelSelectionDialog dialog(std::move(selection), plain, config, ui);
    dialog.Save();
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Failed saving channels configuration"});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ReadText(plain), before);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The main window with the copied folder: the page's button runs SelectLoggerChannels, and the dialog
// opens for that page's script.
class LoggerMainFrame : public LoggerGui {
  protected:
    // The store is filled before ReadSettings so the startup controller sees the copied folder.
    // The frame is attached to the relay before BuildPages.
    void SetUp() override {
        LoggerGui::SetUp();
        store.WriteText(common::kVantorKey, "ScriptPath0", folder.string());
        store.WriteNumber(common::kVantorKey, "TimerInterval", 5);
        startup.ReadSettings();
        frame = std::make_unique<app::CMainFrame>(startup, iface, store, ui);
        relay.Attach(frame.get());
        frame->BuildPages();
    }
    // The relay is detached before the frame is destroyed, so it is never left attached to a
    // deleted window.
    void TearDown() override {
        relay.Detach();
        frame.reset();
    }
    pages::CPagesController& Controller() { return frame->Pages()->Controller(); }
    // Walks the page tree in order and returns the path of the first item with that title, or ""
    // if none has it.
    std::string PagePathOf(const std::string& title) {
        pages::CPageTreeModel& tree = Controller().TreeModel();
        for (const auto& [id, depth] : tree.Walk()) {
            if (tree.Item(id)->text == title) return tree.PagePath(id);
        }
        return {};
    }

    // Declaration order is construction order: store and relay come first, then iface using them
    // and the base's `ui`, then startup using iface. `frame` comes last and is reset in TearDown
    // before the rest go.
    common::CMemorySettingsStore store;
    app::CHostRelay relay;
    ecu::CInterface iface{store, ui, relay};
    app::CStartupController startup{store, ui, iface, relay};
    std::unique_ptr<app::CMainFrame> frame;
};

// The page's "Select channels" button opens the dialog over the channels its script built. The
// hook removes one channel and saves, and both the block and the script file show the change.
TEST_F(LoggerMainFrame, ThePageButtonOpensTheDialogForThatPage) {
    ASSERT_TRUE(Controller().OpenPagePath(PagePathOf("Data logger")));
    pages::CPageWindow* logger = Controller().CurrentPage();
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(std::filesystem::equivalent(logger->ScriptPath(), page));
    // Loading the page built the block from its script.
    ASSERT_EQ(iface.LoggerConfig().ChannelCount(), 4u);
    EXPECT_EQ(iface.LoggerConfig().Channel(3).name, "GEAR");

    int opened = 0;
    // Runs inside the dialog once it has its lists. Row 2 is Vehicle Speed, which is removed
    // before the save.
    frame->Logger()->SetDialogHook([&](CChannelSelectionDialog& dialog) {
        ++opened;
        EXPECT_EQ(Items(dialog.SelectedList()),
                  (std::vector<std::string>{"Engine Speed *", "Throttle Position", "Vehicle Speed", "Gear"}));
        dialog.SelectedList()->setCurrentRow(2);
        dialog.RemoveSelected();
        dialog.Save();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    QPushButton* select = nullptr;
    // Finds the button by its text, not by object name. If several matched, the last would be
    // used.
    for (QPushButton* button : logger->findChildren<QPushButton*>()) {
        if (button->text() == "Select channels") select = button;
    }
    ASSERT_NE(select, nullptr);
    select->click();
    // Lets work queued by the click finish before the counts are checked.
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(iface.LoggerConfig().ChannelCount(), 3u);
    EXPECT_EQ(ReadText(page).find("\"SPEED\""), std::string::npos);
    // The page loads again from the saved script with the same channels.
    logger->ReloadPage();
    EXPECT_EQ(iface.LoggerConfig().ChannelCount(), 3u);
    EXPECT_EQ(iface.LoggerConfig().Channel(2).name, "GEAR");
}

// CallerScript(nullptr) is "" while no page is open and the current page's script once one is.
// SelectLoggerChannels through the relay opens the dialog only while the library still has a
// trigger.
TEST_F(LoggerMainFrame, ACallerOfNoPageGetsTheCurrentPage) {
    // Without a page there is nothing to rewrite; the dialog still needs its trigger channel.
    EXPECT_EQ(frame->Logger()->CallerScript(nullptr), "");
    ASSERT_TRUE(Controller().OpenPagePath(PagePathOf("Data logger")));
    EXPECT_TRUE(std::filesystem::equivalent(frame->Logger()->CallerScript(nullptr), page));
    // The memory access reaches the window through the relay, as scripts of no page do.
    int opened = 0;
    frame->Logger()->SetDialogHook([&](CChannelSelectionDialog& dialog) {
        ++opened;
        EXPECT_EQ(dialog.SelectedList()->count(), 4);
    });
    relay.SelectLoggerChannels(nullptr);
    EXPECT_EQ(opened, 1);
    std::filesystem::remove(folder / "logconf.csv");
    // Without logconf.csv, Open fails, so the hook is not called again and the trigger message is
    // shown instead.
    relay.SelectLoggerChannels(nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ui.MessageTexts().back(), "ERROR: No Trigger channel specified in file logconf.csv");
}

}  // namespace
}  // namespace vantor::logger::test

int main(int argc, char** argv) {
    // Uses the offscreen platform unless the environment names one, so the widget tests run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed before the tests because every widget test needs a QApplication. It takes its
    // own arguments out of argc and argv before gtest reads them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
