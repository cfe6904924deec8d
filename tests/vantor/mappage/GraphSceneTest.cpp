// The 3D graph's scene in numbers: the rainbow, the element list and its refusals, ranges and their
// fit, the surface built from a small table, live heights, the selection and tracer marks, outlines,
// quads out of range and picking.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vantor/pages/map/GraphScene.h"
#include "vantor/pages/map/MapCellFormat.h"
#include "vantor/pages/map/MapSelection.h"
#include "vantor/pages/map/MapTable.h"

using vantor::pages::CGraphScene;
using vantor::pages::CMapSelection;
using vantor::pages::CMapTable;
using vantor::pages::EGraphProperty;
using vantor::pages::MakeColour;
using vantor::pages::SGraphGridView;

namespace {

// A rows x columns table with display values from a function of (row, column).
CMapTable Table(int rows, int columns, double (*value)(int, int)) {
    CMapTable table;
    table.SetRows(rows);
    table.SetColumns(columns);
    for (int r = 0; r < rows; ++r) {
        table.SetRowVal(r, 100.0 * (r + 1));
        for (int c = 0; c < columns; ++c) table.SetDisplay(r, c, value(r, c));
    }
    for (int c = 0; c < columns; ++c) table.SetColumnVal(c, 1000.0 * (c + 1));
    return table;
}

double Ramp(int r, int c) { return 10.2 + r * 3 + c * 1.5; }  // 10.2 .. 19.2 for 3 x 3 plus 0.5 later

}  // namespace

