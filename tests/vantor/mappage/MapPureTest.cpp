// The map page's small pure parts: cell text, colours, element byte order, the undo ring, the write
// queue, the tracer's cell search and the page layout.
#include <gtest/gtest.h>

#include <limits>

#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapElements.h"
#include "vantor/pages/map/MapLayout.h"
#include "vantor/pages/map/MapSelection.h"
#include "vantor/pages/map/MapSidePanelLayout.h"
#include "vantor/pages/map/MapTracer.h"
#include "vantor/pages/map/MapUndoRing.h"
#include "vantor/pages/map/MapWriteQueue.h"

using namespace vantor::pages;

TEST(MapCellFormat, FormatsByNumberType) {
    struct SCase {
        double value;
        int type;
        const char* text;
    } cases[] = {
        {12.5, 1, "13"},     {13.999999, 1, "14"}, {-0.2, 1, "0"},
        {12.5, 5, "12.5"},   {12.5, 6, "12.50"},   {12.5, 7, "12.500"},
        {12.5, 0, "12.5"},   {10.0, 0, "10"},      {0.1 + 0.2, 0, "0.3"},
        {-3.25, 2, "-3.25"}, {14.7, 3, "14.7"},    {std::numeric_limits<double>::infinity(), 1, "0"},
    };
    // The value and type go into the failure message so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(FormatMapCell(c.value, c.type), c.text) << c.value << " type " << c.type;
}

// The scale's ends and middle are pinned: index 0 is pure blue, 128 pure green and 255 pure red.
TEST(MapCellFormat, ScaleRunsBlueGreenRed) {
    EXPECT_EQ(MapScaleColour(0), MakeColour(0, 0, 255));
    EXPECT_EQ(MapScaleColour(128), MakeColour(0, 255, 0));
    EXPECT_EQ(MapScaleColour(255), MakeColour(255, 0, 0));
    // Monotonic hand-over: red rises while green falls above the middle.
    EXPECT_LT(ColourRed(MapScaleColour(180)), ColourRed(MapScaleColour(220)));
    EXPECT_GT(ColourGreen(MapScaleColour(180)), ColourGreen(MapScaleColour(220)));
}

// MapColourIndex places a value linearly between the table's minimum and maximum on 0..255.
TEST(MapCellFormat, ColourIndexSpansTheTableRange) {
    EXPECT_EQ(MapColourIndex(10, 10, 110), 0);
    EXPECT_EQ(MapColourIndex(110, 10, 110), 255);
    // (60 - 10) / (110 - 10) x 255 = 127.5, and 127 is expected, so the fraction is dropped rather
    // than rounded.
    EXPECT_EQ(MapColourIndex(60, 10, 110), 127);
    // A flat table: the span counts as 1.
    EXPECT_EQ(MapColourIndex(5, 5, 5), 0);
    // Negative values sit low on the scale, not mirrored to the top.
    EXPECT_EQ(MapColourIndex(-10, -10, 10), 0);
    // With -10..10 the span is 20, so 10 lands at (10 + 10) / 20 x 255 = 255.
    EXPECT_EQ(MapColourIndex(10, -10, 10), 255);
}

// Magnitudes as small as 0.05 stay white. Negatives tint red and positives green, by taking the
// strength off the other two channels.
TEST(MapCellFormat, AltColourBySignWithStrength) {
    EXPECT_EQ(MapAltColour(0.05), kMapWhite);
    EXPECT_EQ(MapAltColour(-0.05), kMapWhite);
    // 0.2 x 255 = 51 is below the floor of 150, so green and blue are 255 - 150 = 105.
    EXPECT_EQ(MapAltColour(-0.2), MakeColour(255, 105, 105));  // strength held at 150
    // 5.0 x 255 passes 255 and is held there, so red and blue reach 0.
    EXPECT_EQ(MapAltColour(5.0), MakeColour(0, 255, 0));       // strength 255
    EXPECT_EQ(MapAltColour(0.8), MakeColour(51, 255, 51));     // 0.8 x 255 = 204
}

// The third argument picks the order: 1 puts the most significant byte first, 0 the least
// significant.
TEST(MapElements, ByteOrders) {
    std::uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(DecodeElement(bytes, 2, 1), 0x1234u);
    EXPECT_EQ(DecodeElement(bytes, 2, 0), 0x3412u);
    EXPECT_EQ(DecodeElement(bytes, 4, 1), 0x12345678u);
    EXPECT_EQ(DecodeElement(bytes, 4, 0), 0x78563412u);
    std::uint8_t out[4] = {};
    // Encoding the order-0 decode result in order 0 must give back the original four bytes.
    EncodeElement(out, 4, 0, 0x78563412u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(bytes, bytes + 4));
    EncodeElement(out, 2, 1, 0xABCD);
    EXPECT_EQ(out[0], 0xAB);
    EXPECT_EQ(out[1], 0xCD);
}

