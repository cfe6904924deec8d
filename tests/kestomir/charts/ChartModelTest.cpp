// The history chart model on small laps: frames and ranges, margins, mapping, zoom and its history, cursors
// and their texts, the grid, column pictures and the edge cases that must never divide by zero.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <memory>

#include "kestomir/charts/ChartModel.h"
#include "recording/DataFile.h"
#include "recording/RecordingGenerator.h"

using namespace kestomir::charts;
using recording::CLapData;

namespace {

std::unique_ptr<CLapData> Lap(const std::string& key, std::int32_t ticks, float min = 0, float max = 100) {
    auto lap = std::make_unique<CLapData>();
    lap->SetKey(key);
    lap->lapTicks = ticks;
    lap->lapId = 3;
    lap->descriptor.min = min;
    lap->descriptor.max = max;
    lap->values.resize(static_cast<std::size_t>(ticks));
    for (std::int32_t i = 0; i < ticks; ++i)
        lap->values[static_cast<std::size_t>(i)] = static_cast<float>(i % 50);
    return lap;
}

// A chart of one 8000-tick lap on an 800-pixel plot.
struct Chart {
    std::unique_ptr<CLapData> lap = Lap("RPM", 8000);
    CChartModel model{EAxisMode::Time};
    Chart() {
        model.AddLapChannel(*lap);
        model.SetPlotRect({70, 20, 870, 420});
    }
};

}  // namespace

TEST(ChartModel, FrameSpansTheDescriptorRangesOfItsChannels) {
    auto a = Lap("TH2O", 100, -10, 100), b = Lap("TH2O", 200, 0, 250);
    CChartModel m(EAxisMode::Time);
    m.AddLapChannel(*a);
    CDataFrame& f = m.AddLapChannel(*b);
    ASSERT_EQ(m.Frames().size(), 1u);
    EXPECT_EQ(f.Channels().size(), 2u);
    EXPECT_EQ(f.bottom, -10.0);
    EXPECT_EQ(f.top, 250.0);
    // The range grows to the longest lap and a chart showing all of it keeps showing all of it.
    EXPECT_EQ(m.RangeEnd(), 200);
    EXPECT_EQ(m.End(), 200);
}

TEST(ChartModel, AtMostTwelveVisibleFramesAndTheMargins) {
    std::vector<std::unique_ptr<CLapData>> laps;
    CChartModel m(EAxisMode::Time);
    EXPECT_EQ(m.LeftMargin(), 10);  // no frame: no axis column, nothing divided
    for (int i = 0; i < 13; ++i) {
        laps.push_back(Lap("C" + std::to_string(i), 100));
        m.AddLapChannel(*laps.back());
        if (i == 0) {
            EXPECT_EQ(m.LeftMargin(), 70);
        }
        if (i == 1) {
            EXPECT_EQ(m.LeftMargin(), 50);
        }
        if (i == 2) {
            EXPECT_EQ(m.LeftMargin(), 70);  // 3 x 20 + 10
        }
    }
    EXPECT_EQ(m.VisibleFrames().size(), 12u);
    EXPECT_FALSE(m.Frames()[12]->visible);
    std::string message;
    EXPECT_FALSE(m.ShowFrame(12, true, &message));
    EXPECT_EQ(message, "Only 12 selections");
    EXPECT_TRUE(m.ShowFrame(0, false));
    EXPECT_TRUE(m.ShowFrame(12, true));
    EXPECT_EQ(m.VisibleFrames().size(), 12u);
    EXPECT_FALSE(m.ShowFrame(99, true));
    m.SetParallel(true);
    EXPECT_EQ(m.LeftMargin(), 70);
}

TEST(ChartModel, FrameRectsStackInParallelAndFollowPercentsWhenOverlaid) {
    auto a = Lap("A", 100), b = Lap("B", 100), c = Lap("C", 100);
    CChartModel m(EAxisMode::Time);
    m.AddLapChannel(*a);
    m.AddLapChannel(*b).topPercent = 50;
    m.AddLapChannel(*c);
    m.SetPlotRect({70, 0, 470, 301});
    auto rects = m.FrameRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[1].top, 150);
    EXPECT_EQ(rects[1].bottom, 301);
    m.SetParallel(true);
    rects = m.FrameRects();
    EXPECT_EQ(rects[0].top, 0);
    EXPECT_EQ(rects[0].bottom, 100);
    EXPECT_EQ(rects[2].top, 200);
    EXPECT_EQ(rects[2].bottom, 300);  // trimmed to a whole multiple
}

