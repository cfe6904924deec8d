// The editing commands on the headless map page: arithmetic, steps, interpolation, smoothing,
// reset, undo and redo, breakpoints, copy and paste.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "MapTestSupport.h"

using maptest::CMapFixture;
using vantor::pages::CMapEditCommands;

namespace {

// A byte table of rows x columns at 0x1000 without conversions, limits 0..limit.
std::string ByteTable(int rows, int columns, int limit = 255, const std::string& extra = {}) {
    // The axis loop always runs over sixteen indices, whatever the table's size, so any table up
    // to 16 x 16 gets row values i x 10 and column values i x 100; extra is appended after setup,
    // so a test can add convertraw, convertcooked, updaterc or other script functions.
    return "function setup() SetRows(" + std::to_string(rows) + ") SetColumns(" + std::to_string(columns) +
           ") SetMapPtr(0x1000) SetMapType(BYTE) SetNumType(NT_INTEGER) SetMin(0) SetMax(" +
           std::to_string(limit) +
           ") for i = 0, 15 do SetRowVal(i, i * 10) SetColumnVal(i, i * 100) end end\n" + extra;
}

struct SLoaded {
    // The image is chosen and filled before Load, so the table's first read already sees the given
    // bytes; an empty vector leaves the bytes at 0x1000 as the fixture made them.
    explicit SLoaded(const std::string& script, std::vector<std::uint8_t> bytes = {}) : f(script) {
        f.UseImage();
        if (!bytes.empty()) f.SetImageBytes(0x1000, bytes);
        loaded = f.Load();
    }
    // Byte cells are laid out row by row from 0x1000, so cell (r, c) of a table with n columns is
    // index r x n + c; in a 3 x 3 table, (1, 1) is 4 and (2, 2) is 8.
    std::uint8_t Mem(int index) const { return f.ImageByte(0x1000 + static_cast<std::uint32_t>(index)); }
    CMapFixture f;
    bool loaded = false;
};

}  // namespace

TEST(MapEditCommands, OperandFieldEnablesArithmeticAboveZero) {
    SLoaded t(ByteTable(2, 2));
    auto& commands = *t.f.commands;
    // The default operand of 1.0 does not by itself enable arithmetic; only a positive value from
    // the text field does, and a negative one turns it off again.
    EXPECT_EQ(commands.Operand(), 1.0);
    EXPECT_FALSE(commands.ArithmeticEnabled());
    commands.SetOperandText("2.5");
    EXPECT_EQ(commands.Operand(), 2.5);
    EXPECT_TRUE(commands.ArithmeticEnabled());
    commands.SetOperandText("-1");
    EXPECT_FALSE(commands.ArithmeticEnabled());
    commands.SetOperandText("abc");
    EXPECT_EQ(commands.Operand(), 0.0);
}

// The operand field is read as a decimal number only: the C library would take "0XFF" as 255.
TEST(MapEditCommands, OperandFieldReadsDecimalOnly) {
    SLoaded t(ByteTable(2, 2));
    auto& commands = *t.f.commands;
    const struct {
        const char* text;
        double operand;
    } cases[] = {{"0XFF", 0.0}, {"0x10", 0.0}, {" 12.5e1", 125.0}, {"1,5", 1.0}, {"inf", 0.0}, {"nan", 0.0}};
    for (const auto& c : cases) {
        commands.SetOperandText(c.text);
        EXPECT_EQ(commands.Operand(), c.operand) << c.text;
        // Arithmetic is enabled exactly when the parsed operand is above zero, so every case that
        // reads 0 also disables it.
        EXPECT_EQ(commands.ArithmeticEnabled(), c.operand > 0.0) << c.text;
    }
}

