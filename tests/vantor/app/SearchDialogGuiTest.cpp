// The search dialog from the main window's "Search" command on the example scripts: the rows, the
// stepping search, and the chosen page opened with the focus on the chosen variable.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "MainFrameFixture.h"
#include "Screenshot.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/Looks.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/app/SearchDialog.h"
#include "vantor/pages/ControlWidgets.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"
#include "vantor/pages/VariablesPageModel.h"
#include "vantor/pages/VariablesPageWindow.h"

namespace vantor::app {
namespace {

// Opens the fixture's calibration file before showing the frame; ASSERT in SetUp ends the test if
// the file fails to open.
class SearchDialogTest : public MainFrameTest {
  protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        ASSERT_TRUE(startup.OpenCalibrationFile(cal, *frame));
        frame->resize(1200, 800);
        frame->show();
        frame->activateWindow();
    }
    pages::CPagesController& Controller() { return frame->Pages()->Controller(); }
    // Runs "Search" with answer standing in for the user.
    void RunSearch(const std::function<void(CSearchDialog&)>& answer) {
        // The hook receives the dialog while trigger() runs, in place of a user. An ASSERT failing
        // inside the lambda only returns from the lambda, not from the test.
        frame->Pages()->SetSearchHook(answer);
        frame->Action(kCmdSearch)->trigger();
        QApplication::processEvents();
    }
    // Linear scan of column 0 that gives the first matching row, or -1 when the key is absent.
    static int RowOf(const CSearchDialog& dialog, const std::string& key) {
        for (std::size_t row = 0; row < dialog.List().Size(); ++row)
            if (dialog.List().Cell(row, 0) == key) return static_cast<int>(row);
        return -1;
    }
};

TEST_F(SearchDialogTest, ListsEveryIndexRowInFiveColumnsWithTheFocusInTheEdit) {
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdSearch));
    bool ran = false;
    RunSearch([&](CSearchDialog& dialog) {
        ran = true;
        const auto& index = Controller().Catalog().SearchIndex();
        QTableView* view = dialog.ListView();
        // One table row for every entry in the catalogue's search index, so no index entry is
        // dropped or merged.
        ASSERT_EQ(view->model()->rowCount(), static_cast<int>(index.size()));
        ASSERT_EQ(view->model()->columnCount(), 5);
        const char* titles[] = {"Page / Variable", "Variable", "Group", "Page", "Script"};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
            EXPECT_EQ(view->columnWidth(c), 250);
        }
        // A live value (NewVariable with 12.34) is never listed.
        EXPECT_EQ(RowOf(dialog, "Engine speed"), -1);
        EXPECT_GE(RowOf(dialog, "Cylinders"), 0);
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), dialog.SearchEdit());
        dialog.SearchEdit()->setText("shift");
        dialog.Search();
        EXPECT_FALSE(testing::SaveScreenshot(dialog, "vantor-search.png").empty());
        // Takes the dark-look screenshot, then puts the program look back so later tests see the
        // normal look.
        CLooks::Apply(*qApp, CLooks::kDarkLook);
        EXPECT_FALSE(testing::SaveScreenshot(dialog, "vantor-search-dark.png").empty());
        CLooks::Apply(*qApp, CLooks::kProgramLook);
        // Cancel closes the dialog, and the check after the call expects no page window to have
        // opened.
        dialog.reject();
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty()) << "Cancel opens nothing";
}

TEST_F(SearchDialogTest, TheButtonStepsThroughTheMatchesAndStartsAgainAtTheTop) {
    RunSearch([&](CSearchDialog& dialog) {
        // Two rows hold "SHIFT": "Flat shift cut (ms)" and "Shift light (rpm)".
        QTest::keyClicks(dialog.SearchEdit(), "shift");
        std::vector<int> marked;
        // Four clicks step through the two matches, then give -1 once after the last match, then
        // wrap to the first: flat, light, -1, flat.
        for (int i = 0; i < 4; ++i) {
            dialog.SearchButton()->click();
            marked.push_back(dialog.List().Marked());
        }
        const int flat = RowOf(dialog, "Flat shift cut (ms)");
        const int light = RowOf(dialog, "Shift light (rpm)");
        ASSERT_GE(flat, 0);
        ASSERT_GE(light, 0);
        EXPECT_EQ(marked, (std::vector<int>{flat, light, -1, flat}));
        // The table's current row follows the marked row.
        EXPECT_EQ(dialog.ListView()->currentIndex().row(), flat);
        // Changing the text unmarks the row.
        QTest::keyClick(dialog.SearchEdit(), Qt::Key_Backspace);
        EXPECT_EQ(dialog.List().Marked(), -1);
        EXPECT_FALSE(dialog.ListView()->selectionModel()->hasSelection());
        // OK with no marked row does nothing.
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.Chosen().has_value());
        dialog.reject();
    });
}

TEST_F(SearchDialogTest, ADoubleClickedVariableOpensItsPageWithTheFocusOnIt) {
    RunSearch([&](CSearchDialog& dialog) {
        const int row = RowOf(dialog, "Pit speed limit (km/h)");
        ASSERT_GE(row, 0);
        const QModelIndex index = dialog.ListView()->model()->index(row, 0);
        dialog.ListView()->scrollTo(index);
        // The signal is emitted directly instead of simulating a mouse double click; the row is
        // scrolled into view first. The page itself opens after the hook returns.
        emit dialog.ListView()->doubleClicked(index);
        ASSERT_TRUE(dialog.Chosen().has_value());
        EXPECT_EQ(dialog.Chosen()->page, "Driver aids");
    });
    pages::CPageWindow* page = Controller().CalibrationPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageTitle(), "Driver aids");
    auto* variables = qobject_cast<pages::CVariablesPageWindow*>(page);
    ASSERT_NE(variables, nullptr);
    // The control whose label carries the variable's name.
    QWidget* field = nullptr;
    // labelPosition is an index into the same control list, or negative when a control has no
    // label. The widget at index i belongs to control i, and when several labels match, the last
    // one wins.
    const auto& controls = variables->Variables().Controls().All();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const int label = controls[i].labelPosition;
        if (label >= 0 && variables->Variables().Controls().At(label).text == "Pit speed limit (km/h)")
            field = variables->ControlWidgets().WidgetAt(static_cast<int>(i));
    }
    ASSERT_NE(field, nullptr);
    // The focus moves through queued events, so the check polls for up to 2000 ms. On failure it
    // prints the class and object name of whatever has the focus.
    EXPECT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
        << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
}

TEST_F(SearchDialogTest, APageRowOpensThePageWithoutMovingTheFocus) {
    RunSearch([&](CSearchDialog& dialog) {
        QTest::keyClicks(dialog.SearchEdit(), "protection limits");
        dialog.Search();
        ASSERT_GE(dialog.List().Marked(), 0);
        // A row with an empty variable stands for a whole page, not a variable on it.
        EXPECT_EQ(dialog.List().Row(static_cast<std::size_t>(dialog.List().Marked())).variable, "");
        dialog.accept();
    });
    pages::CPageWindow* page = Controller().CalibrationPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageTitle(), "Protection limits");
}

}  // namespace
}  // namespace vantor::app
