// The headless map page: reading in both byte orders, edits with limits, vetoes and mirrors, the
// write queue, single-cell retries, the tracer and the page functions scripts call.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "MapTestSupport.h"

using maptest::CMapFixture;
using maptest::kEcuBase;
namespace fakeecu = testsupport::fakeecu;

namespace {

// A 4 x 4 word table at 0x1000 with breakpoints 0, 10, 20, 30 on both axes.
const char* const kWordTable = R"(
function setup()
  SetRows(4) SetColumns(4) SetMapPtr(0x1000) SetMapType(WORD) SetNumType(NT_INTEGER)
  SetMin(0) SetMax(1000) SetLabel("rpm/load")
  for i = 0, 3 do SetRowVal(i, i * 10) SetColumnVal(i, i * 10) end
end
)";

}  // namespace

// kWordTable stores WORD cells at 0x1000 in the default MOTOROLA order. The bytes 0x12 0x34 read
// back as 0x1234 in cell (0, 0), and 0x00 0x07 read back as 7 in cell (0, 1).
TEST(MapPageModel, WordTableInMotorolaOrderReadAndWrittenBack) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1000, {0x12, 0x34, 0x00, 0x07});
    ASSERT_TRUE(f.Load());
    auto& table = f.page->Table();
    ASSERT_EQ(table.Rows(), 4);
    EXPECT_EQ(table.Raw(0, 0), 0x1234);
    EXPECT_EQ(table.Raw(0, 1), 7);
    EXPECT_EQ(table.Label(), "rpm/load");
    // Written back as it was read: most significant byte first.
    f.page->SetValue(1, 2, 0x0102);
    // SetValue counts rows and columns from one, as the retry and script tests also show. So (1,
    // 2) is cell (0, 1), whose word starts at byte (0 * 4 + 1) * 2 = 2, and 0x0102 lands at 0x1002
    // and 0x1003.
    EXPECT_EQ(f.ImageByte(0x1002), 0x01);
    EXPECT_EQ(f.ImageByte(0x1003), 0x02);
}

TEST(MapPageModel, IntelTableDeclaredBySwitchingOrderInSetup) {
    // The page switches to INTEL to declare its table and back, so other pages keep MOTOROLA.
    CMapFixture f(R"(
function setup()
  SetEndian(INTEL)
  SetRows(1) SetColumns(2) SetMapPtr(0x1000) SetMapType(WORD) SetMax(65535)
  SetEndian(MOTOROLA)
end
)");
    f.UseImage();
    f.SetImageBytes(0x1000, {0x12, 0x34});
    ASSERT_TRUE(f.Load());
    // Read least significant byte first, 0x12 0x34 gives 0x3412.
    EXPECT_EQ(f.page->Table().Raw(0, 0), 0x3412);
    f.page->Selection().SelectCell(0, 1);
    // With one cell selected, the edit reaches the image at once, low byte 0x06 first at 0x1002.
    f.page->EditCell(0, 1, 0x0506);
    EXPECT_EQ(f.ImageByte(0x1002), 0x06);
    EXPECT_EQ(f.ImageByte(0x1003), 0x05);
    f.page->Selection().SelectRange(0, 0, 0, 1);
    // With both cells selected, the edit goes through the write queue. Once flushed, cell (0, 0)
    // starts with 0x0B at 0x1000 and cell (0, 1) ends with 0x0A at 0x1003, both in INTEL order.
    f.page->EditCell(0, 0, 0x0A0B);
    f.page->FlushWrites();
    EXPECT_EQ(f.ImageByte(0x1000), 0x0B);
    EXPECT_EQ(f.ImageByte(0x1003), 0x0A);
    // The interface keeps the order that setup switched to last.
    EXPECT_EQ(f.iface.Endian(), vantor::ecu::MOTOROLA);
}