TEST(MapEditCommands, AddWithOperandZeroDoesNothingAndPushesNoSnapshot) {
    SLoaded t(ByteTable(2, 2), {5, 5, 5, 5});
    t.f.page->Selection().SelectRange(0, 0, 1, 1);
    // Adding 0 changes no cell, so Add returns false and leaves the undo history empty.
    t.f.commands->SetOperand(0);
    EXPECT_FALSE(t.f.commands->Add());
    EXPECT_FALSE(t.f.commands->CanUndo());
    // An operand of 1 makes Multiply and Divide leave every value as it was, so both also refuse
    // and record nothing.
    t.f.commands->SetOperand(1);
    EXPECT_FALSE(t.f.commands->Multiply());
    EXPECT_FALSE(t.f.commands->Divide());
    EXPECT_FALSE(t.f.commands->CanUndo());
}

TEST(MapEditCommands, ArithmeticOnTheSelectionClampsAndWritesRowRuns) {
    struct SCase {
        const char* name;
        // A pointer to the member command lets one loop run Add, Subtract, Multiply and Divide
        // through the same checks.
        bool (CMapEditCommands::*command)();
        double operand;
        int expected;
    } cases[] = {
        {"add", &CMapEditCommands::Add, 7, 17},
        {"subtract", &CMapEditCommands::Subtract, 4, 6},
        {"multiply", &CMapEditCommands::Multiply, 2, 20},
        {"divide", &CMapEditCommands::Divide, 4, 2},  // 2.5: integer part
        {"multiply over the limit", &CMapEditCommands::Multiply, 30, 200},
        {"subtract under the limit", &CMapEditCommands::Subtract, 50, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh 3 x 3 table of tens with the limit 200, so 10 x 30 = 300
        // clamps to 200, 10 - 50 = -40 clamps to 0, and 10 / 4 = 2.5 keeps its integer part 2.
        SLoaded t(ByteTable(3, 3, 200), std::vector<std::uint8_t>(9, 10));
        t.f.page->Selection().SelectRange(1, 1, 2, 2);
        t.f.commands->SetOperand(c.operand);
        ASSERT_TRUE(((*t.f.commands).*c.command)()) << c.name;
        // Each selected row is one contiguous run of two bytes, so the queue holds one block per
        // row, two in all.
        EXPECT_EQ(t.f.page->WriteQueue().Size(), 2u) << c.name;
        // Arithmetic only queues its writes; memory changes at the flush.
        t.f.page->FlushWrites();
        EXPECT_EQ(t.Mem(4), c.expected) << c.name;
        EXPECT_EQ(t.Mem(8), c.expected) << c.name;
        // Bytes 0 and 3 lie outside the selection and keep 10.
        EXPECT_EQ(t.Mem(0), 10) << c.name;
        EXPECT_EQ(t.Mem(3), 10) << c.name;
        // A cell changed by the command is shown bold.
        EXPECT_TRUE(t.f.page->Table().Bold(2, 2)) << c.name;
        EXPECT_TRUE(t.f.commands->CanUndo()) << c.name;
        // The command stops the page's timer and starts it again exactly as often as it stopped
        // it.
        EXPECT_GT(t.f.timerStops, 0) << c.name;
        EXPECT_EQ(t.f.timerStops, t.f.timerStarts) << c.name;
    }
}

TEST(MapEditCommands, MultiplyWorksOnDisplayValues) {
    SLoaded t(
        ByteTable(1, 2, 255,
                  "function convertraw(m, r) return r / 2 end function convertcooked(m, v) return v * 2 end"),
        {20, 40});
    t.f.page->Selection().SelectCell(0, 0);
    t.f.commands->SetOperand(2);
    t.f.commands->Multiply();  // display 10 -> 20 -> raw 40
    t.f.page->FlushWrites();
    // Raw 20 shows as 10 through convertraw; 10 x 2 = 20 goes back through convertcooked as raw
    // 40, so the operand acts on the display value.
    EXPECT_EQ(t.Mem(0), 40);
    EXPECT_EQ(t.f.page->Table().Display(0, 0), 20);
}

TEST(MapEditCommands, PageStepsWithShiftAndCtrl) {
    struct SCase {
        bool up, shift, ctrl;
        int expected;
    } cases[] = {
        {true, false, false, 101}, {true, true, false, 105},  {true, false, true, 109},
        {true, true, true, 113},   {false, false, false, 99}, {false, true, true, 87},
    };
    // From 100 the step is 1 plain, 5 with Shift, 9 with Ctrl and 13 with both, in either
    // direction.
    for (const auto& c : cases) {
        SLoaded t(ByteTable(1, 1), {100});
        t.f.page->Selection().SelectCell(0, 0);
        t.f.commands->Step(c.up, c.shift, c.ctrl);
        t.f.page->FlushWrites();
        EXPECT_EQ(t.Mem(0), c.expected) << c.up << c.shift << c.ctrl;
    }
    // Limited by the limits.
    SLoaded t(ByteTable(1, 1, 103), {100});
    t.f.page->Selection().SelectCell(0, 0);
    // 100 + 13 = 113 is held at the limit 103.
    t.f.commands->Step(true, true, true);
    t.f.page->FlushWrites();
    EXPECT_EQ(t.Mem(0), 103);
}

TEST(MapEditCommands, StepInFirstVisibleColumnFillsTheHiddenColumnsInFront) {
    SLoaded t(ByteTable(1, 4, 255, "function setup2() end"), {1, 2, 50, 9});
    // State gives the page's Lua state, so the test can call script functions directly.
    lua_State* L = t.f.page->State();
    luaL_dostring(L, "HideColumn(1) HideColumn(2)");
    t.f.page->Selection().SelectCell(0, 2);
    // Stepping column 2 from 50 to 51 writes 51 into columns 0 and 1 in front of it as well, while
    // column 3 keeps its 9.
    t.f.commands->Step(true, false, false);
    t.f.page->FlushWrites();
    EXPECT_EQ(t.Mem(0), 51);
    EXPECT_EQ(t.Mem(1), 51);
    EXPECT_EQ(t.Mem(2), 51);
    EXPECT_EQ(t.Mem(3), 9);
}

TEST(MapEditCommands, InterpolateBetweenColumnsAndRows) {
    SLoaded t(ByteTable(4, 4), {0, 7, 7, 30, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0, /**/ 90, 0, 0, 0});
    // Only the two ends of the selected run count: the inner 7s become 0 + 30 x 1/3 = 10 and 0 +
    // 30 x 2/3 = 20.
    t.f.page->Selection().SelectRange(0, 0, 0, 3);
    ASSERT_TRUE(t.f.commands->InterpolateColumns());
    EXPECT_EQ(t.Mem(1), 10);  // written as single cells: at once
    EXPECT_EQ(t.Mem(2), 20);
    EXPECT_EQ(t.Mem(3), 30);
    // Interpolation writes each cell at once, so nothing waits in the queue.
    EXPECT_TRUE(t.f.page->WriteQueue().Empty());
    t.f.page->Selection().SelectRange(0, 0, 3, 0);
    // Down column 0 from 0 to 90, the inner rows get 30 and 60, at bytes 4 and 8.
    ASSERT_TRUE(t.f.commands->InterpolateRows());
    EXPECT_EQ(t.Mem(4), 30);
    EXPECT_EQ(t.Mem(8), 60);
    EXPECT_TRUE(t.f.page->Table().Bold(2, 0));
}

TEST(MapEditCommands, SmoothOneCellUsesRightBelowAndDiagonal) {
    // 8 x 100 + 2 x 40 (below) + 2 x 20 (right) + 1 x 13 (below right) = 933; / 13 = 71.7
    SLoaded t(ByteTable(2, 2), {100, 20, 40, 13});
    t.f.page->Selection().SelectCell(0, 0);
    ASSERT_TRUE(t.f.commands->Smooth());
    // The quotient is cut to its whole part: 71.7 is written as 71.
    EXPECT_EQ(t.Mem(0), 71);
    // Only the selected cell is written; its neighbours are only read.
    EXPECT_EQ(t.Mem(1), 20);
}

TEST(MapEditCommands, SmoothWeightsAtCornersEdgesAndInside) {
    // A 3 x 3 selection in the middle of a 5 x 5 table of zeros with 130 at the centre: the cells
    // of the selection see the centre with their own weights and divisors, and outside cells count.
    std::vector<std::uint8_t> bytes(25, 0);
    bytes[12] = 130;
    SLoaded t(ByteTable(5, 5), bytes);
    // Cell (r, c) is byte r x 5 + c, so the selection covers bytes 6 to 18 with the centre at 12;
    // the divisor follows the cell's place in the selection (8 for the cell, 2 per side neighbour,
    // 1 per diagonal), giving 13 at a corner, 16 on an edge and 20 inside.
    t.f.page->Selection().SelectRange(1, 1, 3, 3);
    ASSERT_TRUE(t.f.commands->Smooth());
    // Visited column by column; cells already smoothed feed their new (whole) values into later ones.
    // (1,1) top-left corner: 1 x 130 (below right) / 13 = 10.
    EXPECT_EQ(t.Mem(6), 10);
    // (2,1) left edge: 2 x 130 (right) + 2 x 10 (above, new) = 280 / 16 = 17.5.
    EXPECT_EQ(t.Mem(11), 17);
    // (3,1) bottom-left corner: 2 x 17 (above) + 1 x 130 (above right) = 164 / 13 = 12.6.
    EXPECT_EQ(t.Mem(16), 12);
    // (1,2) top edge: 2 x 10 (left) + 2 x 130 (below) + 1 x 17 (below left) = 297 / 16 = 18.6.
    EXPECT_EQ(t.Mem(7), 18);
    // (2,2) inside: 8 x 130 + 2 x 17 + 2 x 18 + 10 + 12 = 1132 / 20 = 56.6.
    EXPECT_EQ(t.Mem(12), 56);
    // A cell outside the selection is read, never written.
    EXPECT_EQ(t.Mem(0), 0);
}

TEST(MapEditCommands, SmoothSingleRowUsesTheRowBelow) {
    SLoaded t(ByteTable(2, 3), {0, 0, 0, 0, 160, 0});
    // A one-row selection reads the unselected row below it, with corner and top-edge weights as
    // in a larger selection.
    t.f.page->Selection().SelectRange(0, 0, 0, 2);
    t.f.commands->Smooth();
    EXPECT_EQ(t.Mem(0), 12);  // corner: 160 (below right) / 13
    EXPECT_EQ(t.Mem(1), 21);  // top edge: (2 x 12 (left, new) + 2 x 160 (below)) / 16 = 21.5
    EXPECT_EQ(t.Mem(2), 15);  // top-right corner: (2 x 21 + 160 (below left)) / 13 = 15.5
}

TEST(MapEditCommands, UndoRightAfterLoadDoesNothingThenUndoRedoAnEdit) {
    SLoaded t(ByteTable(2, 2), {1, 2, 3, 4});
    EXPECT_FALSE(t.f.commands->CanUndo());
    // Right after load there is no snapshot, so Undo returns false.
    EXPECT_FALSE(t.f.commands->Undo());
    t.f.page->Selection().SelectCell(1, 1);
    // EditCell writes memory at once, without a flush, and records one undo step.
    t.f.page->EditCell(1, 1, 44);
    EXPECT_EQ(t.Mem(3), 44);
    ASSERT_TRUE(t.f.commands->CanUndo());
    ASSERT_TRUE(t.f.commands->Undo());
    EXPECT_EQ(t.Mem(3), 4);
    EXPECT_EQ(t.f.page->Table().CellText(1, 1), "4");
    // One edit gives one step, so a single Undo empties the history and makes Redo available.
    EXPECT_FALSE(t.f.commands->CanUndo());
    ASSERT_TRUE(t.f.commands->CanRedo());
    ASSERT_TRUE(t.f.commands->Redo());
    EXPECT_EQ(t.Mem(3), 44);
    EXPECT_EQ(t.f.page->Table().CellText(1, 1), "44");
}

TEST(MapEditCommands, UndoFlushesQueuedWritesFirst) {
    SLoaded t(ByteTable(1, 3), {1, 2, 3});
    t.f.page->Selection().SelectRange(0, 0, 0, 2);
    t.f.commands->SetOperand(10);
    t.f.commands->Add();  // queued, not yet written
    ASSERT_FALSE(t.f.page->WriteQueue().Empty());
    // Once Undo returns, the queue is empty and memory holds the bytes from before Add.
    t.f.commands->Undo();
    EXPECT_TRUE(t.f.page->WriteQueue().Empty());
    EXPECT_EQ(t.Mem(0), 1);
    EXPECT_EQ(t.Mem(2), 3);
}

TEST(MapEditCommands, ResetMapNeedsTheConnectionAndTheScriptFunctions) {
    SLoaded t(ByteTable(1, 2));
    EXPECT_FALSE(t.f.commands->ResetMapEnabled());
    EXPECT_FALSE(t.f.commands->ResetMap());
    // With the image only, reset is disabled and the refusal leaves this status text.
    EXPECT_EQ(t.f.host.LastStatus(), "reset function not available in offline mode");

    CMapFixture online(ByteTable(1, 2));
    // The fake ECU gives the page its connection, so the remaining refusal comes from the script.
    online.UseFakeEcu();
    ASSERT_TRUE(online.Load());
    EXPECT_FALSE(online.commands->ResetMap());
    EXPECT_EQ(online.host.LastStatus(), "reset function not defined for this script");

    CMapFixture full(ByteTable(1, 2, 255, R"(
function GetWidth() return 2 end function GetHeight() return 1 end function GetBkpt1Offset() return 0 end
function resetmap() SetByte(0x1000, 42) SetByte(0x1001, 43) end
)"));
    full.UseFakeEcu();
    ASSERT_TRUE(full.Load());
    // With GetWidth, GetHeight, GetBkpt1Offset and resetmap all defined, the command runs
    // resetmap, the table then shows the bytes it wrote, and an undo step is recorded.
    ASSERT_TRUE(full.commands->ResetMap());
    EXPECT_EQ(full.page->Table().Raw(0, 1), 43);
    EXPECT_TRUE(full.commands->CanUndo());
}

TEST(MapEditCommands, QuickMapFromScriptMultipliesTheSelection) {
    SLoaded t(ByteTable(1, 2, 255, "function quickmap() SetQuickMap(1.5) end"), {10, 20});
    t.f.page->Selection().SelectRange(0, 0, 0, 1);
    lua_State* L = t.f.page->State();
    // A factor of 1 changes nothing, so no write is queued.
    luaL_dostring(L, "SetQuickMap(1)");
    EXPECT_TRUE(t.f.page->WriteQueue().Empty());
    // A factor of 2 multiplies the selected cells through the write queue: 10 and 20 become 20 and
    // 40.
    luaL_dostring(L, "SetQuickMap(2)");
    t.f.page->FlushWrites();
    EXPECT_EQ(t.Mem(0), 20);
    EXPECT_EQ(t.Mem(1), 40);
    // Ctrl+Q needs the connection.
    EXPECT_FALSE(t.f.commands->RequestQuickMap());
}

// Column-breakpoint mode moves the table's rows, row-breakpoint mode the columns of every row.
TEST(MapEditCommands, InsertBreakpointShiftsAxisAndTable) {
    // The column-breakpoint list is 8 bytes at 0x1100; the table is 8 x 2 at 0x1000.
    CMapFixture f(R"(
function setup() SetRows(8) SetColumns(2) SetMapPtr(0x1000) SetMapType(BYTE) SetMax(255) end
function setup_col() SetRows(8) SetColumns(1) SetMapPtr(0x1100) SetMapType(BYTE) SetMax(255) end
)");
    f.UseImage();
    std::vector<std::uint8_t> table;
    for (int r = 0; r < 8; ++r) {
        table.push_back(static_cast<std::uint8_t>(r * 10));
        table.push_back(static_cast<std::uint8_t>(r * 10 + 1));
    }
    f.SetImageBytes(0x1000, table);
    f.SetImageBytes(0x1100, {0, 10, 20, 30, 40, 50, 60, 70});
    ASSERT_TRUE(f.Load());
    // setup_col describes the breakpoint list as one column of eight bytes at 0x1100.
    f.page->SetMode(vantor::pages::kMapModeColumnBreakpoints);
    EXPECT_TRUE(f.commands->BreakpointCommandsEnabled());
    f.page->Selection().SelectCell(2, 0);  // the third breakpoint
    ASSERT_TRUE(f.commands->InsertBreakpoint());
    // Entries up to the selected one move one place toward the start, dropping the first value 0;
    // the selected place takes the mean of its old value and the next one, (20 + 30) / 2 = 25;
    // later entries stay.
    const std::vector<int> expected{10, 20, 25, 30, 40, 50, 60, 70};
    // The bytes are checked without a flush, so the breakpoint commands write memory at once.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.ImageByte(0x1100 + i), expected[i]) << i;
    // Rows 1, 2 took rows 2, 3; row 3 is the mean of rows 3 and 4.
    EXPECT_EQ(f.ImageByte(0x1000 + 0), 10);
    EXPECT_EQ(f.ImageByte(0x1000 + 2), 20);
    EXPECT_EQ(f.ImageByte(0x1000 + 4), 25);
    EXPECT_EQ(f.ImageByte(0x1000 + 5), 26);
    EXPECT_EQ(f.ImageByte(0x1000 + 6), 30);
    EXPECT_EQ(f.page->Mode(), vantor::pages::kMapModeColumnBreakpoints);
    // The page stays in its breakpoint mode, and no undo step is recorded.
    EXPECT_FALSE(f.commands->CanUndo());
}

TEST(MapEditCommands, DeleteBreakpointInRowModeShiftsTheColumnsOfEveryRow) {
    CMapFixture f(R"(
function setup() SetRows(2) SetColumns(4) SetMapPtr(0x1000) SetMapType(BYTE) SetMax(255) end
function setup_row() SetRows(4) SetColumns(1) SetMapPtr(0x1100) SetMapType(BYTE) SetMax(255) end
)");
    f.UseImage();
    f.SetImageBytes(0x1000, {1, 2, 3, 4, 11, 12, 13, 14});
    f.SetImageBytes(0x1100, {0, 10, 20, 30});
    ASSERT_TRUE(f.Load());
    f.page->SetMode(vantor::pages::kMapModeRowBreakpoints);
    f.page->Selection().SelectCell(2, 0);
    ASSERT_TRUE(f.commands->DeleteBreakpoint());
    // Deleting the third entry (20) moves the entries before it one place toward the end and
    // repeats the first, so 0, 10 become 0, 0, 10, and 30 stays.
    const std::vector<int> axis{0, 0, 10, 30};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.ImageByte(0x1100 + i), axis[i]) << i;
    // Each row moves the same way across its columns: 1, 2, 3 become 1, 1, 2, and 11, 12, 13
    // become 11, 11, 12, while column 3 keeps 4 and 14.
    const std::vector<int> data{1, 1, 2, 4, 11, 11, 12, 14};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.ImageByte(0x1000 + i), data[i]) << i;
}

