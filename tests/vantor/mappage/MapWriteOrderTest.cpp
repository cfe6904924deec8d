// What the map page leaves in memory: chains of edits against the same edits flushed one by one,
// the merging write queue, failed conversions, the mirrors of hidden leading rows and columns,
// step rounding below zero, and readable cell texts on the colour scale.
#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapWriteQueue.h"

using maptest::CMapFixture;
using vantor::pages::CMapWriteQueue;

namespace {

// A 4 x 5 byte table at 0x1000 (no conversions, limits 0..255) with the given extra script text.
std::string Table(const std::string& extra = {}) {
    return "function setup() SetRows(4) SetColumns(5) SetMapPtr(0x1000) SetMapType(BYTE) "
           "SetNumType(NT_INTEGER) SetMin(0) SetMax(255) " +
           extra + " end\n";
}

struct SPage {
    explicit SPage(const std::string& script, const std::string& more = {}) : f(script + more) {
        f.UseImage();
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<std::uint8_t>(10 + i));
        f.SetImageBytes(0x1000, bytes);
        loaded = f.Load();
    }
    std::vector<std::uint8_t> Memory() const {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < 20; ++i) bytes.push_back(f.ImageByte(0x1000 + i));
        return bytes;
    }
    int Mem(int row, int column) const {
        return f.ImageByte(0x1000 + static_cast<std::uint32_t>(row * 5 + column));
    }
    CMapFixture f;
    bool loaded = false;
};

using FEdit = std::function<void(SPage&)>;

FEdit Select(int r0, int c0, int r1, int c1) {
    return [=](SPage& p) { p.f.page->Selection().SelectRange(r0, c0, r1, c1); };
}
FEdit Add(double operand) {
    return [=](SPage& p) {
        p.f.commands->SetOperand(operand);
        p.f.commands->Add();
    };
}
FEdit Multiply(double operand) {
    return [=](SPage& p) {
        p.f.commands->SetOperand(operand);
        p.f.commands->Multiply();
    };
}
// Typing into a cell, as vantor-cli map --set does.
FEdit Set(int row, int column, double value) {
    return [=](SPage& p) {
        p.f.page->Selection().SelectCell(row, column);
        p.f.page->EditCell(row, column, value);
    };
}
FEdit Step(bool up) {
    return [=](SPage& p) { p.f.commands->Step(up, false, false); };
}
FEdit Interpolate() {
    return [](SPage& p) { p.f.commands->InterpolateColumns(); };
}
FEdit Smooth() {
    return [](SPage& p) { p.f.commands->Smooth(); };
}
FEdit Paste(std::string text) {
    return [=](SPage& p) { p.f.commands->Paste(text); };
}
FEdit ScriptSetValue(int row, int column, int raw) {
    return [=](SPage& p) {
        luaL_dostring(p.f.page->State(), ("SetValue(" + std::to_string(row) + "," + std::to_string(column) +
                                          "," + std::to_string(raw) + ")")
                                             .c_str());
    };
}

}  // namespace

TEST(MapWriteQueue, MergesByAddressWithTheNewestBytesWinning) {
    using Bytes = std::vector<std::uint8_t>;
    struct SWrite {
        std::uint32_t address;
        Bytes bytes;
    };
    struct SCase {
        const char* name;
        std::vector<SWrite> writes;
        std::vector<std::pair<std::uint32_t, Bytes>> expected;  // blocks after merging
    } cases[] = {
        {"same address, same length", {{100, {1, 2}}, {100, {3, 4}}}, {{100, {3, 4}}}},
        {"shorter run keeps the tail", {{100, {1, 2, 3, 4}}, {100, {9}}}, {{100, {9, 2, 3, 4}}}},
        {"longer run covers", {{101, {5}}, {100, {1, 2, 3}}}, {{100, {1, 2, 3}}}},
        {"overlap at the end", {{100, {1, 2, 3}}, {102, {7, 8}}}, {{100, {1, 2, 7, 8}}}},
        {"bridges two blocks",
         {{100, {1, 2}}, {104, {5, 6}}, {101, {9, 9, 9, 9}}},
         {{100, {1, 9, 9, 9, 9, 6}}}},
        {"apart stays apart", {{100, {1}}, {102, {2}}}, {{100, {1}}, {102, {2}}}},
        {"touching stays two row runs", {{100, {1, 2}}, {102, {3}}}, {{100, {1, 2}}, {102, {3}}}},
        {"top of the address space", {{0xFFFFFFFE, {1, 2}}, {0xFFFFFFFF, {3}}}, {{0xFFFFFFFE, {1, 3}}}},
    };
    for (const auto& c : cases) {
        CMapWriteQueue queue;
        for (const auto& w : c.writes) queue.Enqueue(w.address, w.bytes);
        ASSERT_EQ(queue.Size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(queue.Blocks()[i].address, c.expected[i].first) << c.name;
            EXPECT_EQ(queue.Blocks()[i].bytes, c.expected[i].second) << c.name;
        }
    }
    // A direct write updates the queued bytes it covers and leaves the rest.
    CMapWriteQueue queue;
    queue.Enqueue(100, {1, 2, 3});
    const Bytes direct{7, 8, 9};
    queue.Overwrite(102, direct);
    ASSERT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.Blocks()[0].bytes, (Bytes{1, 2, 7}));
}

