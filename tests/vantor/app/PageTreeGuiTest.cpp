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
    std::vector<std::string> CalibrationPaths() {
        std::vector<std::string> paths;
        pages::CPageTreeModel& model = Controller().TreeModel();
        for (const auto& [id, depth] : model.Walk()) {
            const pages::EPageClass pageClass = model.Item(id)->pageClass;
            if (pageClass == pages::EPageClass::Map || pageClass == pages::EPageClass::Variables)
                paths.push_back(model.PagePath(id));
        }
        return paths;
    }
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

// After the pages of the last session reopen, the page tree has the focus, so the arrow keys walk it.
TEST_F(PageTreeTest, RestoringASessionLeavesTheFocusInTheTree) {
    const std::vector<std::string> paths = CalibrationPaths();
    ASSERT_FALSE(paths.empty());
    store.WriteText(kOpenedViewsKey, "View_001", paths[0]);
    store.WriteText(kOpenedViewsKey, common::kDefaultValueName, "View_001");
    frame->RestoreSession();
    QApplication::processEvents();
    ASSERT_NE(Controller().CalibrationPage(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    QTreeWidgetItem* before = tree->currentItem();
    ASSERT_NE(before, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_NE(tree->currentItem(), before) << "Up moves the tree's selection";
}

// Only one calibration page can be open, so of two stored calibration pages the second replaces the
// first. A default value naming the replaced one has no open page to make current: restoring must
// not open that page again and close the other.
TEST_F(PageTreeTest, ASessionNamingAReplacedPageAsCurrentKeepsThePagesItOpened) {
    const std::vector<std::string> paths = CalibrationPaths();
    ASSERT_GE(paths.size(), 2u);
    store.WriteText(kOpenedViewsKey, "View_001", paths[0]);
    store.WriteText(kOpenedViewsKey, "View_002", paths[1]);
    store.WriteText(kOpenedViewsKey, common::kDefaultValueName, "View_001");
    frame->RestoreSession();
    QApplication::processEvents();
    ASSERT_NE(Controller().CalibrationPage(), nullptr);
    EXPECT_EQ(Controller().PagePathOf(Controller().CalibrationPage()), paths[1]);
    EXPECT_EQ(Controller().CurrentPage(), Controller().CalibrationPage());
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
}

}  // namespace
}  // namespace vantor::app