// A table of one column has no columns to move: either mode moves its rows.
TEST(MapEditCommands, BreakpointsOfAOneColumnTableMoveItsRowsInEitherMode) {
    const struct {
        int mode;
        bool insert;
        std::vector<int> data;
    } cases[] = {
        {vantor::pages::kMapModeRowBreakpoints, true, {10, 15, 20, 30}},
        {vantor::pages::kMapModeRowBreakpoints, false, {0, 0, 20, 30}},
        {vantor::pages::kMapModeColumnBreakpoints, true, {10, 15, 20, 30}},
        {vantor::pages::kMapModeColumnBreakpoints, false, {0, 0, 20, 30}},
    };
    for (const auto& c : cases) {
        CMapFixture f(R"(
function setup() SetRows(4) SetColumns(1) SetMapPtr(0x1000) SetMapType(BYTE) SetMax(255) end
function setup_row() SetRows(4) SetColumns(1) SetMapPtr(0x1100) SetMapType(BYTE) SetMax(255) end
function setup_col() SetRows(4) SetColumns(1) SetMapPtr(0x1100) SetMapType(BYTE) SetMax(255) end
)");
        f.UseImage();
        f.SetImageBytes(0x1000, {0, 10, 20, 30});
        f.SetImageBytes(0x1100, {1, 2, 3, 4});
        ASSERT_TRUE(f.Load());
        f.page->SetMode(c.mode);
        f.page->Selection().SelectCell(1, 0);  // the second breakpoint
        // Insert at the second place gives 10 (row 0 takes row 1), then (10 + 20) / 2 = 15; delete
        // drops row 1's 10 and repeats row 0's 0, and both modes give the same bytes.
        ASSERT_TRUE(c.insert ? f.commands->InsertBreakpoint() : f.commands->DeleteBreakpoint());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.ImageByte(0x1000 + static_cast<std::uint32_t>(i)),
                      c.data[static_cast<std::size_t>(i)])
                << "mode " << c.mode << (c.insert ? " insert " : " delete ") << i;
    }
}

