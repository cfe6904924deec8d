// The page tree inside the main window: what its keys open and where the focus stays, and the stored
// session read back when it holds more than one page of a slot.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include "MainFrameFixture.h"
#include "vantor/app/OpenedViews.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/pages/PageTreeModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {
namespace {

class PageTreeTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        tree = frame->EcuPaneWidget()->findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
    }
    pages::CPagesController& Controller() { return frame->Pages()->Controller(); }
    QTreeWidget* tree = nullptr;
};

TEST_F(PageTreeTest, EnterOpensThePageAndTheTreeKeepsTheFocus) {
    const std::vector<QTreeWidgetItem*> leaves = CalibrationPageItems(*tree);
    ASSERT_GE(leaves.size(), 2u);
    for (QTreeWidgetItem* leaf : {leaves[0], leaves[1]}) {
        tree->setCurrentItem(leaf);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_NE(Controller().CurrentPage(), nullptr) << leaf->text(0).toStdString();
        EXPECT_EQ(Controller().CurrentPage()->PageTitle(), leaf->text(0).toStdString());
        EXPECT_EQ(QApplication::focusWidget(), tree) << leaf->text(0).toStdString();
    }
}

}  // namespace
}  // namespace vantor::app
