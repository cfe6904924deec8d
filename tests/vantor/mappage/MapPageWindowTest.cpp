// The map page window on the offscreen platform: editing cells by keyboard, commands from the
// toolbar with their enabling rules, page keys, and a screenshot of a page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <lua.hpp>

#include "MapTestSupport.h"
#include "vantor/pages/map/BreakpointChart.h"
#include "vantor/pages/map/MapPageWindow.h"

using namespace vantor::pages;

namespace {

// A 6 x 8 WORD table whose raw values are shown divided by 100 with one decimal. Columns have
// breakpoints 1000 to 8000 and rows 20 to 120. The side panel gets one variable, a two-entry
// drop-down and a button, and process plots rpm 3400 against load 63.
const char* const kScript = R"(
function setup()
  SetRows(6) SetColumns(8) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_DEC1)
  SetMin(0) SetMax(3000) SetColour(1) SetLabel("Fuel ms")
  for c = 0, 7 do SetColumnVal(c, 1000 + c * 1000) end
  for r = 0, 5 do SetRowVal(r, 20 + r * 20) end
  NewVariable("Engine speed", 12.34, NT_INTEGER)
  NewDropDown("Bank")
  AddDropDown(0, "Bank A", 0)
  AddDropDown(0, "Bank B", 1)
  NewButton("Fill from base map")
end
function convertraw(mode, raw) return raw / 100 end
function convertcooked(mode, value) return value * 100 end
rpm, load = 3400, 63
function process() PlotBreakpoint(rpm, load, 0) end
)";

// Waits for a condition while letting timers run (at most two seconds).
bool WaitFor(const std::function<bool()>& condition) {
    // Polls every 10 ms so that queued timers can fire, then checks once more after the limit so
    // the result reflects the last state.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 2000) QTest::qWait(10);
    return condition();
}

// Fills the table with distinct words, for example row 1, column 1: 300 + 150 + 110 + (1 % 3) * 20
// = 580, stored high byte first. It then opens the window on the fixture's context and script and
// loads it.
class MapPageWindow : public ::testing::Test {
  protected:
    MapPageWindow() : f(kScript) {
        f.UseImage();
        std::vector<std::uint8_t> bytes;
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 8; ++c) {
                const int raw = 300 + r * 150 + c * 110 + (r * c % 3) * 20;
                bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
                bytes.push_back(static_cast<std::uint8_t>(raw & 0xFF));
            }
        f.SetImageBytes(0x1000, bytes);
        page = std::make_unique<CMapPageWindow>(f.context, nullptr);
        page->SetScriptPath(f.page->ScriptPath());
        page->resize(1400, 760);
        page->show();
        EXPECT_TRUE(page->LoadScript());
    }

    // Reads a cell's word back from the image, high byte first, at 0x1000 + (row * 8 + column) *
    // 2.
    int Word(int row, int column) const {
        const std::uint32_t at = 0x1000 + static_cast<std::uint32_t>((row * 8 + column) * 2);
        return f.ImageByte(at) << 8 | f.ImageByte(at + 1);
    }

    // Model row 0 and column 0 hold the breakpoints, so data cell (r, c) is model index (r + 1, c
    // + 1).
    QModelIndex Cell(int row, int column) const { return page->Grid()->model()->index(row + 1, column + 1); }

    maptest::CMapFixture f;
    std::unique_ptr<CMapPageWindow> page;
};

}  // namespace