// convertraw and convertcooked scale by ten, so the typed 35 becomes raw 350. That is above
// SetMax(200), so the raw limit 200 is written instead and shown as 20.0 under NT_DEC1.
TEST(MapPageModel, EditAboveUpperLimitWritesTheLimitInBold) {
    CMapFixture f(R"(
function setup()
  SetRows(2) SetColumns(2) SetMapPtr(0x1000) SetMapType(BYTE) SetNumType(NT_DEC1) SetMin(10) SetMax(200)
end
function convertraw(mode, raw) return raw / 10 end
function convertcooked(mode, value) return value * 10 end
)");
    f.UseImage();
    ASSERT_TRUE(f.Load());
    f.page->Selection().SelectCell(1, 1);
    ASSERT_TRUE(f.page->EditCellText(1, 1, "35"));
    EXPECT_EQ(f.ImageByte(0x1003), 200);
    EXPECT_EQ(f.page->Table().CellText(1, 1), "20.0");
    // Bold marks the edited cell only; (0, 0) was never written and stays plain.
    EXPECT_TRUE(f.page->Table().Bold(1, 1));
    EXPECT_FALSE(f.page->Table().Bold(0, 0));
    // Below the lower limit.
    f.page->EditCellText(1, 1, "0.2");
    // 0.2 gives raw 2, below SetMin(10), so 10 is written.
    EXPECT_EQ(f.ImageByte(0x1003), 10);
}