TEST(MapWriteOrder, ChainsOfEditsLeaveMemoryAsIfEachWereAppliedInOrder) {
    struct SCase {
        const char* name;
        std::vector<FEdit> edits;
    } cases[] = {
        {"queued runs then a typed cell", {Select(0, 0, 2, 2), Add(5), Set(1, 1, 99)}},
        {"a shorter run over a longer one", {Select(1, 1, 1, 4), Add(5), Select(1, 1, 1, 1), Add(100)}},
        {"a run inside a run", {Select(0, 0, 0, 4), Add(3), Select(0, 2, 0, 3), Multiply(2)}},
        {"interpolated cells over a run", {Select(2, 0, 2, 4), Add(7), Interpolate()}},
        {"smoothing over runs", {Select(0, 0, 3, 4), Add(4), Select(1, 1, 2, 2), Smooth()}},
        {"paste, then a typed cell, then a run",
         {Select(0, 0, 0, 0), Paste("1\t2\t3\r\n4\t5\t6\r\n"), Set(1, 1, 77), Select(0, 0, 1, 2), Add(1)}},
        {"steps and a script write", {Select(3, 1, 3, 3), Step(true), ScriptSetValue(4, 3, 200), Step(true)}},
        {"typed cell in a wide selection", {Select(1, 0, 2, 3), Set(2, 2, 50), Select(2, 2, 2, 4), Add(2)}},
    };
    for (const auto& c : cases) {
        SPage batched(Table());
        SPage stepwise(Table());
        ASSERT_TRUE(batched.loaded && stepwise.loaded) << c.name;
        for (const auto& edit : c.edits) {
            edit(batched);
            edit(stepwise);
            stepwise.f.page->FlushWrites();
        }
        batched.f.page->FlushWrites();
        EXPECT_EQ(batched.Memory(), stepwise.Memory()) << c.name;
        EXPECT_EQ(batched.f.page->Table().RawValues(), stepwise.f.page->Table().RawValues()) << c.name;
    }
    // The two chains from the command line, with their values.
    SPage typed(Table());
    for (const auto& edit : {Select(0, 0, 2, 2), Add(5), Set(1, 1, 99)}) edit(typed);
    typed.f.page->FlushWrites();
    EXPECT_EQ(typed.Mem(1, 1), 99);
    EXPECT_EQ(typed.Mem(1, 2), 10 + 7 + 5);
    SPage shorter(Table());
    for (const auto& edit : {Select(1, 1, 1, 4), Add(5), Select(1, 1, 1, 1), Add(100)}) edit(shorter);
    shorter.f.page->FlushWrites();
    EXPECT_EQ(shorter.Mem(1, 1), 16 + 105);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(shorter.Mem(1, c), 10 + 5 + c + 5) << c;
}