TEST(ChartModel, GridStepsFollowTheRuleAndStayWholeNumbers) {
    struct Case {
        std::int64_t span, step, strips;
    };
    for (const Case& c : std::vector<Case>{{3000, 250, 12},
                                           {7000, 500, 14},
                                           {99, 10, 9},
                                           {100000, 12500, 8},
                                           {30, 4, 7},
                                           {7, 1, 7},
                                           {5, 1, 5},
                                           {1, 1, 1},
                                           {0, 0, 10},
                                           {-4, 0, 10}}) {
        const SGridStep g = GridStep(c.span);
        EXPECT_EQ(g.step, c.step) << c.span;
        EXPECT_EQ(g.strips, c.strips) << c.span;
    }
    Chart chart;
    ASSERT_TRUE(chart.model.ZoomToRect(70, 20, 100, 420));  // 0 .. 300 ticks
    EXPECT_EQ(chart.model.Grid().step, 25);
    const auto lines = chart.model.GridLines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_DOUBLE_EQ(lines[0], 70 + 800.0 / 12);
    const auto labels = chart.model.HorizontalLabels();
    ASSERT_EQ(labels.size(), 13u);
    EXPECT_EQ(labels[1].text, "0.25");
    EXPECT_EQ(chart.model.EndLabel(), "3.00");
}

TEST(ChartModel, CoordinateMappingBothWays) {
    Chart chart;
    auto& m = chart.model;
    EXPECT_EQ(m.ColumnToCoordinate(70), 0);
    EXPECT_EQ(m.ColumnToCoordinate(470), 4000);
    EXPECT_EQ(m.ColumnToCoordinate(870), 8000);
    EXPECT_EQ(m.CoordinateToColumn(2000), 270);
    EXPECT_EQ(CChartModel::ValueToRow(50, 0, 100, {0, 100, 10, 300}), 200.0);
    EXPECT_EQ(CChartModel::ValueToRow(500, 0, 100, {0, 100, 10, 300}), 100.0);  // clamped to the band
    EXPECT_EQ(CChartModel::ValueToRow(5, 7, 7, {0, 100, 10, 300}), 300.0);      // top equals bottom
}

TEST(ChartModel, UpZoomsAroundTheCursorAndDownTakesItBack) {
    Chart chart;
    auto& m = chart.model;
    m.SetCursor(4000);  // the middle of the plot
    ASSERT_TRUE(m.ZoomInAroundCursor());
    EXPECT_EQ(m.Start(), 2000);  // columns 200 .. 600 from the left edge
    EXPECT_EQ(m.End(), 6000);
    ASSERT_TRUE(m.ReduceZoom());
    m.SetCursor(0);
    ASSERT_TRUE(m.ZoomInAroundCursor());
    EXPECT_EQ(m.Start(), 0);
    EXPECT_EQ(m.End(), 4000);
    EXPECT_TRUE(m.ReduceZoom());
    EXPECT_FALSE(m.CanReduceZoom());
    EXPECT_FALSE(m.ReduceZoom());
    // Half of a 100-pixel plot is not wider than 50 pixels.
    m.SetPlotRect({70, 20, 170, 420});
    EXPECT_FALSE(m.ZoomInAroundCursor());
    EXPECT_EQ(m.End(), 8000);
}

TEST(ChartModel, RubberBandZoomByTypeAndHistory) {
    Chart chart;
    auto& m = chart.model;
    m.SetZoomType(EZoomType::XAxis);
    ASSERT_TRUE(m.ZoomToRect(470, 300, 270, 100));  // corners in any order
    EXPECT_EQ(m.Zoom(), (SZoomElem{2000, 4000, 0.0, 1.0}));
    m.SetZoomType(EZoomType::YAxis);
    ASSERT_TRUE(m.ZoomToRect(100, 120, 300, 220));
    EXPECT_EQ(m.Start(), 2000);
    EXPECT_DOUBLE_EQ(m.Zoom().topFraction, 0.25);
    EXPECT_DOUBLE_EQ(m.Zoom().bottomFraction, 0.5);
    const auto [bottom, top] = m.DisplayRange(*m.Frames()[0]);
    EXPECT_DOUBLE_EQ(bottom, 50.0);
    EXPECT_DOUBLE_EQ(top, 75.0);
    m.StepZoomType();
    EXPECT_EQ(m.ZoomType(), EZoomType::Square);
    EXPECT_FALSE(m.ZoomToRect(300, 100, 300, 200));  // nothing wide to show: refused, nothing pushed
    ASSERT_TRUE(m.ReduceZoom());
    ASSERT_TRUE(m.ReduceZoom());
    EXPECT_EQ(m.Zoom(), (SZoomElem{0, 8000, 0.0, 1.0}));
    // Parallel mode zooms the value axis only and switching it empties the history.
    m.SetParallel(true);
    EXPECT_EQ(m.ZoomType(), EZoomType::YAxis);
    ASSERT_TRUE(m.ZoomToRect(100, 20, 300, 220));
    EXPECT_EQ(m.End(), 8000);
    m.SetParallel(false);
    EXPECT_FALSE(m.CanReduceZoom());
}