// updaterc sees each edit before it is written: a return of 0 refuses it, and a return of 1 lets
// it through.
TEST(MapPageModel, UpdatercZeroRefusesTheEdit) {
    CMapFixture f(R"(
function setup() SetRows(2) SetColumns(2) SetMapPtr(0x1000) SetMapType(BYTE) SetMax(255) end
calls = {}
function updaterc(r, c, raw) calls[#calls + 1] = r .. "," .. c .. "=" .. raw
  if raw == 99 then return 0 end return 1 end
)");
    f.UseImage();
    f.SetImageBytes(0x1000, {1, 2, 3, 4});
    ASSERT_TRUE(f.Load());
    f.page->Selection().SelectCell(1, 1);
    // The veto leaves everything as loaded: the image byte stays 4, the text stays "4", the cell
    // is not bold and nothing is queued.
    EXPECT_FALSE(f.page->EditCell(1, 1, 99));
    EXPECT_EQ(f.ImageByte(0x1003), 4);
    EXPECT_EQ(f.page->Table().CellText(1, 1), "4");
    EXPECT_FALSE(f.page->Table().Bold(1, 1));
    EXPECT_TRUE(f.page->WriteQueue().Empty());
    EXPECT_TRUE(f.page->EditCell(1, 1, 98));
    EXPECT_EQ(f.ImageByte(0x1003), 98);
    lua_State* L = f.page->State();
    luaL_dostring(L, "return calls[1] .. ';' .. calls[2]");
    // updaterc was called for both edits, in order, with the row and column EditCell got and the
    // raw value.
    EXPECT_STREQ(lua_tostring(L, -1), "1,1=99;1,1=98");
    lua_pop(L, 1);
}

// Lua 5.1 turns a numeric text into a number wherever a number is expected; a conversion or an
// offset that builds its answer with string.format or tostring gives a number like any other.
TEST(MapPageModel, ScriptAnswersMayBeNumericTexts) {
    CMapFixture f(R"(
function setup() SetRows(1) SetColumns(2) SetMapPtr(0x1000) SetMapType(BYTE) SetNumType(NT_DEC1) SetMax(255) end
function convertraw(mode, raw) return string.format("%.1f", raw / 10) end
function convertcooked(mode, value) return tostring(value * 10) end
function GetBkpt1Offset() return "0x0800" end
)");
    f.UseImage();
    f.SetImageBytes(0x1000, {125, 7});
    ASSERT_TRUE(f.Load());
    // string.format gives the text "12.5" for raw 125, and that text becomes the cell's value.
    EXPECT_EQ(f.page->Table().CellText(0, 0), "12.5");
    EXPECT_EQ(f.page->Table().CellText(0, 1), "0.7");
    f.page->Selection().SelectCell(0, 1);
    ASSERT_TRUE(f.page->EditCellText(0, 1, "2.5"));
    // tostring(2.5 * 10) is the text "25", taken as the raw value 25.
    EXPECT_EQ(f.ImageByte(0x1001), 25);
    EXPECT_EQ(f.page->Table().CellText(0, 1), "2.5");
    // The text "0x0800" from GetBkpt1Offset is read as the hexadecimal number 0x800.
    EXPECT_EQ(f.page->BreakpointOffset(), 0x800);
    // None of the text answers set an error.
    EXPECT_EQ(f.page->LastError(), "");
}

namespace {
// Counts the calls a page makes to pause and resume the other open pages; the drop-down test
// expects both counts to stay at zero.
class CCountingSite final : public vantor::pages::IPageSite {
  public:
    void PauseOpenPages() override { ++pauses; }
    void ResumeOpenPages() override { ++resumes; }
    void ShowHelpText(const std::string&) override {}
    void ShowCurrentPageHelp() override {}
    int pauses = 0;
    int resumes = 0;
};
}  // namespace

// A drop-down list on a map page stops the page's own timer around ProcessDrop and leaves the other
// open page alone (no pause, no refresh of both pages as on a variables page).
TEST(MapPageModel, DropDownCallbackStopsOnlyThePagesOwnTimer) {
    CMapFixture f(R"(
function setup()
  SetRows(1) SetColumns(1) SetMapPtr(0)
  local d = NewDropDown("Mode") AddDropDown(d, "a", 1) AddDropDown(d, "b", 7)
end
function ProcessDrop(index, data) dropped = index .. ":" .. data end
)");
    CCountingSite site;
    f.page->SetSite(&site);
    f.UseImage();
    ASSERT_TRUE(f.Load());
    // The counts are taken after Load, so only the stops and starts caused by the drop-down choice
    // are compared.
    const int stops = f.timerStops;
    const int starts = f.timerStarts;
    // Item 1 of the drop-down is the entry "b" with data 7.
    f.page->SelectDropDownItem(0, 1);
    EXPECT_EQ(site.pauses, 0);
    EXPECT_EQ(site.resumes, 0);
    EXPECT_EQ(f.timerStops, stops + 1);
    EXPECT_EQ(f.timerStarts, starts + 1);
    lua_State* L = f.page->State();
    lua_getglobal(L, "dropped");
    // ProcessDrop received 0 and the chosen entry's data 7.
    EXPECT_STREQ(lua_tostring(L, -1), "0:7");
    lua_pop(L, 1);
}

// The 3 x 3 BYTE table is row-major from 0x1000, so cell (r, c) sits at offset r * 3 + c.
TEST(MapPageModel, HiddenLeadingRowAndColumnMirrorTheFirstVisible) {
    CMapFixture f(R"(
function setup() SetRows(3) SetColumns(3) SetMapPtr(0x1000) SetMapType(BYTE) SetMax(255)
  HideRow(1) HideColumn(1) end
)");
    f.UseImage();
    ASSERT_TRUE(f.Load());
    auto& table = f.page->Table();
    // With the leading row and column hidden, row 1 and column 1 are the first shown.
    EXPECT_EQ(table.FirstVisibleRow(), 1);
    EXPECT_EQ(table.FirstVisibleColumn(), 1);
    // An edit in the first visible row also writes memory row 0 (through the queue).
    f.page->Selection().SelectCell(1, 2);
    f.page->EditCell(1, 2, 40);
    EXPECT_EQ(f.ImageByte(0x1000 + 1 * 3 + 2), 40);  // the cell itself, at once
    EXPECT_EQ(f.ImageByte(0x1000 + 0 * 3 + 2), 0);   // row 0 waits for the write timer
    f.page->FlushWrites();
    EXPECT_EQ(f.ImageByte(0x1000 + 0 * 3 + 2), 40);
    // Only column 2 of row 0 was copied; its neighbour (0, 1) at offset 1 stays 0.
    EXPECT_EQ(f.ImageByte(0x1000 + 0 * 3 + 1), 0);
    // The first visible cell of both: column 0 and row 0 follow too.
    f.page->Selection().SelectCell(1, 1);
    f.page->EditCell(1, 1, 77);
    f.page->FlushWrites();
    // Cell (1, 1) lies in both the first visible row and the first visible column. Its value
    // therefore also goes to (0, 1) at offset 1, (1, 0) at offset 3 and the corner (0, 0) at
    // offset 0.
    for (std::uint32_t offset : {0u, 1u, 3u, 4u}) EXPECT_EQ(f.ImageByte(0x1000 + offset), 77) << offset;
    // Offset 5 keeps the 40 from the earlier edit, and (2, 0) at offset 6, outside both mirrors of
    // this edit, stays 0.
    EXPECT_EQ(f.ImageByte(0x1000 + 5), 40);
    EXPECT_EQ(f.ImageByte(0x1000 + 6), 0);
}

// Rows 1 to 2, columns 1 to 3 of the 4-column WORD table form two runs of three cells, each one
// block of 3 * 2 = 6 bytes.
TEST(MapPageModel, SelectionEditQueuesOneBlockPerRowRunAndCoalesces) {
    CMapFixture f(kWordTable);
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    fakeecu::State().blockWrites.clear();
    f.page->Selection().SelectRange(1, 1, 2, 3);
    f.page->EditCell(1, 1, 500);
    f.page->EditCell(1, 1, 600);  // same runs again: replaced, not added
    // The second edit covers the same two runs, so the queue still holds two entries.
    EXPECT_EQ(f.page->WriteQueue().Size(), 2u);
    // The count of 4 equals two edits times two queued runs.
    EXPECT_EQ(f.writeTimerStarts, 4);
    // Nothing reaches the ECU until the queue is flushed.
    EXPECT_TRUE(fakeecu::State().blockWrites.empty());
    f.page->FlushWrites();
    const auto& blocks = fakeecu::State().blockWrites;
    ASSERT_EQ(blocks.size(), 2u);
    // The first block starts at cell (1, 1), word index 1 * 4 + 1 = 5, byte offset 10, and is 6
    // bytes long.
    EXPECT_EQ(blocks[0], (std::pair<std::uint32_t, std::uint32_t>(kEcuBase + 0x1000 + (1 * 4 + 1) * 2, 6)));
    EXPECT_EQ(blocks[1].first, kEcuBase + 0x1000 + (2 * 4 + 1) * 2);
    // Cell (2, 3) is word 11, byte offset 22: the low byte of 600 (0x58) is at offset 23 and the
    // high byte 2 at offset 22, in MOTOROLA order.
    EXPECT_EQ(fakeecu::Byte(kEcuBase + 0x1000 + (2 * 4 + 3) * 2 + 1), 600 & 0xFF);
    EXPECT_EQ(fakeecu::Byte(kEcuBase + 0x1000 + (2 * 4 + 3) * 2), 600 >> 8);
    EXPECT_TRUE(f.page->WriteQueue().Empty());
    // The table was read back after the flush.
    EXPECT_EQ(f.page->Table().Raw(2, 3), 600);
}

TEST(MapPageModel, SingleCellWriteRetriesWhileTheLinkReportsErrors) {
    CMapFixture f(kWordTable);
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    auto& ecu = fakeecu::State();
    ecu.singleWrites = 0;
    ecu.writeFailuresLeft = 2;
    // SetValue counts from one, so (3, 3) is cell (2, 2), word 2 * 4 + 2 = 10. Two reported
    // failures followed by a success make three single writes.
    f.page->SetValue(3, 3, 321);
    EXPECT_EQ(ecu.singleWrites, 3);
    EXPECT_EQ(fakeecu::Byte(kEcuBase + 0x1000 + (2 * 4 + 2) * 2 + 1), 321 & 0xFF);
    ecu.singleWrites = 0;
    // Ten failures outlast the three attempts.
    ecu.writeFailuresLeft = 10;
    f.page->SetValue(3, 3, 5);
    EXPECT_EQ(ecu.singleWrites, 3);  // gives up after three attempts
}

// DWORD cells are fetched one element at a time rather than in a block, high byte first: 01 00 00
// 02 reads as 0x01000002.
TEST(MapPageModel, DoubleWordTableReadElementByElement) {
    CMapFixture f(R"(
function setup() SetRows(1) SetColumns(2) SetMapPtr(0x2000) SetMapType(DWORD) end
)");
    f.UseFakeEcu();
    // All eight bytes set: the test must not lean on what the memory held before.
    fakeecu::Put(kEcuBase + 0x2000, std::string("\x01\x00\x00\x02\x00\x00\x00\x09", 8));
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(f.page->Table().Raw(0, 0), 0x01000002);
    EXPECT_EQ(f.page->Table().Raw(0, 1), 9);
    EXPECT_EQ(fakeecu::State().blockReads, 0);
}

TEST(MapPageModel, DoubleWordReadRetriedWhileVerificationFails) {
    CMapFixture f(R"(
function setup() SetRows(1) SetColumns(2) SetMapPtr(0x2000) SetMapType(DWORD) end
)");
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    // With verification on, the second read of an attempt catches a failed first one, and the link
    // stays up for the next attempt.
    f.iface.SetVerify(true);
    auto& ecu = fakeecu::State();
    fakeecu::Memory().PokeDWord(kEcuBase + 0x2000, 0x0A0B0C0D);
    fakeecu::Memory().PokeDWord(kEcuBase + 0x2004, 11);
    ecu.reads = 0;
    ecu.dwordReadFailuresLeft = 1;
    // Each attempt reads twice. The first element needs two attempts (4 reads) and the second
    // element one attempt (2 reads).
    f.page->ReadTable();
    EXPECT_EQ(f.page->Table().Raw(0, 0), 0x0A0B0C0D);
    EXPECT_EQ(f.page->Table().Raw(0, 1), 11);
    EXPECT_EQ(ecu.reads, 2 * 2 + 2);  // the second attempt of the first element succeeds
    // Reads that never agree: three attempts per element, then it keeps what it showed.
    fakeecu::Memory().PokeDWord(kEcuBase + 0x2000, 21);
    fakeecu::Memory().PokeDWord(kEcuBase + 0x2004, 22);
    ecu.reads = 0;
    ecu.alternate = true;
    f.page->ReadTable();
    // The values from before the failed reads are kept, not 21 and 22.
    EXPECT_EQ(f.page->Table().Raw(0, 0), 0x0A0B0C0D);
    EXPECT_EQ(f.page->Table().Raw(0, 1), 11);
    // Two elements, three attempts each, two reads per attempt: 12 reads.
    EXPECT_EQ(ecu.reads, 2 * 3 * 2);
    // Failed verification does not take the host offline.
    EXPECT_TRUE(f.host.online);
}

// A 4 x 4 WORD table is 16 * 2 = 32 bytes, read in a single block, and the progress bar's top and
// final value are that byte count.
TEST(MapPageModel, ByteAndWordTablesAreReadInOneBlock) {
    CMapFixture f(kWordTable);
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(fakeecu::State().blockReads, 1);
    EXPECT_EQ(f.host.progressHigh, 32);
    EXPECT_EQ(f.host.progressValue, 32);
}

// With a map pointer of 0 the table has no memory behind it. An edit over all four cells changes
// the grid, queues nothing and leaves the image bytes and its modified flag untouched.
TEST(MapPageModel, MapPointerZeroChangesTheGridOnly) {
    CMapFixture f(R"(
function setup() SetRows(2) SetColumns(2) SetMapPtr(0) SetMapType(BYTE) SetMax(255) end
)");
    f.UseImage();
    ASSERT_TRUE(f.Load());
    f.page->Selection().SelectRange(0, 0, 1, 1);
    f.page->EditCell(0, 0, 50);
    EXPECT_TRUE(f.page->WriteQueue().Empty());
    EXPECT_EQ(f.page->Table().Raw(1, 1), 50);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.ImageByte(i), 0);
    EXPECT_FALSE(f.iface.IsImageModified());
}