TEST_F(MapPageWindow, TypingIntoACellWritesItInBold) {
    QTableView* grid = page->Grid();
    grid->setFocus();
    grid->setCurrentIndex(Cell(2, 3));
    grid->selectionModel()->select(Cell(2, 3), QItemSelectionModel::ClearAndSelect);
    // The first key opens the in-place editor with that key; the rest go to the editor.
    QTest::keyClick(grid, Qt::Key_1);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "2.5");
    // The first key's 1 and the typed 2.5 make 12.5 in the editor.
    EXPECT_EQ(editor->text(), "12.5");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return Word(2, 3) == 1250; }));  // the commit is queued by the grid
    // convertcooked turns 12.5 into 12.5 * 100 = raw 1250.
    EXPECT_EQ(Word(2, 3), 1250);
    EXPECT_EQ(Cell(2, 3).data().toString(), "12.5");
    // Only the written cell is bold; its neighbour stays plain.
    EXPECT_TRUE(Cell(2, 3).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(Cell(2, 4).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(page->Action(kCmdUndo)->isEnabled());
    // Ctrl+Z on the grid takes it back.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Word(2, 3), 1250);
}

// On a fresh table page, an operand of 0 leaves Multiply disabled, and Smooth, Undo, Reset and
// Insert Breakpoint start disabled too; typing 2 enables Multiply.
TEST_F(MapPageWindow, ToolbarCommandsFollowTheOperandField) {
    QLineEdit* operand = page->OperandField();
    EXPECT_EQ(operand->text(), "0");
    QAction* multiply = page->Action(kCmdMultiply);
    EXPECT_FALSE(multiply->isEnabled());
    EXPECT_FALSE(page->Action(kCmdSmooth)->isEnabled());
    EXPECT_FALSE(page->Action(kCmdUndo)->isEnabled());
    EXPECT_FALSE(page->Action(kCmdResetMap)->isEnabled());
    EXPECT_FALSE(page->Action(kCmdInsertBreakpoint)->isEnabled());
    operand->selectAll();
    QTest::keyClicks(operand, "2");
    EXPECT_TRUE(multiply->isEnabled());
    EXPECT_EQ(multiply->text(), "Multiply Selected Cells");

    const int before = Word(1, 1);
    page->Grid()->selectionModel()->select(QItemSelection(Cell(1, 1), Cell(2, 2)),
                                           QItemSelectionModel::ClearAndSelect);
    multiply->trigger();
    EXPECT_TRUE(page->WriteTimerActive());
    EXPECT_EQ(Word(1, 1), before);  // written by the 100 ms timer
    ASSERT_TRUE(WaitFor([&] { return !page->WriteTimerActive(); }));
    // After the flush, each cell of the 2 x 2 selection holds its raw value doubled.
    EXPECT_EQ(Word(1, 1), before * 2);
    EXPECT_TRUE(page->Action(kCmdUndo)->isEnabled());
}

// Shift+PageUp on cell (0, 0) raises its raw value by 5. F9 enters row-breakpoint mode, which
// checks the row action and enables Insert Breakpoint, and F11 returns to table mode.
TEST_F(MapPageWindow, PageKeysStepAndSwitchModes) {
    QTableView* grid = page->Grid();
    grid->setFocus();
    grid->selectionModel()->select(Cell(0, 0), QItemSelectionModel::ClearAndSelect);
    const int before = Word(0, 0);
    QTest::keyClick(grid, Qt::Key_PageUp, Qt::ShiftModifier);
    page->Page().FlushWrites();
    EXPECT_EQ(Word(0, 0), before + 5);
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(page->Page().Mode(), kMapModeRowBreakpoints);
    EXPECT_TRUE(page->Action(kCmdInsertBreakpoint)->isEnabled());
    EXPECT_TRUE(page->Action(kCmdRowMode)->isChecked());
    QTest::keyClick(grid, Qt::Key_F11);
    EXPECT_EQ(page->Page().Mode(), kMapModeTable);
    EXPECT_FALSE(page->Action(kCmdInsertBreakpoint)->isEnabled());
}

TEST_F(MapPageWindow, TracerLockMovesTheSelectionWhileOnline) {
    f.host.online = true;  // the image still answers the reads
    page->LockTraceBox()->setChecked(true);
    // Ticking the lock box stores 1 under LockTraceCell in the settings.
    EXPECT_EQ(f.settings.ReadNumber(common::kVantorKey, "LockTraceCell"), 1u);
    // The first tick runs process, which plots 3400 and 63, and the second moves the tracer.
    page->Page().TimerTick();
    page->Page().TimerTick();
    EXPECT_EQ(page->Page().TraceColumn(), 2);  // 3400 between 3000 and 4000, below half-way
    EXPECT_EQ(page->Page().TraceRow(), 2);     // 63 lies below half-way from 60 to 80
    EXPECT_TRUE(page->Grid()->selectionModel()->isSelected(Cell(2, 2)));
    // The traced cell is painted with a black background.
    EXPECT_EQ(Cell(2, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::black));
}

TEST_F(MapPageWindow, SidePanelHoldsTheScriptControls) {
    // NewVariable gives the one value field and NewDropDown the one drop-down; the panel title is
    // the label from SetLabel.
    EXPECT_EQ(page->Page().Controls().Count(EControlKind::ValueField), 1);
    EXPECT_EQ(page->Page().Controls().Count(EControlKind::DropDown), 1);
    EXPECT_EQ(page->SidePanel()->title(), "Fuel ms");
}

// Multiply queues rows 1 and 2, columns 1 to 3. A cell typed before the timer fires is written at
// once, and the later flush does not replace it with its doubled old value. The rest of the run,
// such as (1, 1), is still doubled.
TEST_F(MapPageWindow, ATypedCellWithinTheWriteDelayOfAQueuedRunKeepsItsValue) {
    page->OperandField()->setText("2");
    const int corner = Word(1, 1);
    page->Grid()->selectionModel()->select(QItemSelection(Cell(1, 1), Cell(2, 3)),
                                           QItemSelectionModel::ClearAndSelect);
    page->Action(kCmdMultiply)->trigger();
    // The grid's commit of one typed cell, while the multiplied rows still wait for the timer.
    page->Grid()->selectionModel()->select(Cell(1, 2), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(page->Grid()->model()->setData(Cell(1, 2), "12.5", Qt::EditRole));
    ASSERT_TRUE(page->WriteTimerActive());
    EXPECT_EQ(Word(1, 2), 1250);
    ASSERT_TRUE(WaitFor([&] { return !page->WriteTimerActive(); }));
    EXPECT_EQ(Word(1, 2), 1250);
    EXPECT_EQ(Word(1, 1), corner * 2);
    EXPECT_EQ(Cell(1, 2).data().toString(), "12.5");
}

TEST_F(MapPageWindow, BreakpointsStayInViewWhileTheGridScrolls) {
    // A 520 x 330 window is too small for all cells, so scrolling to the last cell moves both
    // scroll bars.
    page->resize(520, 330);
    QApplication::processEvents();
    QTableView* grid = page->Grid();
    grid->scrollTo(Cell(5, 7));
    QApplication::processEvents();
    // The grid did scroll: the first data column and row are out of view.
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_LT(grid->visualRect(Cell(0, 0)).right(), 0);
    // The column breakpoints over the last column and the row breakpoints beside the last row
    // are still shown, in headers outside the scrolled cells.
    QHeaderView* top = grid->horizontalHeader();
    QHeaderView* left = grid->verticalHeader();
    ASSERT_TRUE(top->isVisible());
    ASSERT_TRUE(left->isVisible());
    const int x = top->sectionViewportPosition(8);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + top->sectionSize(8), top->viewport()->width());
    // Section 8 is column 7, whose breakpoint is 1000 + 7 * 1000 = 8000; section 6 is row 5, whose
    // breakpoint is 20 + 5 * 20 = 120.
    EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), "8000");
    const int y = left->sectionViewportPosition(6);
    EXPECT_GE(y, 0);
    EXPECT_LE(y + left->sectionSize(6), left->viewport()->height());
    EXPECT_EQ(grid->model()->headerData(6, Qt::Vertical).toString(), "120");
    // The headers sit above and beside the cells, not inside the scrolled area.
    EXPECT_LE(top->geometry().bottom(), grid->viewport()->geometry().top());
    EXPECT_LE(left->geometry().right(), grid->viewport()->geometry().left());
    // The cells no longer hold the header row and column.
    EXPECT_TRUE(grid->isRowHidden(0));
    EXPECT_TRUE(grid->isColumnHidden(0));
    // The scrolled window is saved as an image under MAPPAGE_SCREENSHOT_DIR.
    EXPECT_TRUE(page->grab().toImage().save(QString(MAPPAGE_SCREENSHOT_DIR) + "/mappage-scrolled.png"));
}