TEST(MapWriteOrder, FailedConversionsNeitherWriteNorShowTheUnconvertedNumber) {
    // convertcooked fails above 100; convertraw fails for the raw value 13.
    const std::string conversions = R"(
function convertcooked(mode, v) if v > 100 then error("cooked out of range") end return v end
function convertraw(mode, r) if r == 13 then error("raw unknown") end return r end
)";
    SPage p(Table(), conversions);
    ASSERT_TRUE(p.loaded);
    auto& page = *p.f.page;
    // Reading: the cell holding 13 shows no number, not "13".
    EXPECT_EQ(page.Table().CellText(0, 3), "");
    EXPECT_NE(page.LastError().find("raw unknown"), std::string::npos) << page.LastError();
    EXPECT_EQ(page.GetValue(1, 4), 0.0);
    // Typing: refused, the cell and memory keep their value, the error is shown.
    page.Selection().SelectCell(1, 1);
    EXPECT_FALSE(page.EditCell(1, 1, 150));
    EXPECT_EQ(p.Mem(1, 1), 16);
    EXPECT_EQ(page.Table().CellText(1, 1), "16");
    EXPECT_FALSE(page.Table().Bold(1, 1));
    EXPECT_NE(page.LastError().find("cooked out of range"), std::string::npos) << page.LastError();
    EXPECT_NE(p.f.host.LastStatus().find("cooked out of range"), std::string::npos);
    EXPECT_FALSE(p.f.commands->CanUndo());
    // A command: the cells whose conversion fails keep their value, the others change.
    page.Selection().SelectRange(2, 0, 2, 1);
    p.f.commands->SetOperand(85);
    p.f.commands->Add();  // 20 + 85 = 105 and 21 + 85 = 106 fail
    page.Selection().SelectRange(3, 0, 3, 1);
    p.f.commands->SetOperand(75);
    p.f.commands->Add();  // 25 + 75 = 100 converts; 26 + 75 = 101 fails
    page.FlushWrites();
    EXPECT_EQ(p.Mem(2, 0), 20);
    EXPECT_EQ(p.Mem(2, 1), 21);
    EXPECT_EQ(p.Mem(3, 0), 100);
    EXPECT_EQ(p.Mem(3, 1), 26);
    // A result that is not a number is a failure too.
    SPage text(Table(), "function convertcooked(mode, v) return 'many' end\n");
    text.f.page->Selection().SelectCell(0, 0);
    EXPECT_FALSE(text.f.page->EditCell(0, 0, 5));
    EXPECT_EQ(text.Mem(0, 0), 10);
    EXPECT_FALSE(text.f.page->LastError().empty());
}

// The conversions of one command run under one instruction bound: a conversion that never ends
// stops the command's conversions and is reported, and the next command has a fresh bound.
TEST(MapWriteOrder, AConversionThatNeverEndsStopsItsCommandOnly) {
    CMapFixture f(Table() +
                  "function convertraw(mode, r) if r == 13 then while true do end end return r end\n");
    f.context.limits.instructionsPerCall = 200000;
    f.UseImage();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<std::uint8_t>(10 + i));
    f.SetImageBytes(0x1000, bytes);
    ASSERT_TRUE(f.Load());
    auto& page = *f.page;
    EXPECT_NE(page.LastError().find(vantor::ecu::lua::kInstructionLimitText), std::string::npos)
        << page.LastError();
    EXPECT_EQ(page.Table().CellText(0, 0), "10");  // converted before the loop
    EXPECT_EQ(page.Table().CellText(0, 3), "");    // never shown unconverted
    EXPECT_EQ(page.Table().CellText(2, 1), "");    // the read's bound is spent: no number shown
    // The next commands convert again, each under a fresh bound.
    page.Selection().SelectCell(1, 1);
    EXPECT_TRUE(page.EditCell(1, 1, 50));
    page.Selection().SelectRange(0, 0, 0, 1);
    f.commands->SetOperand(5);
    f.commands->Add();
    page.FlushWrites();
    EXPECT_EQ(f.ImageByte(0x1000 + 6), 50);
    EXPECT_EQ(f.ImageByte(0x1000 + 0), 15);
    EXPECT_EQ(f.ImageByte(0x1000 + 1), 16);
    EXPECT_EQ(page.Table().CellText(0, 1), "16");
}