// The tracer takes the breakpoint nearest the plotted value, and a value exactly half-way goes to
// the lower one. So x = 15 between 10 and 20 gives column 1, and y = 25.5, past 25, gives row 3.
TEST(MapPageModel, TracerFollowsPlotBreakpointWithTheHalfWayRule) {
    CMapFixture f(std::string(kWordTable) + R"(
x, y = 0, 0
function process() PlotBreakpoint(x, y, 0.5) end
)");
    f.UseFakeEcu();
    ASSERT_TRUE(f.Load());
    f.page->SetLockTraceCell(true);
    lua_State* L = f.page->State();
    luaL_dostring(L, "x, y = 15, 25.5");
    f.page->TimerTick();  // process plots
    f.page->TimerTick();  // the tracer moves
    EXPECT_EQ(f.page->TraceColumn(), 1);
    EXPECT_EQ(f.page->TraceRow(), 3);
    EXPECT_TRUE(f.page->Selection().Contains(3, 1));
    // The third PlotBreakpoint argument, 0.5, is the alternate value shown at the traced cell.
    EXPECT_EQ(f.page->Table().AltValue(3, 1), 0.5);
    EXPECT_TRUE(f.page->Table().AltShown());
    // Offline the tracer and process stand still.
    f.host.online = false;
    luaL_dostring(L, "x, y = 0, 0");
    f.page->TimerTick();
    f.page->TimerTick();
    // Column 1 stays even though x is now 0.
    EXPECT_EQ(f.page->TraceColumn(), 1);
}