TEST(MapElements, RawToStoredKeepsIntegerPartAndSnapsNoise) {
    EXPECT_EQ(RawToStored(12.7), 12u);
    EXPECT_EQ(RawToStored(146.99999999), 147u);  // 14.7 x 10 in floating point
    EXPECT_EQ(RawToStored(-1.0), 0xFFFFFFFFu);
    EXPECT_EQ(RawToStored(1e20), 0xFFFFFFFFu);
}

// Push records the state before an edit. Undo takes the present state, keeps it for Redo and hands
// back the snapshot before it.
TEST(MapUndoRing, UndoRedoWalk) {
    CMapUndoRing ring;
    EXPECT_FALSE(ring.CanUndo());
    ring.Push({1});  // before edit 1
    ASSERT_TRUE(ring.CanUndo());
    EXPECT_FALSE(ring.CanRedo());
    std::vector<std::uint8_t> restore;
    // The present {2} goes in and the pushed {1} comes out. Nothing older remains, so CanUndo
    // turns false.
    ASSERT_TRUE(ring.Undo({2}, restore));
    EXPECT_EQ(restore, std::vector<std::uint8_t>{1});
    EXPECT_FALSE(ring.CanUndo());
    ASSERT_TRUE(ring.CanRedo());
    ASSERT_TRUE(ring.Redo(restore));
    EXPECT_EQ(restore, std::vector<std::uint8_t>{2});
    EXPECT_FALSE(ring.CanRedo());
    // A second undo does not overwrite the saved present.
    ASSERT_TRUE(ring.Undo({9}, restore));
    EXPECT_EQ(restore, std::vector<std::uint8_t>{1});
    ASSERT_TRUE(ring.Redo(restore));
    EXPECT_EQ(restore, std::vector<std::uint8_t>{2});
}

// Pushing after an undo makes the {2} that was saved for Redo unreachable.
TEST(MapUndoRing, NewChangeEndsRedo) {
    CMapUndoRing ring;
    ring.Push({1});
    std::vector<std::uint8_t> restore;
    ring.Undo({2}, restore);
    ring.Push({3});
    EXPECT_FALSE(ring.CanRedo());
}

// 250 pushes overrun the ring's kSlots entries. Each undo must return the snapshot just older than
// the one before it. The walk must stop before it hands back any snapshot that the wrap overwrote.
TEST(MapUndoRing, WrapsAfterHundredSnapshotsWithoutReturningStaleOnes) {
    CMapUndoRing ring;
    for (int i = 1; i <= 250; ++i) ring.Push({static_cast<std::uint8_t>(i)});
    int undos = 0;
    std::vector<std::uint8_t> restore;
    // Starting at 251 makes the first undo expect 250, the newest push.
    int last = 251;
    while (ring.Undo({0}, restore)) {
        ++undos;
        EXPECT_EQ(restore[0], static_cast<std::uint8_t>(last - 1)) << undos;
        last = restore[0];
        ASSERT_LE(undos, CMapUndoRing::kSlots);
    }
    // At least 97 steps back but fewer than kSlots, so at least one slot is lost to the wrap.
    EXPECT_GE(undos, 97);
    EXPECT_LT(undos, CMapUndoRing::kSlots);
}

// A second enqueue at an address already queued replaces that block's bytes in its first place,
// ahead of the later address.
TEST(MapWriteQueue, CoalescesByAddressInOrder) {
    CMapWriteQueue queue;
    queue.Enqueue(0x1000, {1, 2});
    queue.Enqueue(0x1010, {3});
    queue.Enqueue(0x1000, {7, 8, 9});
    ASSERT_EQ(queue.Size(), 2u);
    // TakeAll returns the blocks in order and leaves the queue empty.
    auto blocks = queue.TakeAll();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(blocks[0].address, 0x1000u);
    EXPECT_EQ(blocks[0].bytes, (std::vector<std::uint8_t>{7, 8, 9}));
    EXPECT_EQ(blocks[1].address, 0x1010u);
}

// FindTraceIndex returns the breakpoint nearest x. An exact midpoint such as 5 or 15 stays on the
// lower index. Values outside the range clamp to the end indices, and an empty breakpoint list
// gives -1.
TEST(MapTracer, HalfWayRule) {
    const std::vector<double> bp{0, 10, 20, 30};
    // An empty hidden list leaves every breakpoint visible.
    const std::vector<bool> none;
    struct SCase {
        double x;
        int index;
    } cases[] = {{-5, 0}, {0, 0},     {4.9, 0}, {5, 0},  {5.001, 1}, {10, 1},
                 {15, 1}, {15.01, 2}, {29, 3},  {30, 3}, {99, 3}};
    for (const auto& c : cases) EXPECT_EQ(FindTraceIndex(bp, none, c.x), c.index) << c.x;
    EXPECT_EQ(FindTraceIndex({}, none, 3), -1);
}