TEST(ChartModel, ScrollingIsClampedToTheRange) {
    Chart chart;
    auto& m = chart.model;
    ASSERT_TRUE(m.ZoomToRect(270, 20, 470, 420));  // 2000 .. 4000
    m.Scroll(-10);
    EXPECT_EQ(m.Start(), 1975);
    m.Scroll(-100000);  // before the start
    EXPECT_EQ(m.Start(), 0);
    EXPECT_EQ(m.End(), 2000);
    m.Scroll(100000);
    EXPECT_EQ(m.End(), 8000);
    EXPECT_EQ(m.Start(), 6000);
    m.SetPlotRect({70, 20, 120, 420});  // 50 pixels: no scrolling
    m.Scroll(-10);
    EXPECT_EQ(m.Start(), 6000);
}

TEST(ChartModel, CursorsTheirTextsAndGrabbing) {
    Chart chart;
    auto& m = chart.model;
    m.SetCursor(1200);
    EXPECT_EQ(m.CursorText(), "Time:12.00");
    m.SetSecondCursorActive(true);
    EXPECT_TRUE(m.ClickAt(70 + 155, 100));  // the second cursor while measuring
    EXPECT_EQ(m.SecondCursor(), 1550);
    EXPECT_EQ(m.CursorText(), "Time:12.00 :: 15.50, D= 3.50");
    m.SetSecondCursor(1000);
    EXPECT_EQ(m.CursorText(), "Time:12.00 :: 10.00, D= -2.00");
    EXPECT_FALSE(m.ClickAt(20, 100));       // left of the plot
    EXPECT_FALSE(m.ClickAt(70 + 155, 19));  // above it

    CChartModel space(EAxisMode::Space);
    space.SetCursor(100);
    EXPECT_EQ(space.CursorText(), "Space:100");
    space.SetSecondCursorActive(true);
    space.SetSecondCursor(250);
    EXPECT_EQ(space.CursorText(), "Space:100 :: 250, D= -150.00");

    m.SetCursor(4000);  // column 470
    EXPECT_EQ(m.CursorColumn(), 470);
    EXPECT_FALSE(m.GrabsCursor(480, 15));  // 10 pixels beside
    EXPECT_TRUE(m.GrabsCursor(478, 15));   // 8 beside, 5 above the plot
    EXPECT_TRUE(m.GrabsCursor(462, 8));
    EXPECT_FALSE(m.GrabsCursor(470, 7));   // 13 above
    EXPECT_FALSE(m.GrabsCursor(470, 25));  // inside the plot
    // Keys never leave the visible range.
    ASSERT_TRUE(m.ZoomToRect(270, 20, 470, 420));
    m.MoveCursor(100);
    EXPECT_EQ(m.Cursor(), 4000);
    m.MoveCursor(-100000);
    EXPECT_EQ(m.Cursor(), 2000);
    ASSERT_TRUE(m.ZoomToRect(470, 20, 870, 420));
    EXPECT_FALSE(m.CursorColumn().has_value() && *m.CursorColumn() < 70);
}