// GetValue and SetValue count from one. The cell at (2, 3) reads 250 * 2 = 500 through convertraw,
// while (0, 2) and (3, 0) answer with the breakpoints 10 and 20. (9, 9), outside the table, gives
// 0, and GetMapPtr gives 0x1000 = 4096.
TEST(MapPageModel, ScriptFunctionsReadTheGrid) {
    CMapFixture f(std::string(kWordTable) + R"(
function probe()
  SetValue(2, 3, 250)
  return GetValue(2, 3) .. " " .. GetValue(0, 2) .. " " .. GetValue(3, 0) .. " " .. GetValue(9, 9)
    .. " " .. GetMin() .. " " .. GetMax() .. " " .. GetMapPtr() .. " " .. ForceUpdateMap()
end
function convertraw(mode, raw) return raw * 2 end
)");
    f.UseImage();
    ASSERT_TRUE(f.Load());
    lua_State* L = f.page->State();
    ASSERT_EQ(luaL_dostring(L, "return probe()"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "500 10 20 0 0 0 4096 1");
    lua_pop(L, 1);
    // The raw 250 went to cell (1, 2), word 6, whose low byte is at offset 13.
    EXPECT_EQ(f.ImageByte(0x1000 + (1 * 4 + 2) * 2 + 1), 250);
}

// GetBlock fills the array with words from the address in the table's byte order: 0x1234 is 4660
// and 0xABCD is 43981. A plain Lua table in place of an array raises an error naming `array'.
TEST(MapPageModel, GetBlockFillsAnArrayAndRefusesOtherValues) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1000, {0x12, 0x34, 0xAB, 0xCD});
    ASSERT_TRUE(f.Load());
    lua_State* L = f.page->State();
    ASSERT_EQ(
        luaL_dostring(
            L, "local a = array.new(2) GetBlock(0x1000, a) return array.get(a, 1) .. ',' .. array.get(a, 2)"),
        0);
    EXPECT_STREQ(lua_tostring(L, -1), "4660,43981");
    lua_pop(L, 1);
    ASSERT_NE(luaL_dostring(L, "GetBlock(0x1000, {})"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("`array' expected"), std::string::npos);
    lua_pop(L, 1);
}