TEST(MapEditCommands, BreakpointCommandsNeedABreakpointModeAndASelection) {
    SLoaded t(ByteTable(2, 2));
    EXPECT_FALSE(t.f.commands->BreakpointCommandsEnabled());
    EXPECT_FALSE(t.f.commands->InsertBreakpoint());
    t.f.page->SetMode(vantor::pages::kMapModeRowBreakpoints);
    t.f.page->Selection().Clear();
    // A breakpoint mode without a selection still refuses the insert.
    EXPECT_FALSE(t.f.commands->InsertBreakpoint());
    t.f.page->Selection().SelectCell(1, 1);  // the last breakpoint cannot take an insert
    EXPECT_FALSE(t.f.commands->InsertBreakpoint());
}

TEST(MapEditCommands, CopyAndPasteGoThroughTheEditPath) {
    // updaterc returns 0 for raw 66, which refuses that cell's edit; every other raw value is
    // accepted.
    SLoaded t(
        ByteTable(2, 3, 100, "function updaterc(r, c, raw) if raw == 66 then return 0 end return 1 end"),
        {1, 2, 3, 4, 5, 6});
    t.f.page->Selection().SelectRange(0, 1, 1, 2);
    // Copy gives the selected display values row by row, with a tab between cells and CR LF after
    // every row, the last row included.
    EXPECT_EQ(t.f.commands->Copy(), "2\t3\r\n5\t6\r\n");
    t.f.page->Selection().SelectCell(0, 0);
    // Paste places the block with its top-left at the selected cell, takes CR LF or a bare LF as
    // the row end, and sends each value through the edit path, so updaterc and the limit 100 both
    // apply.
    ASSERT_TRUE(t.f.commands->Paste("7\t66\r\n500\t9\n"));
    t.f.page->FlushWrites();
    EXPECT_EQ(t.Mem(0), 7);
    EXPECT_EQ(t.Mem(1), 2);    // refused by updaterc
    EXPECT_EQ(t.Mem(3), 100);  // clamped
    EXPECT_EQ(t.Mem(4), 9);
    // The pasted block is two columns wide, so column 2 keeps its 3.
    EXPECT_EQ(t.Mem(2), 3);
    t.f.commands->ClearBold();
    // ClearBold removes the marks that the pasted edits left.
    EXPECT_FALSE(t.f.page->Table().Bold(0, 0));
}
