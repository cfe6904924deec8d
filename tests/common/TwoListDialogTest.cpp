// The two-list dialog skeleton on the offscreen platform: which button reaches which hook, and lists
// refilled in order without announcing rows to the subclass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "common/TwoListDialog.h"

namespace common::test {
namespace {

// Records each hook call, and each current-row change of the left list, as strings in the order
// they happen. Tests can then see which hook a control reached and whether a refill emitted row
// signals.
class CRecordingDialog : public CTwoListDialog {
  public:
    // The four strings are the two captions and the object names of the left and right lists, as
    // the first test reads them back.
    CRecordingDialog() : CTwoListDialog({"Left Things", "Right Things", "LeftList", "RightList"}, nullptr) {
        connect(AvailableList(), &QListWidget::currentRowChanged, this,
                [this](int row) { calls.push_back("row " + std::to_string(row)); });
    }
    void AddSelected() override { calls.push_back("add"); }
    void RemoveSelected() override { calls.push_back("remove"); }
    void EditSelected() override { calls.push_back("edit"); }
    void Save() override { calls.push_back("save"); }
    using CTwoListDialog::ShowLists;

    std::vector<std::string> calls;
};

// Collects the texts of a list's items from top to bottom.
std::vector<std::string> Items(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return items;
}

TEST(TwoListDialog, CaptionsNamesAndButtonTexts) {
    CRecordingDialog dialog;
    EXPECT_EQ(dialog.findChild<QListWidget*>("LeftList"), dialog.AvailableList());
    EXPECT_EQ(dialog.findChild<QListWidget*>("RightList"), dialog.SelectedList());
    std::vector<std::string> captions;
    // Only the two captions are expected, in the order findChildren returns them.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        captions.push_back(label->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Left Things", "Right Things"}));
    EXPECT_EQ(dialog.AddButton()->text(), "-->");
    EXPECT_EQ(dialog.RemoveButton()->text(), "<--");
    EXPECT_EQ(dialog.EditButton()->text(), "Edit");
    EXPECT_EQ(dialog.SaveButton()->text(), "Save");
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    // Save is the dialog's default button, so Enter in the dialog presses Save.
    EXPECT_TRUE(dialog.SaveButton()->isDefault());
    // Tab goes down the left list, the right one, the arrows, then the bottom row.
    const std::vector<QWidget*> order = {dialog.AvailableList(), dialog.SelectedList(), dialog.AddButton(),
                                         dialog.RemoveButton(),  dialog.EditButton(),   dialog.SaveButton(),
                                         dialog.CancelButton()};
    // Walks the focus chain once round, starting from the left list, and keeps only the seven
    // widgets of interest, so labels and other widgets in between do not count.
    std::vector<QWidget*> chain;
    QWidget* widget = order.front();
    do {
        if (std::find(order.begin(), order.end(), widget) != order.end()) chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != order.front());
    EXPECT_EQ(chain, order);
}

TEST(TwoListDialog, ButtonsAndDoubleClicksReachTheHooks) {
    CRecordingDialog dialog;
    // One item per list gives the double-click signals below an item to carry.
    dialog.ShowLists({"a"}, {"b"});
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    // A double-click in the left list reaches the add hook and one in the right list the remove
    // hook, as the last two expected entries show.
    emit dialog.AvailableList()->itemDoubleClicked(dialog.AvailableList()->item(0));
    emit dialog.SelectedList()->itemDoubleClicked(dialog.SelectedList()->item(0));
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"add", "remove", "edit", "save", "add", "remove"}));

    // open() shows the dialog, so Cancel has a visible dialog to close; Cancel then hides it with
    // the Rejected result.
    dialog.open();
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(TwoListDialog, RefillKeepsOrderAndSetsRowsSilently) {
    CRecordingDialog dialog;
    // Items keep the order they are given in and are not sorted; with no rows passed, the left
    // list has no current row.
    dialog.ShowLists({"Zeta", "Alpha", "Mid"}, {"Second", "First"});
    EXPECT_EQ(Items(dialog.AvailableList()), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(Items(dialog.SelectedList()), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(dialog.AvailableList()->currentRow(), -1);

    // Rows 1 and 2 become current without any row entry in calls, so the refill does not announce
    // them.
    dialog.ShowLists({"Alpha", "Mid"}, {"Second", "First", "Zeta"}, 1, 2);
    EXPECT_EQ(Items(dialog.AvailableList()), (std::vector<std::string>{"Alpha", "Mid"}));
    EXPECT_EQ(Items(dialog.SelectedList()), (std::vector<std::string>{"Second", "First", "Zeta"}));
    EXPECT_EQ(dialog.AvailableList()->currentRow(), 1);
    EXPECT_EQ(dialog.SelectedList()->currentRow(), 2);
    EXPECT_TRUE(dialog.calls.empty());

    // Rows picked after a refill are announced again.
    dialog.AvailableList()->setCurrentRow(0);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"row 0"});
    // Emptying both lists with -1 rows adds no further entry, which leaves only the row 0 entry.
    dialog.ShowLists({}, {}, -1, -1);
    EXPECT_EQ(dialog.AvailableList()->count(), 0);
    EXPECT_EQ(dialog.SelectedList()->count(), 0);
    EXPECT_EQ(dialog.calls.size(), 1u);
}

}  // namespace
}  // namespace common::test

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when none is set, so the dialogs can be built
    // without a display while a caller can still pick another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before any test builds a widget, so it is created before the
    // tests run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