TEST(GraphScene, RainbowRunsFromMagentaThroughBlueCyanGreenYellowToRed) {
    struct SCase {
        int index;
        std::uint32_t colour;
    };
    const SCase cases[] = {
        {0, MakeColour(255, 0, 255)},   {1, MakeColour(255, 0, 255)},   {2, MakeColour(250, 0, 255)},
        {13, MakeColour(191, 0, 255)},  {14, MakeColour(185, 0, 255)},  {51, MakeColour(0, 0, 255)},
        {101, MakeColour(0, 251, 255)}, {102, MakeColour(0, 255, 255)}, {153, MakeColour(0, 255, 0)},
        {204, MakeColour(255, 255, 0)}, {241, MakeColour(255, 70, 0)},  {242, MakeColour(255, 64, 0)},
        {253, MakeColour(255, 5, 0)},   {254, MakeColour(255, 0, 0)},   {255, MakeColour(255, 0, 0)},
        {-7, MakeColour(255, 0, 255)},  {900, MakeColour(255, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(CGraphScene::Rainbow(c.index), c.colour) << c.index;
}

TEST(GraphScene, ElementOperationsOutsideTheListDoNothingAndReportTheirText) {
    CGraphScene scene;
    std::vector<std::string> errors;
    scene.errorHook = [&](const std::string& text) { errors.push_back(text); };
    EXPECT_FALSE(scene.AddPoint(1, 2, 3, 0, 1, 1, 0));
    EXPECT_EQ(errors.back(), "Empty List!");
    EXPECT_FALSE(scene.SetProperty(0, EGraphProperty::Lighting, 1));
    EXPECT_EQ(errors.back(), "put_Lighting: Empty list or out of range");
    EXPECT_FALSE(scene.Property(0, EGraphProperty::Lighting));
    EXPECT_EQ(errors.back(), "get_Lighting error!");
    EXPECT_FALSE(scene.SetLightPosition(0, 1, 2, 3));
    EXPECT_EQ(errors.back(), "Empty list!");
    EXPECT_FALSE(scene.SetTrackMode(4));
    EXPECT_EQ(errors.back(), "Track State must have between 0 and 3");

    ASSERT_EQ(scene.AddElement(), 0);
    ASSERT_EQ(scene.AddElement(), 1);
    // New elements' values, then a property set and read back; the index is a signed 16-bit number.
    EXPECT_EQ(*scene.Property(1, EGraphProperty::Type), 2);
    EXPECT_EQ(*scene.Property(1, EGraphProperty::LineColour), 0x646464);
    EXPECT_EQ(*scene.Property(1, EGraphProperty::MaterialShininess), 70);
    EXPECT_FLOAT_EQ(static_cast<float>(*scene.Property(1, EGraphProperty::PointSize)), 4.0f);
    EXPECT_TRUE(scene.SetProperty(65537, EGraphProperty::Lighting, 1));
    EXPECT_EQ(*scene.Property(1, EGraphProperty::Lighting), 1);
    EXPECT_TRUE(scene.SetLightPosition(1, 10.9, 20.2, -30.7));
    EXPECT_EQ(scene.Element(1)->lightX, 10);
    EXPECT_EQ(scene.Element(1)->lightZ, -30);
    EXPECT_FALSE(scene.SetProperty(2, EGraphProperty::Show, 0));
    EXPECT_FALSE(scene.SetProperty(-1, EGraphProperty::Show, 0));
    EXPECT_TRUE(scene.Element(0)->show);
}

TEST(GraphScene, RangesRefusalsTicksAndProjection) {
    CGraphScene scene;
    EXPECT_FALSE(scene.SetRanges(1, 1, 0, 1, 0, 1));
    EXPECT_FALSE(scene.SetRanges(0, 1, 0, 1, 2, 2));
    EXPECT_FALSE(scene.SetRanges(2, 1, 0, 1, 0, 1));
    EXPECT_FALSE(scene.SetRanges(0, 1, 3, 2, 0, 1));
    EXPECT_EQ(scene.Ranges(), (vantor::pages::SGraphRanges{}));
    EXPECT_TRUE(scene.SetRanges(0, 1, 5, 5, 0, 1));
    EXPECT_EQ(scene.Ranges().yMax, 6);
    scene.FitRanges();  // no points: 0..1 everywhere
    EXPECT_EQ(scene.Ranges(), (vantor::pages::SGraphRanges{}));
    scene.SetTicks(0, 25);
    scene.SetTicks(1, -3);
    scene.SetTicks(2, 0);
    EXPECT_EQ(scene.Ticks(0), 10);
    EXPECT_EQ(scene.Ticks(1), 1);
    EXPECT_EQ(scene.Ticks(2), 1);
    scene.SetProjection(-4);
    EXPECT_EQ(scene.Projection(), 0);
    scene.SetProjection(7);
    EXPECT_EQ(scene.Projection(), 1);
}

TEST(GraphScene, ThreeByThreeTableGivesFourQuadsWithTheirCornersAndFittedRanges) {
    CMapTable table = Table(3, 3, Ramp);
    table.SetDisplay(2, 2, 19.7);
    CGraphScene scene;
    scene.BuildFromMap(table);
    ASSERT_EQ(scene.ElementCount(), 5);
    EXPECT_FALSE(scene.Element(0)->hasPoints);
    EXPECT_EQ(scene.Element(0)->lineColour, 0x0000FFu);
    const auto& p = scene.Element(1)->points;
    ASSERT_EQ(p.size(), 4u);
    // (i, value(r, c), k), (i, value(r, c + 1), k + 1), (i + 1, value(r + 1, c), k), (i + 1, ..., k + 1).
    EXPECT_EQ(p[0].x, 1);
    EXPECT_EQ(p[0].z, 1);
    EXPECT_DOUBLE_EQ(p[0].y, 10.2);
    EXPECT_EQ(p[1].z, 2);
    EXPECT_DOUBLE_EQ(p[1].y, 11.7);
    EXPECT_EQ(p[2].x, 2);
    EXPECT_DOUBLE_EQ(p[2].y, 13.2);
    EXPECT_EQ(p[3].row, 2);
    EXPECT_EQ(p[3].column, 2);
    // Colours from (value - lowest): the lowest magenta, the highest red.
    EXPECT_EQ(p[0].colour, CGraphScene::Rainbow(0));
    EXPECT_EQ(scene.Element(4)->points[3].colour, CGraphScene::Rainbow(255));
    // Values between 10.2 and 19.7: y from 10 to 20; rows and columns 1..3.
    EXPECT_EQ(scene.Ranges(), (vantor::pages::SGraphRanges{1, 3, 10, 20, 1, 3}));
}

TEST(GraphScene, HiddenRowsAndReversedAxes) {
    CMapTable table = Table(4, 3, Ramp);
    table.SetGridRowHeight(2, 0);  // data row 1 hidden
    CGraphScene scene;
    scene.reverseX = true;
    scene.BuildFromMap(table);
    // Visible rows 4 (header included): quads from rows 1 and 3; 2 columns of quads each.
    ASSERT_EQ(scene.ElementCount(), 1 + 2 * 2);
    const auto& first = scene.Element(1)->points;
    EXPECT_EQ(first[0].row, 1);
    EXPECT_EQ(first[2].row, 2);  // the quad reaches the hidden row below it
    EXPECT_EQ(first[0].x, -1);
    EXPECT_EQ(first[2].x, -2);
    EXPECT_EQ(scene.Element(3)->points[0].row, 3);
}

TEST(GraphScene, FrameMarksSelectionAndTracerAndFollowsLiveHeights) {
    CMapTable table = Table(3, 3, Ramp);
    CGraphScene scene;
    scene.BuildFromMap(table);
    CMapSelection selection;
    selection.Resize(3, 3);
    selection.SelectCell(0, 0);
    SGraphGridView view{&table, &selection, -1, -1};
    auto frame = scene.BuildFrame(view, true);
    ASSERT_EQ(frame.surfaces.size(), 4u);
    const auto& quad = frame.surfaces[0].quads;
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_FLOAT_EQ(quad[0].r, 0.9f);  // the selected cell
    EXPECT_FLOAT_EQ(quad[0].x, -0.5f);
    EXPECT_FLOAT_EQ(quad[0].z, -0.5f);
    EXPECT_NEAR(quad[0].y, (10.2 - 10.0) / 10.0 - 0.5, 1e-6);
    // Corner order n, n + 2, n + 3, n + 1: down a row, across, back up.
    EXPECT_FLOAT_EQ(quad[1].x, 0.0f);
    EXPECT_FLOAT_EQ(quad[2].z, 0.0f);
    EXPECT_FLOAT_EQ(quad[3].x, -0.5f);
    EXPECT_EQ(frame.outlines.size(), 4u * 8u);
    EXPECT_NEAR(frame.outlines[0].y - quad[0].y, CGraphScene::kOutlineLift, 1e-6);
    EXPECT_TRUE(scene.BuildFrame(view, false).outlines.empty());
    // Offline no tracer grey; online its row and column.
    selection.Clear();
    frame = scene.BuildFrame(view);
    EXPECT_NE(frame.surfaces[3].quads[2].r, 0.5f);
    view.traceRow = 3;
    view.traceColumn = 1;
    frame = scene.BuildFrame(view);
    EXPECT_FLOAT_EQ(frame.surfaces[0].quads[0].g, 0.5f);  // column 1
    EXPECT_FLOAT_EQ(frame.surfaces[3].quads[2].g, 0.5f);  // row 3
    // Heights follow the grid; a corner beyond the range drops its quad whole.
    table.SetDisplay(0, 0, 15.0);
    frame = scene.BuildFrame({&table, nullptr, -1, -1});
    EXPECT_NEAR(frame.surfaces[0].quads[0].y, 0.0, 1e-6);
    table.SetDisplay(0, 0, 25.0);
    frame = scene.BuildFrame({&table, nullptr, -1, -1});
    EXPECT_EQ(frame.skippedQuads, 1);
    EXPECT_EQ(frame.surfaces.size(), 3u);
}

TEST(GraphScene, LabelsAndGridFollowTheTicksAndTheBreakpoints) {
    CMapTable table = Table(3, 3, Ramp);
    CGraphScene scene;
    scene.BuildFromMap(table);
    const auto frame = scene.BuildFrame({&table, nullptr, -1, -1});
    // x 2, y 4, z 2 ticks: 3 + 5 + 3 labels and the three captions.
    ASSERT_EQ(frame.labels.size(), 3u + 5u + 3u + 3u);
    // Grid rows 0..3: the rows k x trunc(4 / 2) + 1, at most the last.
    EXPECT_EQ(frame.labels[0].text, "100.00");  // row breakpoint of grid row 1
    EXPECT_EQ(frame.labels[1].text, "300.00");
    EXPECT_EQ(frame.labels[2].text, "300.00");
    EXPECT_EQ(frame.labels[3].text, "10.00");
    EXPECT_EQ(frame.labels[7].text, "20.00");
    EXPECT_EQ(frame.labels[8].text, "1000.00");
    EXPECT_EQ(frame.labels[11].text, "X");
    // Box: 9 lines; grid: 2 lines per tick position.
    EXPECT_EQ(frame.lines.size(), 2u * (9u + 2u * (3u + 5u + 3u)));
    scene.showBox = scene.showAxisGrid = scene.showAxisLabels = false;
    const auto bare = scene.BuildFrame({&table, nullptr, -1, -1});
    EXPECT_TRUE(bare.lines.empty());
    EXPECT_TRUE(bare.labels.empty());
}

// The label rows and columns step by the grid's counts, which hold the header row and column too.
TEST(GraphScene, AxisLabelsStepByTheGridsRowAndColumnCounts) {
    struct SCase {
        int rows, columns, xTicks, zTicks;
        std::vector<const char*> x, z;
    } cases[] = {
        // 6 grid rows, 2 ticks: grid rows 1, 4 and 7 cut to 5.
        {5, 5, 2, 2, {"100.00", "400.00", "500.00"}, {"1000.00", "4000.00", "5000.00"}},
        // 17 grid rows, 4 ticks: 1, 5, 9, 13, 17 cut to 16; 9 grid columns, 3 ticks: 1, 4, 7, 10 cut to 8.
        {16,
         8,
         4,
         3,
         {"100.00", "500.00", "900.00", "1300.00", "1600.00"},
         {"1000.00", "4000.00", "7000.00", "8000.00"}},
    };
    for (const auto& c : cases) {
        CMapTable table = Table(c.rows, c.columns, Ramp);
        CGraphScene scene;
        scene.SetTicks(0, c.xTicks);
        scene.SetTicks(2, c.zTicks);
        scene.BuildFromMap(table);
        const auto frame = scene.BuildFrame({&table, nullptr, -1, -1});
        const std::size_t zFirst = c.x.size() + static_cast<std::size_t>(scene.Ticks(1)) + 1;
        ASSERT_GE(frame.labels.size(), zFirst + c.z.size());
        for (std::size_t k = 0; k < c.x.size(); ++k)
            EXPECT_EQ(frame.labels[k].text, c.x[k]) << c.rows << " rows, x label " << k;
        for (std::size_t k = 0; k < c.z.size(); ++k)
            EXPECT_EQ(frame.labels[zFirst + k].text, c.z[k]) << c.columns << " columns, z label " << k;
    }
}

// The surface's colours scale to the whole part of the highest value: values above it are red.
TEST(GraphScene, SurfaceColoursScaleToTheWholePartOfTheHighest) {
    CMapTable table = Table(3, 3, Ramp);
    table.SetDisplay(2, 2, 19.7);  // lowest 10.2, highest 19.7: the scale spans 19 - 10.2 = 8.8
    CGraphScene scene;
    scene.BuildFromMap(table);
    const struct {
        int element, point;
        int index;
    } cases[] = {
        {1, 0, 0},    // 10.2
        {1, 3, 130},  // 14.7: 255 / 8.8 x 4.5 = 130.4
        {3, 3, 217},  // 17.7: 255 / 8.8 x 7.5 = 217.3
        {4, 1, 173},  // 16.2: 255 / 8.8 x 6 = 173.9
        {4, 3, 255},  // 19.7 lies above 19: 275 held at 255
    };
    for (const auto& c : cases)
        EXPECT_EQ(scene.Element(c.element)->points[static_cast<std::size_t>(c.point)].colour,
                  CGraphScene::Rainbow(c.index))
            << "element " << c.element << " point " << c.point;
}

TEST(GraphScene, PickingFindsTheCellUnderAPointAndNothingOutside) {
    CMapTable table = Table(3, 3, Ramp);
    CGraphScene scene;
    scene.BuildFromMap(table);
    // Plot space: x 1..3 and z 1..3 map to -0.5..0.5.
    auto pick = [&](double x, double z) { return scene.Pick(scene.ToPlot(0, x), scene.ToPlot(2, z)); };
    // The corner within half a quad of the point: the nearest cell.
    EXPECT_EQ(pick(1.1, 1.2), std::make_pair(1, 1));
    EXPECT_EQ(pick(1.6, 1.2), std::make_pair(2, 1));
    EXPECT_EQ(pick(2.9, 1.1), std::make_pair(3, 1));
    EXPECT_EQ(pick(1.2, 2.7), std::make_pair(1, 3));
    EXPECT_EQ(pick(3.0, 3.0), std::make_pair(3, 3));
    EXPECT_FALSE(pick(3.5, 2.0));
    EXPECT_FALSE(pick(0.5, 2.0));
    EXPECT_FALSE(scene.Pick(std::nan(""), 0));
}