TEST(ChartModel, ColumnsShowEverySpikeAndNothingPastAShorterLap) {
    auto longLap = Lap("RPM", 1000), shortLap = Lap("RPM", 300);
    longLap->values[777] = 9999.0f;
    CChartModel m(EAxisMode::Time);
    m.AddLapChannel(*longLap);
    m.AddLapChannel(*shortLap);
    m.SetPlotRect({70, 0, 80, 100});  // 10 columns of 100 ticks
    auto cols = m.Columns(*longLap);
    ASSERT_EQ(cols.size(), 10u);
    EXPECT_EQ(cols[7].maximum, 9999.0f);
    EXPECT_EQ(cols[7].first, 0.0f);  // tick 700
    EXPECT_EQ(cols[7].last, 49.0f);  // tick 799
    EXPECT_TRUE(m.Columns(*shortLap)[3].empty);
    // A range starting past the shorter lap's end.
    ASSERT_TRUE(m.ZoomToRect(75, 0, 80, 100));
    for (const auto& c : m.Columns(*shortLap)) EXPECT_TRUE(c.empty);
    EXPECT_FALSE(m.Columns(*longLap)[0].empty);
    // Autoranged frames follow the values on display.
    m.Frames()[0]->autorange = true;
    const auto [lo, hi] = m.DisplayRange(*m.Frames()[0]);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 9999.0);
}

TEST(ChartModel, EmptyChartsAndZeroSizedPlotsDivideByNothing) {
    CChartModel m(EAxisMode::Time);
    EXPECT_EQ(m.ColumnToCoordinate(500), 0);
    EXPECT_EQ(m.CoordinateToColumn(500), 0);
    EXPECT_TRUE(m.FrameRects().empty());
    EXPECT_TRUE(m.HorizontalLabels().empty());
    EXPECT_EQ(m.GridLines().size(), 9u);  // a span of 0: 10 divisions
    EXPECT_FALSE(m.ZoomInAroundCursor());
    EXPECT_FALSE(m.ZoomToRect(0, 0, 100, 100));
    m.Scroll(10);
    m.MoveCursor(5);
    EXPECT_EQ(m.Cursor(), 0);
    EXPECT_FALSE(m.CursorColumn().has_value());
    EXPECT_EQ(m.LapInfoText(nullptr), "Time History\n(No Active Lap)");

    auto lap = Lap("RPM", 100);
    m.AddLapChannel(*lap);
    EXPECT_TRUE(m.Columns(*lap).empty());  // zero-width plot
    m.SetPlotRect({70, 50, 70, 50});
    EXPECT_EQ(m.ColumnToCoordinate(80), 0);
    EXPECT_FALSE(m.ZoomToRect(0, 0, 100, 100));
    EXPECT_TRUE(m.FrameRects().size() == 1 && m.FrameRects()[0].Height() == 0);
    CLapData stranger;
    EXPECT_EQ(m.Columns(stranger).size(), 0u);
    EXPECT_EQ(m.LapInfoText(lap.get()).find("(No Active Lap)"), std::string::npos);
}

TEST(ChartModel, LookupsAndInsertLapOnDistanceCharts) {
    auto lap = Lap("SPEED", 400);
    for (std::size_t i = 0; i < 400; ++i) lap->distance.push_back(static_cast<std::uint16_t>(i * 2));
    lap->lapDistance = 798;
    EXPECT_EQ(ValueAt(*lap, 60), 10.0f);
    EXPECT_EQ(ValueAt(*lap, 400), kNoValue);
    EXPECT_EQ(ValueAt(*lap, -1), kNoValue);
    EXPECT_EQ(DistanceAt(*lap, 10), 20);
    EXPECT_EQ(DistanceAt(*lap, 400), kNoDistance);
    EXPECT_EQ(IndexOfDistance(*lap, 150), 75);
    EXPECT_EQ(IndexOfDistance(*lap, 151), 76);  // between entries: the last midpoint, 152 m
    CLapData none;
    EXPECT_EQ(IndexOfDistance(none, 150), 0);
    EXPECT_EQ(DistanceAt(none, 0), kNoDistance);

    CChartModel space(EAxisMode::Space);
    space.AddLapChannel(*lap);
    EXPECT_EQ(space.RangeEnd(), 798);
    space.SetPlotRect({70, 0, 470, 100});
    space.SetCursor(150);
    EXPECT_EQ(space.InsertLapTicks(*lap), 75);  // metres become the index of that distance
    const auto cols = space.Columns(*lap);
    ASSERT_EQ(cols.size(), 400u);
    EXPECT_FALSE(cols[10].empty);
    EXPECT_EQ(cols[10].first, ValueAt(*lap, IndexOfDistance(*lap, 20)));
    none.lapTicks = 10;
    none.values.resize(10);
    EXPECT_FALSE(space.InsertLapTicks(none).has_value());
    EXPECT_EQ(AxisValueText(12.5, 1), "12.5");
    EXPECT_EQ(AxisValueText(3, 0), "3");

    CChartModel time(EAxisMode::Time);
    time.SetCursor(1234);
    EXPECT_EQ(time.InsertLapTicks(*lap), 1234);
}