// setup_row serves the row-breakpoint mode, and the column mode falls back to setup since there is
// no setup_col. convertraw gets the mode number, so raw 0 shows as 100 in row mode (mode 1) and as
// 200 in column mode (mode 2).
TEST(MapPageModel, SetupByModeAndFallback) {
    CMapFixture f(R"(
function setup() SetRows(2) SetColumns(2) SetMapPtr(0x1000) SetLabel("table") end
function setup_row() SetRows(2) SetColumns(1) SetMapPtr(0x1100) SetLabel("rows " .. 0) end
function convertraw(mode, raw) return raw + mode * 100 end
)");
    f.UseImage();
    ASSERT_TRUE(f.Load());
    f.page->SetMode(vantor::pages::kMapModeRowBreakpoints);
    EXPECT_EQ(f.page->Table().Label(), "rows 0");
    EXPECT_EQ(f.page->Table().Display(0, 0), 100);
    f.page->SetMode(vantor::pages::kMapModeColumnBreakpoints);  // no setup_col: setup
    EXPECT_EQ(f.page->Table().Label(), "table");
    EXPECT_EQ(f.page->Table().Display(0, 0), 200);
}

// The setup line has a syntax error, so Load fails and the page has no cells. The page still takes
// a timer tick and refuses an edit.
TEST(MapPageModel, BrokenScriptLeavesAnEmptyPage) {
    CMapFixture f("function setup( SetRows(2) end");
    f.UseImage();
    EXPECT_FALSE(f.Load());
    EXPECT_EQ(f.page->Table().CellCount(), 0);
    f.page->TimerTick();
    EXPECT_FALSE(f.page->EditCell(0, 0, 1));
}