TEST(MapWriteOrder, HiddenLeadingRowsAndColumnsMirrorAsEachEditSays) {
    // Rows 0 and 1 and columns 0 and 1 hidden: the first visible cell is (2, 2).
    const std::string hidden = "HideRow(1) HideRow(2) HideColumn(1) HideColumn(2)";
    struct SCase {
        const char* name;
        std::vector<FEdit> edits;
        std::vector<std::vector<int>> expected;  // memory after the edits, row by row
    } cases[] = {
        // In-place edit: memory column 0 of the row and memory row 0 of the run.
        {"typed",
         {Set(2, 2, 99)},
         {{99, 11, 99, 13, 14}, {15, 16, 17, 18, 19}, {99, 21, 99, 23, 24}, {25, 26, 27, 28, 29}}},
        // Arithmetic: the row-0 mirror of the first visible row, no column mirror.
        {"add",
         {Select(2, 2, 3, 3), Add(1)},
         {{10, 11, 23, 24, 14}, {15, 16, 17, 18, 19}, {20, 21, 23, 24, 24}, {25, 26, 28, 29, 29}}},
        // Paste: the row-0 mirror as well.
        {"paste",
         {Select(2, 2, 2, 2), Paste("5\t6")},
         {{10, 11, 5, 6, 14}, {15, 16, 17, 18, 19}, {20, 21, 5, 6, 24}, {25, 26, 27, 28, 29}}},
        // Steps: every column in front of the first visible one, no row mirror.
        {"step",
         {Select(2, 2, 2, 3), Step(true)},
         {{10, 11, 12, 13, 14}, {15, 16, 17, 18, 19}, {23, 23, 23, 24, 24}, {25, 26, 27, 28, 29}}},
    };
    for (const auto& c : cases) {
        SPage p(Table(hidden));
        ASSERT_TRUE(p.loaded);
        ASSERT_EQ(p.f.page->Table().FirstVisibleRow(), 2);
        ASSERT_EQ(p.f.page->Table().FirstVisibleColumn(), 2);
        for (const auto& edit : c.edits) edit(p);
        p.f.page->FlushWrites();
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 5; ++col)
                EXPECT_EQ(p.Mem(r, col),
                          c.expected[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)])
                    << c.name << " at " << r << "," << col;
    }
}

TEST(MapWriteOrder, StepsRoundRawValuesToTheNearestBelowZeroToo) {
    // Signed bytes shown halved; convertcooked adds 0.3 raw, so a step lands between whole values.
    const std::string conversions = R"(
function convertraw(mode, r) if r > 127 then r = r - 256 end return r / 2 end
function convertcooked(mode, v) return v * 2 + 0.3 end
)";
    struct SCase {
        int raw;  // signed raw value in memory
        bool up;
        int expected;
    } cases[] = {
        {-4, true, -3},   // -4 + 0.3 + 1 = -2.7 -> -3 (adding 0.5 and dropping the fraction gives -2)
        {-2, false, -3},  // -2 + 0.3 - 1 = -2.7 -> -3
        {-1, true, 0},    // 0.3 -> 0
        {2, true, 3},     // 3.3 -> 3
        {3, false, 2},    // 2.3 -> 2
    };
    for (const auto& c : cases) {
        CMapFixture f(
            "function setup() SetRows(1) SetColumns(1) SetMapPtr(0x1000) SetMapType(BYTE) "
            "SetMin(-128) SetMax(127) end\n" +
            conversions);
        f.UseImage();
        f.SetImageBytes(0x1000, {static_cast<std::uint8_t>(c.raw & 0xFF)});
        ASSERT_TRUE(f.Load());
        f.page->Selection().SelectCell(0, 0);
        f.commands->Step(c.up, false, false);
        f.page->FlushWrites();
        EXPECT_EQ(static_cast<std::int8_t>(f.ImageByte(0x1000)), c.expected)
            << c.raw << (c.up ? " up" : " down");
    }
}

TEST(MapCellFormat, CellTextStaysReadableOnEveryCellColour) {
    using namespace vantor::pages;
    // Every colour of the scale, the magenta of alternative values and the plain cells.
    for (int index = 0; index < 256; ++index) {
        const std::uint32_t background = MapScaleColour(index);
        EXPECT_GE(MapContrastRatio(MapTextColour(background), background), 4.5) << index;
    }
    EXPECT_GE(MapContrastRatio(MapTextColour(kMapMagenta), kMapMagenta), 4.5);
    EXPECT_EQ(MapTextColour(MakeColour(0, 255, 0)), kMapBlack);  // bright green
    EXPECT_EQ(MapTextColour(MakeColour(0, 0, 255)), kMapWhite);  // blue
    EXPECT_EQ(MapTextColour(kMapWhite), kMapBlack);
    EXPECT_EQ(MapTextColour(kMapBlack), kMapWhite);
    // White on bright green, as before, is below any readable ratio.
    EXPECT_LT(MapContrastRatio(kMapWhite, MakeColour(0, 255, 0)), 1.5);
}