// A frame's axis values follow the one fixed-width rule of every value text: a left-aligned field of
// 6 - decimals characters, blanks removed, cut to 6 characters, so a wide value never runs out of its column.
TEST(ChartModel, AxisValuesAreFixedWidthTextsOfSix) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{12.5, 1, "12.5"},
                                           {3, 0, "3"},
                                           {-10, 2, "-10.00"},
                                           {1234.56, 2, "1234.5"},
                                           {-1234.5, 1, "-1234."},
                                           {123456789, 0, "123456"},
                                           {1.5, 8, "1.5000"},
                                           {0.25, -3, "0"}}) {
        EXPECT_EQ(AxisValueText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

// The track map's marker takes the distance array entry of the chart's lap channel at the cursor: the
// cursor's value index on a time chart, the index of the cursor's metres on a distance chart; 65535 when the
// lap channel has no distance, on either kind.
TEST(ChartModel, CursorDistanceIsTheDistanceEntryAtTheCursor) {
    auto lap = Lap("SPEED", 400);
    for (std::size_t i = 0; i < 400; ++i) lap->distance.push_back(static_cast<std::uint16_t>(i * 2));
    lap->lapDistance = 798;
    auto bare = Lap("RPM", 400);
    CChartModel time(EAxisMode::Time), space(EAxisMode::Space);
    for (CChartModel* m : {&time, &space}) m->AddLapChannel(*lap);
    time.SetCursor(60);
    EXPECT_EQ(time.CursorDistance(*lap), 120u);
    EXPECT_EQ(time.CursorDistance(*bare), kNoDistance);
    space.SetCursor(150);
    EXPECT_EQ(space.CursorDistance(*lap), 150u);
    space.SetCursor(151);  // between two entries: the entry the search ends on
    EXPECT_EQ(space.CursorDistance(*lap), 152u);
    EXPECT_EQ(space.CursorDistance(*bare), kNoDistance);
}

TEST(ChartModel, SparseCurvesAreThePolylineThroughTheValues) {
    auto lap = Lap("RPM", 10), shorter = Lap("RPM", 5);
    CChartModel m(EAxisMode::Time);
    m.AddLapChannel(*lap);
    m.AddLapChannel(*shorter);
    m.SetPlotRect({70, 0, 170, 100});  // 100 columns for 10 ticks
    const SPlotRect band{70, 0, 170, 100};
    ASSERT_TRUE(
        CColumnSummary::AtMostOnePerColumn(m.VisibleValues(*lap).first, m.VisibleValues(*lap).second, 100));
    auto curve = m.SparseCurve(*lap, band, 0, 10);
    ASSERT_EQ(curve.size(), 11u);  // one vertex per value, then the right edge
    EXPECT_DOUBLE_EQ(curve[3].x, 100.0);
    EXPECT_DOUBLE_EQ(curve[3].y, 70.0);  // value 3 of 0 .. 10 over 100 rows
    EXPECT_DOUBLE_EQ(curve.back().x, 170.0);
    EXPECT_DOUBLE_EQ(curve.back().y, 10.0);  // the last tick, 9
    // A shorter lap stops at its last value; a range past its end draws nothing.
    EXPECT_EQ(m.SparseCurve(*shorter, band, 0, 10).size(), 5u);
    ASSERT_TRUE(m.ZoomToRect(130, 0, 170, 100));  // ticks 6 .. 10
    EXPECT_TRUE(m.SparseCurve(*shorter, band, 0, 10).empty());
    EXPECT_TRUE(m.SparseCurve(*lap, band, 5, 5).empty());  // top equals bottom

    auto far = Lap("SPEED", 20);
    for (int i = 0; i < 20; ++i) far->distance.push_back(static_cast<std::uint16_t>(i * 10));
    far->lapDistance = 190;
    CChartModel space(EAxisMode::Space);
    space.AddLapChannel(*far);
    space.SetPlotRect({0, 0, 190, 100});
    curve = space.SparseCurve(*far, {0, 0, 190, 100}, 0, 100);
    ASSERT_EQ(curve.size(), 191u);
    EXPECT_DOUBLE_EQ(curve[0].x, 0.0);
    EXPECT_DOUBLE_EQ(curve[190].x, 190.0);  // the last value at its distance
    EXPECT_DOUBLE_EQ(curve[190].y, 100.0 - 19.0);
    CLapData bare;
    bare.lapTicks = 3;
    bare.values = {1, 2, 3};
    EXPECT_TRUE(space.SparseCurve(bare, {0, 0, 190, 100}, 0, 100).empty());  // no distance array
}

TEST(ChartModel, LayoutsGroupEntriesAndAutorangeKeys) {
    auto rpm = Lap("RPM", 100, 0, 9000), thr = Lap("THR", 100, 0, 100);
    CChartModel m(EAxisMode::Space);
    m.isAutorange = [](const std::string& key) { return key == "THR"; };
    m.AddLapChannel(*rpm).text = "Engine";
    CDataFrame& t = m.AddLapChannel(*thr);
    EXPECT_TRUE(t.autorange);
    t.text = "Pedal";
    EXPECT_EQ(CChartModel::GroupEntryText(*m.Frames()[0]), "Engine (0.000-9000.000)");
    EXPECT_EQ(CChartModel::GroupEntryText(t), "Pedal (0.000-49.000)");  // the values, not the descriptor
    m.Frames()[0]->top = 7000;
    m.Frames()[0]->topPercent = 25;
    ASSERT_TRUE(m.ShowFrame(1, false));
    const auto layout = m.LayoutBytes();

    CChartModel other(EAxisMode::Space);
    auto rpm2 = Lap("RPM", 50, 0, 9000);
    other.AddLapChannel(*rpm2);
    ASSERT_TRUE(other.LoadLayout(layout));
    ASSERT_EQ(other.Frames().size(), 2u);
    const CDataFrame& f = *other.Frames()[0];
    EXPECT_EQ(f.text, "Engine");
    EXPECT_EQ(f.top, 7000.0);  // the stored axis, not the descriptor's
    EXPECT_EQ(f.topPercent, 25.0);
    ASSERT_EQ(f.Channels().size(), 1u);  // the lap channel shown stays, in its key's frame
    EXPECT_FALSE(other.Frames()[1]->visible);
    std::string message;
    EXPECT_FALSE(other.LoadLayout(std::vector<std::uint8_t>(layout.begin(), layout.begin() + 9), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(other.Frames().size(), 2u);  // a bad layout changes nothing
}

// A layout byte by byte, both ways: count, mode word, then per frame key, index, visible byte, channel count,
// top and bottom values, flag byte, group text, top and bottom percent and the rectangle. Texts of 255
// characters or more take the 0xFF, 16-bit length form; the channel count is ignored on reading.
TEST(ChartModel, LayoutBytesAsWrittenAndAsAnotherWriterLaysThemOut) {
    std::vector<std::uint8_t> want;
    auto u8 = [&](std::uint8_t v) { want.push_back(v); };
    auto u16 = [&](std::uint16_t v) { u8(v & 0xFF), u8(v >> 8); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto f64 = [&](double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        u32(static_cast<std::uint32_t>(u)), u32(static_cast<std::uint32_t>(u >> 32));
    };
    auto text = [&](const std::string& t) {
        if (t.size() < 255) {
            u8(static_cast<std::uint8_t>(t.size()));
        } else {
            u8(0xFF);
            u16(static_cast<std::uint16_t>(t.size()));
        }
        want.insert(want.end(), t.begin(), t.end());
    };
    const std::string longGroup(300, 'G');
    auto frame = [&](const std::string& key, std::int32_t index, std::uint8_t visible, std::int32_t channels,
                     double top, double bottom, std::uint8_t flag, const std::string& group) {
        text(key);
        u32(static_cast<std::uint32_t>(index));
        u8(visible);
        u32(static_cast<std::uint32_t>(channels));
        f64(top);
        f64(bottom);
        u8(flag);
        text(group);
        f64(12.5);
        f64(87.5);
        for (std::int32_t v : {1, 2, 300, -4}) u32(static_cast<std::uint32_t>(v));
    };

    auto rpm = Lap("RPM", 100, 0, 9000), thr = Lap("THR", 100, -5, 100);
    CChartModel m(EAxisMode::Space);
    for (CLapData* lap : {rpm.get(), thr.get()}) {
        CDataFrame& f = m.AddLapChannel(*lap);
        f.topPercent = 12.5;
        f.bottomPercent = 87.5;
        f.rectangle = {1, 2, 300, -4};
    }
    m.Frames()[0]->flag = 3;
    m.Frames()[1]->text = longGroup;
    ASSERT_TRUE(m.ShowFrame(1, false));
    u32(2);
    u32(1);
    frame("RPM", m.Frames()[0]->index, 1, 1, 9000, 0, 3, m.Frames()[0]->text);
    frame("THR", m.Frames()[1]->index, 0, 1, 100, -5, 0, longGroup);
    EXPECT_EQ(m.LayoutBytes(), want);

    want.clear();
    u32(1);
    u32(0);
    frame("SPEED", 7, 1, 99, 250, -1, 1, longGroup);
    CChartModel other(EAxisMode::Time);
    std::string message;
    ASSERT_TRUE(other.LoadLayout(want, &message)) << message;
    ASSERT_EQ(other.Frames().size(), 1u);
    const CDataFrame& f = *other.Frames()[0];
    EXPECT_EQ(f.key, "SPEED");
    EXPECT_EQ(f.index, 7);
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.top, 250.0);
    EXPECT_EQ(f.bottom, -1.0);
    EXPECT_EQ(f.flag, 1);
    EXPECT_EQ(f.text, longGroup);
    EXPECT_EQ(f.topPercent, 12.5);
    EXPECT_EQ(f.bottomPercent, 87.5);
    EXPECT_EQ(f.rectangle, (std::array<std::int32_t, 4>{1, 2, 300, -4}));
    EXPECT_TRUE(f.Channels().empty());  // the stored channel count is only a record
}

TEST(ChartModel, InsertLapSplitsTheRecordingOrSaysWhyNot) {
    const auto dir = std::filesystem::temp_directory_path() / "chartmodel-insertlap";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    recording::SGeneratorOptions options;
    options.laps = 2;
    std::string error;
    ASSERT_TRUE(recording::CRecordingGenerator(options).Generate(dir / "rec", &error)) << error;

    recording::CDataFile before;
    ASSERT_TRUE(before.Open(dir / "rec", true) && before.LoadLapTable() && before.LoadChannelTable());
    auto lap = before.LoadLapChannelByIndex(1, before.FindSpeedChannel());
    ASSERT_TRUE(lap);
    lap->basePath = dir / "rec";
    lap->lapId = 1;
    const auto ticks = lap->lapTicks;
    before.Close();

    CChartModel m(EAxisMode::Time);
    m.AddLapChannel(*lap);
    m.SetCursor(1500);
    ASSERT_TRUE(m.InsertLap(*lap, &error)) << error;
    recording::CDataFile after;
    ASSERT_TRUE(after.Open(dir / "rec", true) && after.LoadLapTable());
    EXPECT_EQ(after.LapCount(), 3);  // split in two
    after.Close();

    CChartModel space(EAxisMode::Space);
    EXPECT_FALSE(space.InsertLap(*lap, &error));  // no distance array
    EXPECT_FALSE(error.empty());
    lap->basePath = dir / "missing";
    EXPECT_FALSE(m.InsertLap(*lap, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_GT(ticks, 1500);
    std::filesystem::remove_all(dir);
}

TEST(ChartModel, KeysMoveTheCursorScrollAndZoom) {
    Chart chart;
    auto& m = chart.model;
    m.SetCursor(4000);
    m.PressKey(EChartKey::Right, false, false);
    EXPECT_EQ(m.Cursor(), 4001);
    m.PressKey(EChartKey::Right, true, false);
    EXPECT_EQ(m.Cursor(), 4011);
    m.PressKey(EChartKey::Left, false, true);
    EXPECT_EQ(m.Cursor(), 3911);
    m.PressKey(EChartKey::Up, false, false);  // 1955 .. 5955 around the cursor's column
    EXPECT_EQ(m.End() - m.Start(), 4000);
    const auto start = m.Start();
    m.PressKey(EChartKey::Right, true, true);  // 10 pixels of 4000 ticks over 800
    EXPECT_EQ(m.Start(), start + 50);
    EXPECT_EQ(m.Cursor(), 3911);  // scrolling keeps the cursor
    m.PressKey(EChartKey::Down, false, false);
    EXPECT_EQ(m.Zoom(), (SZoomElem{0, 8000, 0.0, 1.0}));
    m.PressKey(EChartKey::Down, false, false);  // nothing left to take back
    EXPECT_EQ(m.End(), 8000);
}