// With a catalog of zero page scripts, Load fails and no Lua state exists.
TEST(MapPageModel, NoPageScriptsLoadsNothing) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.page->SetCatalogPageCount(0);
    EXPECT_FALSE(f.Load());
    EXPECT_FALSE(f.page->HasState());
}

// Colour indices scale each value over the table's range, here 0 to 20. So 10 gives 10 / 20 * 255
// = 127.5, kept as 127; 20 gives 255, and 0 gives 0.
TEST(MapPageModel, ColoursFollowTheTableRange) {
    CMapFixture f(kWordTable);
    f.UseImage();
    f.SetImageBytes(0x1000, {0, 10, 0, 20});
    ASSERT_TRUE(f.Load());
    f.page->TimerTick();
    EXPECT_EQ(f.page->Table().ColourIndexAt(0, 0), 127);
    EXPECT_EQ(f.page->Table().ColourIndexAt(0, 1), 255);
    EXPECT_EQ(f.page->Table().ColourIndexAt(3, 3), 0);
    EXPECT_TRUE(f.page->SmoothEnabled());
}

TEST(MapPageModel, ClosingDropsPendingWrites) {
    CMapFixture f(kWordTable);
    f.UseImage();
    ASSERT_TRUE(f.Load());
    f.page->Selection().SelectRange(0, 0, 0, 3);
    // The four-cell run is queued here and then dropped by Close.
    f.page->EditCell(0, 0, 9);
    EXPECT_FALSE(f.page->WriteQueue().Empty());
    f.page->Close();
    EXPECT_TRUE(f.page->WriteQueue().Empty());
}
