#pragma once
// The main window on the example script folder, wired as the program wires it, shared by the window
// tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {

using common::kVantorKey;

inline const std::filesystem::path kExamples = VANTOR_EXAMPLES_DIR;

// The page items under "Calibration", below a group of it, in tree order.
inline std::vector<QTreeWidgetItem*> CalibrationPageItems(QTreeWidget& tree) {
    std::vector<QTreeWidgetItem*> leaves;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QTreeWidgetItem* group = (*it)->parent();
        const QTreeWidgetItem* top = group;
        while (top && top->parent()) top = top->parent();
        if ((*it)->childCount() == 0 && group && top != group && top->text(0) == "Calibration")
            leaves.push_back(*it);
    }
    return leaves;
}

// Opens the first page under "Calibration" as a user would (select it in the tree, press Enter).
// Returns the page's tree text, or empty when the tree has none.
inline std::string OpenFirstCalibrationPage(CMainFrame& frame) {
    auto* tree = frame.EcuPaneWidget()->findChild<QTreeWidget*>();
    if (tree == nullptr) return {};
    QTreeWidgetItem* leaf = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !leaf; ++it) {
        const QTreeWidgetItem* group = (*it)->parent();
        if ((*it)->childCount() == 0 && group && group->parent() && group->parent()->text(0) == "Calibration")
            leaf = *it;
    }
    if (leaf == nullptr) return {};
    tree->setCurrentItem(leaf);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return);
    QApplication::processEvents();
    return leaf->text(0).toStdString();
}

// The main window on the example script folder (a folder of our own while the examples are not
// there), wired as the program wires it.
class MainFrameTest : public ::testing::Test {
  protected:
    virtual bool UseExamples() const { return true; }
    void SetUp() override {
        const auto examples = kExamples / "scripts";
        if (UseExamples() && std::filesystem::exists(examples / "constants.lua")) {
            folder = examples.string();
        } else {
            folder = temp.MakeScriptFolder("scripts");
        }
        const auto exampleCal = kExamples / "calibrations/example.cal";
        if (folder == examples.string() && std::filesystem::exists(exampleCal)) {
            cal = exampleCal.string();
        } else {
            cal = (temp / "demo.cal").string();
            testing::WriteBytes(cal, testing::CalibrationWithTitle("VANTOR DEMO ECU  CAL 2.7 R01"));
        }
        store.WriteText(kVantorKey, "ScriptPath0", folder);
        store.WriteNumber(kVantorKey, "TimerInterval", 5);
        startup.ReadSettings();
        frame = std::make_unique<CMainFrame>(startup, iface, store, ui);
        relay.Attach(frame.get());
        frame->BuildPages();
    }
    void TearDown() override {
        relay.Detach();
        frame.reset();
    }

    testing::CTempFolder temp;
    std::string folder;
    std::string cal;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    CHostRelay relay;
    ecu::CInterface iface{store, ui, relay};
    CStartupController startup{store, ui, iface, relay};
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace vantor::app