// Moves the plot to rpm 4300, load 71 and ticks three times so that process runs and the tracer
// follows. It then adds 1.5 to cells (4, 5) and (4, 6) through the commands, flushes, relays out
// and saves the window.
TEST_F(MapPageWindow, Screenshot) {
    f.host.online = true;
    lua_State* L = page->Page().State();
    luaL_dostring(L, "rpm, load = 4300, 71");
    for (int i = 0; i < 3; ++i) {
        page->Page().TimerTick();
    }
    page->Grid()->selectionModel()->select(QItemSelection(Cell(4, 5), Cell(4, 6)),
                                           QItemSelectionModel::ClearAndSelect);
    // The same two cells are selected in the page model as in the grid.
    page->Page().Selection().SelectRange(4, 5, 4, 6);
    page->Commands().SetOperand(1.5);
    page->Commands().Add();
    // The operand field shows the same 1.5 that SetOperand gave the commands.
    page->OperandField()->setText("1.5");
    page->Page().FlushWrites();
    page->Page().TimerTick();
    page->RelayoutPage();
    QApplication::processEvents();
    const QImage image = page->grab().toImage();
    const QString path = QString(MAPPAGE_SCREENSHOT_DIR) + "/mappage.png";
    ASSERT_TRUE(image.save(path));
    EXPECT_GT(image.width(), 800);
}

int main(int argc, char** argv) {
    // Test discovery runs the program without the test's environment: no display is needed anyway.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication exists before any test creates a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