TEST(MapTracer, HiddenCellMovesToNextVisible) {
    const std::vector<double> bp{0, 10, 20, 30};
    // A hidden index 0 moves the result on to 1. A hidden last index moves it back to 2.
    EXPECT_EQ(FindTraceIndex(bp, {true, false, false, false}, 0), 1);
    EXPECT_EQ(FindTraceIndex(bp, {false, false, false, true}, 30), 2);
}

// With x index 1, the x window runs between the neighbouring breakpoints 0 and 20, with the line
// at 10. y index 2 is the last of three values, so its window runs from 200 to its own 300.
TEST(MapTracer, ChartViewIsTheNeighbourhood) {
    const auto view = ComputeChartView({0, 10, 20, 30}, {100, 200, 300}, 1, 2, 12, 280);
    EXPECT_EQ(view.xMin, 0);
    EXPECT_EQ(view.xMax, 20);
    EXPECT_EQ(view.lineX, 10);
    EXPECT_EQ(view.yMin, 200);
    EXPECT_EQ(view.yMax, 300);
    EXPECT_EQ(view.lineY, 300);
    EXPECT_EQ(view.pointX, 12);
}

// The arguments are the client size 1000 x 700, the stored grid edges 600 and 400, and the form
// edges 300 and 200.
TEST(MapLayout, StoredEdgesAndLimits) {
    // Stored values inside the client.
    auto layout = ComputeMapLayout(1000, 700, 600, 400, 300, 200);
    EXPECT_EQ(layout.grid.right, 600);
    // 400 - 7 = 393 leaves a 7-pixel gap above the chart, which starts at the stored 400.
    EXPECT_EQ(layout.grid.bottom, 393);
    EXPECT_EQ(layout.chart.top, 400);
    EXPECT_EQ(layout.chart.bottom, 686);
    // 600 + 7 = 607 leaves the same 7-pixel gap to the right of the grid.
    EXPECT_EQ(layout.graph.left, 607);
    EXPECT_EQ(layout.graph.bottom, 393);
    // Zero: the form's own edges; too large: the client's limits.
    layout = ComputeMapLayout(1000, 700, 0, 0, 300, 200);
    EXPECT_EQ(layout.grid.right, 300);
    EXPECT_EQ(layout.grid.bottom, 200);
    layout = ComputeMapLayout(1000, 700, 990, 800, 300, 200);
    // 990 is held to 800, and the stored bottom of 800 is held to the limit of 686.
    EXPECT_EQ(layout.grid.right, 800);
    EXPECT_EQ(layout.grid.bottom, 686);
    // 686 + 7 = 693.
    EXPECT_EQ(StoredChartRectTop(layout.grid), 693);
}

// Rows 1 and 2 by columns 1 and 2, plus the single cell (2, 4), make five cells. Row 2's run
// reaches from column 1 to column 4, across the unselected column 3.
TEST(MapSelection, RowRunsAndBounds) {
    CMapSelection selection;
    selection.Resize(4, 5);
    selection.AddRange(1, 1, 2, 2);
    selection.AddRange(2, 4, 2, 4);
    int first = 0, last = 0;
    ASSERT_TRUE(selection.RowRun(2, first, last));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 4);
    EXPECT_FALSE(selection.RowRun(0, first, last));
    const auto bounds = selection.Bounds();
    EXPECT_EQ(bounds.firstRow, 1);
    EXPECT_EQ(bounds.lastColumn, 4);
    EXPECT_EQ(selection.Count(), 5);
}

TEST(MapSidePanelLayout, StacksControlsAndHidesThoseNearTheBottom) {
    CMapSidePanelLayout layout;
    layout.SetPanelSize(200, 100);
    layout.Reset();
    SControlRequest field;
    field.kind = EControlKind::ValueField;
    field.hasLabel = true;
    const auto first = layout.Place(field);
    // Label and control both take the panel width less 21.
    EXPECT_EQ(first.control.width, 200 - 21);
    EXPECT_EQ(first.label.width, 200 - 21);
    EXPECT_GT(first.control.y, first.label.y);
    EXPECT_TRUE(first.visible);
    const auto second = layout.Place(field);
    // The second label starts below the first control.
    EXPECT_GT(second.label.y, first.control.Bottom());
    // 20 + 2 x (18 + 24 + 4) = 112: the second control reaches past 100 - 8.
    EXPECT_FALSE(second.visible);
}
