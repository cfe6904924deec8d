// The chart windows on the offscreen platform, on copies of the example recordings: keys and commands of a
// time chart (cursor steps draw over the cached plot, zooms draw it again), the zoom tool, the second
// cursor, parallel mode, lap moves, inserting a lap, the groups window and layouts, distance charts, the
// track window and the Build Track dialog; screenshots of a time chart, a distance chart and the track.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "../CliRunner.h"
#include "../Screenshot.h"
#include "../TestRecordings.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/app/NumbersBridge.h"
#include "kestomir/app/TrackBridge.h"
#include "kestomir/charts/LapDistance.h"
#include "kestomir/charts/ui/BuildTrackDialog.h"
#include "kestomir/charts/ui/GroupsDialog.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/charts/ui/LayoutsDialog.h"
#include "kestomir/charts/ui/TrackWindow.h"
#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/model/LapChannelLoader.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using namespace kestomir;
using charts::ui::EChartCommand;
using kestomir::testing::Settle;

// Builds a lap whose range is always -50 to 50, so the groups window lists each frame as, for
// example, "K0 (-50.000-50.000)". The tick count equals the number of samples, and colour and lap
// ID are left as CLapData sets them.
std::unique_ptr<recording::CLapData> MakeLap(std::vector<float> values, const std::string& key) {
    auto lap = std::make_unique<recording::CLapData>();
    lap->values = std::move(values);
    lap->lapTicks = static_cast<std::int32_t>(lap->values.size());
    lap->key = key;
    lap->descriptor.longName = key;
    lap->descriptor.min = -50;
    lap->descriptor.max = 50;
    return lap;
}

// Each test works on its own copy of the example recording, named "north" inside a temporary
// folder. Tests can then split laps, delete files or save layouts and tracks without touching the
// examples or each other.
class ChartGui : public ::testing::Test {
  protected:
    void SetUp() override {
        // A recording is the pair of .dtt and .dtd files, and both are copied. Deleting the .dtt
        // alone is enough to make a later split fail.
        for (const char* ext : {".dtt", ".dtd"})
            std::filesystem::copy_file(std::filesystem::path(SUITE_EXAMPLES_DIR) / "recordings" /
                                           (std::string("northfield_layout1") + ext),
                                       folder / (std::string("north") + ext));
        // The path has no extension, which is the form CDataFile::Open, SelectLap and
        // WriteRecording take. Tests that write their own recording point it elsewhere before
        // calling Open.
        base = folder / "north";
        // Layouts, tracks and data all live inside the temporary folder, so saves and
        // default-track lookups never reach the user's folders.
        settings.layoutFolder = (folder / "Layouts").string();
        settings.tracksFolder = (folder / "Tracks").string();
        settings.dataFolder = folder.Path().string();
    }

    // A chart window of the kind with the laps' channels loaded, sized so the plot is 1000 pixels wide.
    std::unique_ptr<app::CChartWindow> Open(model::EChartKind kind, const std::vector<int>& laps,
                                            const std::vector<std::string>& names) {
        // The window takes ownership of the document. The colour map and the scripted interaction
        // are fixture members, so they outlive every window a test opens.
        auto document = std::make_unique<model::CChartDocument>(kind, colours, ui);
        document->SetTitle(kind == model::EChartKind::TimeHistory ? "Time History1" : "Space History1");
        auto window = std::make_unique<app::CChartWindow>(std::move(document), ui, settings);
        recording::CDataFile file;
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void, and this one returns the window.
        EXPECT_TRUE(file.Open(base, true));
        // An empty lap list loads nothing. This leaves a time chart with no active lap, which the
        // "without an active lap" test relies on.
        if (!laps.empty()) {
            EXPECT_TRUE(window->Document().LoadSelection(file, laps, names, &window->View()));
        }
        // The widget is 1080 pixels wide, which leaves a 1000-pixel plot once the margins are
        // taken off. Expected values such as "RangeEnd * 500 / 1000" depend on that width.
        window->Chart()->setFixedSize(1080, 520);
        window->show();
        // Lets the shown window process its pending events, so layout and the first paint are done
        // before keys or clicks arrive.
        Settle();
        return window;
    }

    kestomir::testing::CTempFolder folder;
    std::filesystem::path base;
    model::CChannelColourMap colours;
    common::CScriptedInteraction ui;
    model::SKestomirSettings settings;
};

TEST_F(ChartGui, KeysMoveTheCursorOverTheCachedPlotAndZoomRedrawsIt) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    charts::CChartModel& m = chart.Model();
    int moved = 0;
    window->onCursorMoved = [&] { ++moved; };
    ASSERT_EQ(m.Frames().size(), 2u);
    ASSERT_GT(m.RangeEnd(), 8000);
    // grab() forces a paint. The count taken after it is the baseline for telling a cursor-only
    // repaint from a full redraw of the cached plot.
    chart.grab();
    const int drawn = chart.CacheRedraws();
    ASSERT_GE(drawn, 1);
    // The steps are 1, 10 and 100 ticks, so from 0 the cursor reaches 1 + 10 + 100 = 111, which
    // reads as 1.11 s. Ctrl+Left then takes it back to 11.
    QTest::keyClick(&chart, Qt::Key_Right);
    QTest::keyClick(&chart, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&chart, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m.Cursor(), 111);
    EXPECT_EQ(m.CursorText(), "Time:1.11");
    QTest::keyClick(&chart, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m.Cursor(), 11);
    // Four key presses give four cursor-moved callbacks, one per step.
    EXPECT_EQ(moved, 4);
    chart.grab();
    EXPECT_EQ(chart.CacheRedraws(), drawn) << "a cursor step draws over the cached plot";

    // Up zooms in around the cursor. At tick 11 the cursor sits near the left edge, so the new
    // range is pinned at 0 rather than centred.
    QTest::keyClick(&chart, Qt::Key_Up);
    // The cursor near the left edge: the new range starts at the edge and is half the plot wide.
    EXPECT_EQ(m.Start(), 0);
    EXPECT_EQ(m.End(), m.ColumnToCoordinate(m.Plot().left) + (m.RangeEnd() * 500) / 1000);
    EXPECT_TRUE(chart.Action(EChartCommand::ReduceZoom)->isEnabled());
    chart.grab();
    // A zoom changes what the cached picture shows, so exactly one more redraw is expected.
    EXPECT_EQ(chart.CacheRedraws(), drawn + 1);
    // The span is taken before scrolling: Ctrl+Shift+Right must move Start while keeping this
    // width and the cursor's tick.
    const std::int64_t span = m.End() - m.Start();
    QTest::keyClick(&chart, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GT(m.Start(), 0) << "Ctrl+Shift scrolls";
    EXPECT_EQ(m.End() - m.Start(), span);
    EXPECT_EQ(m.Cursor(), 11) << "scrolling keeps the cursor";
    // Down undoes the single zoom step, which brings back the whole range and empties the history,
    // so ReduceZoom is disabled.
    QTest::keyClick(&chart, Qt::Key_Down);
    EXPECT_EQ(m.Start(), 0);
    EXPECT_EQ(m.End(), m.RangeEnd());
    EXPECT_FALSE(chart.Action(EChartCommand::ReduceZoom)->isEnabled());
}

TEST_F(ChartGui, TheZoomToolTakesARubberBandAndRightClicksStepItsType) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    charts::CChartModel& m = chart.Model();
    QString status;
    window->onStatus = [&](const QString& s) { status = s; };
    // Triggering the command arms the tool, sets the status-bar hint and starts in X-axis mode.
    // Each right click in the plot then steps X → Y → Square.
    chart.Action(EChartCommand::ZoomXAxis)->trigger();
    EXPECT_TRUE(chart.ZoomToolActive());
    EXPECT_EQ(status, charts::ui::kZoomStatusText);
    EXPECT_EQ(m.ZoomType(), charts::EZoomType::XAxis);
    const QPoint inside(m.Plot().left + 100, m.Plot().top + 100);
    QTest::mouseClick(&chart, Qt::RightButton, {}, inside);
    EXPECT_EQ(m.ZoomType(), charts::EZoomType::YAxis);
    QTest::mouseClick(&chart, Qt::RightButton, {}, inside);
    EXPECT_EQ(m.ZoomType(), charts::EZoomType::Square);
    EXPECT_EQ(chart.cursor().shape(), Qt::CrossCursor);

    // The band is dragged from right to left. The expected range is still the left column's tick
    // up to the right column's tick, and both are computed before the zoom changes the
    // column-to-tick mapping.
    const int x0 = m.Plot().left + 600, x1 = m.Plot().left + 200;
    const std::int64_t start = m.ColumnToCoordinate(x1), end = m.ColumnToCoordinate(x0);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x0, m.Plot().top + 50));
    QTest::mouseMove(&chart, QPoint(x1, m.Plot().top + 150));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x1, m.Plot().top + 150));
    EXPECT_EQ(m.Start(), start);
    EXPECT_EQ(m.End(), end);
    // In Square mode the band's 50-to-150 pixel rows also narrow the value axis, so the top
    // fraction rises above 0 and the bottom one falls below 1.
    EXPECT_GT(m.Zoom().topFraction, 0.0);
    EXPECT_LT(m.Zoom().bottomFraction, 1.0);
    // The tool disarms after one band and clears its status text. A further zoom needs the command
    // again.
    EXPECT_FALSE(chart.ZoomToolActive()) << "one rubber band per command";
    EXPECT_TRUE(status.isEmpty());
    chart.Action(EChartCommand::ReduceZoom)->trigger();
    EXPECT_EQ(m.End(), m.RangeEnd());
}

// A left click places the cursor only in the plot: one on the time labels below it or in the title line
// above it (away from the cursor's marker) leaves the cursor where it was.
TEST_F(ChartGui, OnlyAClickInThePlotPlacesTheCursor) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    charts::CChartModel& m = chart.Model();
    const int x = m.Plot().left + 300;
    // The first two points lie below the plot's bottom row, in the time labels. The third, at
    // widget row 2, is in the title line. None of them moves the cursor from 0.
    for (const int y : {m.Plot().bottom + 13, m.Plot().bottom + 1, 2}) {
        QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_EQ(m.Cursor(), 0) << "a click at row " << y;
    }
    // The plot's bottom row still counts as inside the plot.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, m.Plot().bottom));
    EXPECT_EQ(m.Cursor(), m.ColumnToCoordinate(x));
}

TEST_F(ChartGui, SecondCursorMeasuresAndParallelModeStacksTheFrames) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    charts::CChartModel& m = chart.Model();
    const int y = m.Plot().top + 40;
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(m.Plot().left + 100, y));
    // The first click places the primary cursor. With the second cursor on, the next click places
    // only the second one and the first stays where it was.
    const std::int64_t first = m.Cursor();
    EXPECT_EQ(first, m.ColumnToCoordinate(m.Plot().left + 100));
    chart.Action(EChartCommand::SecondCursor)->trigger();
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(m.Plot().left + 400, y));
    EXPECT_EQ(m.Cursor(), first);
    EXPECT_EQ(m.SecondCursor(), m.ColumnToCoordinate(m.Plot().left + 400));
    // Builds the expected readout from ticks at 100 per second: both positions, then the
    // difference as second minus first, each with two decimals.
    char expected[96];
    std::snprintf(expected, sizeof expected, "Time:%3.2f :: %3.2f, D= %3.2f", first / 100.0,
                  m.SecondCursor() / 100.0, (m.SecondCursor() - first) / 100.0);
    EXPECT_EQ(m.CursorText(), expected);

    // The cursor is dragged by its top marker: 8 pixels beside it grabs, 10 does not.
    const int cx = *m.CursorColumn();
    chart.Action(EChartCommand::SecondCursor)->trigger();
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(cx + 8, m.Plot().top - 5));
    QTest::mouseMove(&chart, QPoint(cx + 300, m.Plot().top - 5));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(cx + 300, m.Plot().top - 5));
    EXPECT_EQ(m.Cursor(), m.ColumnToCoordinate(cx + 300));
    EXPECT_FALSE(m.GrabsCursor(*m.CursorColumn() + 10, m.Plot().top - 5));

    // Zooming in first gives a non-empty zoom history, which is needed to see that switching to
    // parallel mode clears it.
    QTest::keyClick(&chart, Qt::Key_Up);
    ASSERT_TRUE(m.CanReduceZoom());
    chart.Action(EChartCommand::ParallelMode)->trigger();
    EXPECT_TRUE(m.Parallel());
    EXPECT_TRUE(window->Document().Parallel());
    EXPECT_FALSE(m.CanReduceZoom()) << "switching parallel mode empties the zoom history";
    EXPECT_FALSE(chart.Action(EChartCommand::ReduceZoom)->isEnabled());
    // In parallel mode the two frames get separate bands, with the first ending at or above the
    // row where the second begins. The left margin is then 70 pixels.
    const auto rects = m.FrameRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_LE(rects[0].bottom, rects[1].top);
    EXPECT_EQ(m.LeftMargin(), 70);
    chart.Action(EChartCommand::ZoomXAxis)->trigger();
    EXPECT_EQ(m.ZoomType(), charts::EZoomType::YAxis) << "parallel mode zooms the value axis only";
}

TEST_F(ChartGui, LapCommandsMoveTheChartAndKeepItsFrames) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    // The edited top of the range must survive a lap change. The move must swap the frames' lap
    // channels rather than rebuild the frames.
    chart.Model().Frames()[0]->top = 222;  // an edited range survives the move
    chart.Action(EChartCommand::NextLap)->trigger();
    Settle();
    ASSERT_NE(window->View().LapChannel(), nullptr);
    EXPECT_EQ(window->View().LapChannel()->lapId, 3);
    ASSERT_EQ(chart.Model().Frames().size(), 2u);
    // After the move each of the two frames holds exactly one channel, and it belongs to lap 3.
    for (const auto& frame : chart.Model().Frames()) {
        ASSERT_EQ(frame->Channels().size(), 1u);
        EXPECT_EQ(frame->Channels()[0]->lapId, 3);
    }
    EXPECT_EQ(chart.Model().Frames()[0]->top, 222);
    chart.Action(EChartCommand::PreviousLap)->trigger();
    EXPECT_EQ(window->View().LapChannel()->lapId, 2);
    chart.grab();
    // No message box may appear while moving between laps or repainting.
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(ChartGui, ATimeChartWithoutAnActiveLapSaysSo) {
    auto window = Open(model::EChartKind::TimeHistory, {}, {});
    // Without a lap, the paint options carry the "active lap required" message and add "(No Active
    // Lap)" as a second title line. Drawing that needs one cached redraw.
    const charts::ui::SChartPaintOptions options = window->Chart()->PaintOptions();
    EXPECT_EQ(options.message, charts::ui::kActiveLapRequiredText);
    EXPECT_TRUE(options.title.ends_with("\n(No Active Lap)"));
    window->Chart()->grab();
    EXPECT_EQ(window->Chart()->CacheRedraws(), 1);

    // Inserting a lap needs the active lap: the program's message for that, captioned as an error.
    EXPECT_FALSE(window->Chart()->InsertLapAtCursor());
    ASSERT_FALSE(ui.records.empty());
    EXPECT_EQ(ui.records.back().text, "GetActiveLap returned false");
    EXPECT_EQ(ui.records.back().caption, "Error");
    EXPECT_EQ(ui.records.back().icon, common::EIcon::Error);
}

TEST_F(ChartGui, InsertLapSplitsTheRecordingAndARefusalKeepsTheChart) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    int inserted = 0;
    window->onLapInserted = [&] { ++inserted; };
    recording::CDataFile before;
    // The lap count is read and the file closed before the split. A fresh CDataFile is opened
    // afterwards, so the lap table is read from the rewritten recording.
    ASSERT_TRUE(before.Open(base, true) && before.LoadLapTable());
    const int laps = before.LapCount();
    before.Close();
    // The cursor is at tick 3000 of lap 2. After the split the lap table has one more entry, and
    // the entry at index 1 is 3000 ticks long.
    chart.Model().SetCursor(3000);
    ASSERT_TRUE(chart.InsertLapAtCursor()) << (ui.MessageTexts().empty() ? "" : ui.MessageTexts().back());
    EXPECT_EQ(inserted, 1);
    recording::CDataFile after;
    ASSERT_TRUE(after.Open(base, true) && after.LoadLapTable());
    EXPECT_EQ(after.LapCount(), laps + 1);
    EXPECT_EQ(after.Laps()[1].ticks, 3000);
    after.Close();

    // A recording that is gone refuses the split: a message, and the chart stays.
    std::filesystem::remove(base.string() + ".dtt");
    EXPECT_FALSE(chart.InsertLapAtCursor());
    EXPECT_EQ(inserted, 1);
    EXPECT_FALSE(ui.MessageTexts().empty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ChartGui, ConfigureOpensTheGroupsWindow) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed"});
    QString seen;
    // The Configure action runs a modal dialog and blocks inside its event loop. The zero-delay
    // timer fires inside that loop, records the dialog's object name and rejects it so that
    // trigger() can return.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            seen = dialog->objectName();
            dialog->reject();
        }
    });
    window->Chart()->Action(EChartCommand::Configure)->trigger();
    EXPECT_EQ(seen, "groupsWindow");
}

TEST_F(ChartGui, GroupsWindowShowsHidesEditsAndAutorangesFrames) {
    charts::CChartModel m(charts::EAxisMode::Time);
    std::vector<std::unique_ptr<recording::CLapData>> laps;
    // Thirteen channels with keys K0 to K12 go straight into a model with no window. Each gets its
    // own frame, and the thirteenth starts hidden.
    for (int i = 0; i < 13; ++i) {
        laps.push_back(MakeLap({1.5f, -2.25f, 7.0f}, "K" + std::to_string(i)));
        m.AddLapChannel(*laps.back());
    }
    ASSERT_FALSE(m.Frames()[12]->visible);
    charts::ui::CGroupsDialog dialog(m, settings, ui);
    QListWidget* list = dialog.List();
    ASSERT_EQ(list->count(), 13);
    EXPECT_EQ(list->item(0)->text(), "K0 (-50.000-50.000)");
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    // Checking a thirteenth frame is undone at once, with "Only 12 selections". Once frame 3 is
    // unchecked, the same check on frame 12 goes through.
    list->item(12)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(12)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(m.Frames()[12]->visible);
    ASSERT_FALSE(ui.MessageTexts().empty());
    EXPECT_EQ(ui.MessageTexts().back(), "Only 12 selections");
    list->item(3)->setCheckState(Qt::Unchecked);
    list->item(12)->setCheckState(Qt::Checked);
    EXPECT_TRUE(m.Frames()[12]->visible);
    EXPECT_FALSE(m.Frames()[3]->visible);

    // Auto: the first lap channel's extremes and "auto" under the key; off: the descriptor and empty.
    list->setCurrentRow(1);
    dialog.AutoCheck()->click();
    EXPECT_EQ(dialog.RangeEdit()->text(), "-2.250");
    EXPECT_EQ(dialog.ToEdit()->text(), "7.000");
    EXPECT_EQ(settings.autorange["K1"], "auto");
    EXPECT_EQ(list->item(1)->text(), "K1 (-2.250-7.000)");
    dialog.AutoCheck()->click();
    EXPECT_EQ(dialog.RangeEdit()->text(), "-50.000");
    EXPECT_EQ(settings.autorange["K1"], "");

    // Edits go into the frame selected before when another is chosen; Ok stores the last one.
    dialog.NameEdit()->setText("Boost");
    dialog.RangeEdit()->setText("0");
    dialog.ToEdit()->setText("2.5");
    list->setCurrentRow(2);
    EXPECT_EQ(m.Frames()[1]->text, "Boost");
    EXPECT_EQ(m.Frames()[1]->bottom, 0.0);
    EXPECT_EQ(m.Frames()[1]->top, 2.5);
    // The OK button commits the current row. The valid "-1" is applied as the bottom, while the
    // unreadable top keeps its value of 50.
    dialog.ToEdit()->setText("not a number");
    dialog.RangeEdit()->setText("-1");
    dialog.OkButton()->click();
    EXPECT_EQ(m.Frames()[2]->bottom, -1.0);
    EXPECT_EQ(m.Frames()[2]->top, 50.0) << "a text that is no number leaves the value";

    // Texts the C library reads as numbers that are not finite leave the value too.
    for (const char* text : {"inf", "-infinity", "nan", "NAN", "1e999"}) {
        list->setCurrentRow(2);
        dialog.RangeEdit()->setText(text);
        dialog.ToEdit()->setText(text);
        list->setCurrentRow(3);
        EXPECT_EQ(m.Frames()[2]->bottom, -1.0) << text;
        EXPECT_EQ(m.Frames()[2]->top, 50.0) << text;
    }
}

TEST_F(ChartGui, LayoutsAreSavedAndLoadedByName) {
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed"});
    charts::CChartModel& m = window->Chart()->Model();
    m.Frames()[1]->text = "Revs";
    m.Frames()[1]->top = 9000;
    {
        charts::ui::CLayoutsDialog dialog(m, settings.layoutFolder, ui);
        dialog.NameEdit()->setText("race");
        ASSERT_TRUE(dialog.SaveNamed());
        ASSERT_EQ(dialog.List()->count(), 1);
        EXPECT_EQ(dialog.List()->item(0)->text(), "race");
        // A name that would leave the layout folder is refused.
        dialog.NameEdit()->setText("../escape");
        EXPECT_FALSE(dialog.SaveNamed());
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(settings.layoutFolder) / "race.lay"));
    // The frames are changed after saving, so a successful load has to put back "Revs" and 9000.
    m.Frames()[1]->text = "changed";
    m.Frames()[1]->top = 1;
    charts::ui::CLayoutsDialog dialog(m, settings.layoutFolder, ui);
    dialog.List()->setCurrentRow(0);
    ASSERT_TRUE(dialog.LoadSelected());
    ASSERT_EQ(m.Frames().size(), 2u);
    EXPECT_EQ(m.Frames()[1]->text, "Revs");
    EXPECT_EQ(m.Frames()[1]->top, 9000);
    EXPECT_EQ(m.Frames()[1]->Channels().size(), 1u) << "the lap channels join the frames of their keys";

    // A damaged layout is refused with a message and changes nothing.
    std::ofstream(std::filesystem::path(settings.layoutFolder) / "bad.lay") << "garbage";
    dialog.NameEdit()->setText("bad");
    EXPECT_FALSE(dialog.LoadSelected());
    EXPECT_EQ(m.Frames().size(), 2u);
}

TEST_F(ChartGui, DistanceChartOfTwoLapsWithCursors) {
    // A distance chart of laps 2 and 3 with Speed only. Both laps share one frame, and each lap's
    // distance comes from its own speed.
    auto window = Open(model::EChartKind::SpaceHistory, {2, 3}, {"Speed"});
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    charts::CChartModel& m = chart.Model();
    EXPECT_TRUE(ui.MessageTexts().empty());
    ASSERT_EQ(m.Frames().size(), 1u);
    ASSERT_EQ(m.Frames()[0]->Channels().size(), 2u);
    for (const auto* lap : m.Frames()[0]->Channels()) {
        EXPECT_EQ(lap->distance.size(), lap->Count()) << "the distance comes from the speed channel";
        EXPECT_GT(lap->lapDistance, 3000u);
    }
    // The axis runs to the longer of the two lap distances, so both curves fit.
    EXPECT_EQ(m.RangeEnd(),
              std::max(m.Frames()[0]->Channels()[0]->lapDistance, m.Frames()[0]->Channels()[1]->lapDistance));
    m.SetCursor(1200);
    chart.Action(EChartCommand::SecondCursor)->trigger();
    m.SetSecondCursor(1850);
    // The readout gives both positions in whole units, and D= -650.00 is 1200 minus 1850.
    EXPECT_EQ(m.CursorText(), "Space:1200 :: 1850, D= -650.00");
    EXPECT_EQ(chart.CursorDistance(), 1200u);
    chart.update();
    const std::string written =
        kestomir::testing::SaveScreenshot(*window, nullptr, "kestomir-chart-distance.png");
    EXPECT_FALSE(written.empty());
    // The picture: the cursor column inverted (yellow over the black plot between the curves' rows).
    const QImage shot = chart.grab().toImage();
    const int cx = *m.CursorColumn();
    // The cursor column inverts the black plot to yellow wherever no curve crosses it, which
    // should be more than half the column's rows.
    int yellow = 0;
    for (int y = m.Plot().top; y <= m.Plot().bottom; ++y) yellow += shot.pixel(cx, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, m.Plot().Height() / 2);
}

TEST_F(ChartGui, ADistanceChartWithoutASpeedChannelSaysSo) {
    // This recording has no speed channel, so a distance chart cannot get a distance. It shows the
    // "no space channel" text and leaves the channel's distance empty.
    kestomir::testing::WriteRecording(folder / "nospeed");
    base = folder / "nospeed";
    auto window = Open(model::EChartKind::SpaceHistory, {1}, {"Engine speed"});
    ASSERT_FALSE(ui.MessageTexts().empty());
    EXPECT_EQ(ui.MessageTexts().back(), charts::kNoSpaceChannelText);
    EXPECT_TRUE(window->Chart()->Model().Frames()[0]->Channels()[0]->distance.empty());
    window->Chart()->grab();  // drawn without a distance axis, without reading out of range
}

TEST_F(ChartGui, TimeChartScreenshot) {
    // Set before Open so the load gives RPM an automatic range.
    settings.autorange["RPM"] = "auto";
    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed", "Engine Speed", "Throttle"});
    charts::CChartModel& m = window->Chart()->Model();
    m.SetCursor(2400);
    const std::string written =
        kestomir::testing::SaveScreenshot(*window, nullptr, "kestomir-chart-time.png");
    EXPECT_FALSE(written.empty());
}

// The layout built from lap 2 of the example, as the Build Track dialog builds it.
charts::CTrack BuildNorthfield(const std::filesystem::path& base, charts::ui::CBuildTrackDlg& dialog) {
    // The Build Track dialog's gain and flip settings are kept, so a caller can set them before
    // calling this function and they become part of the built track.
    dialog.SelectLap({base, 2});
    dialog.ExpressionEdit()->setText("Lateral G");
    EXPECT_TRUE(dialog.RebuildTrack());
    return dialog.Track();
}

TEST_F(ChartGui, BuildTrackDialogRebuildsSavesAndKeepsPointsOnAMissingChannel) {
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    QStringList texts;
    for (auto* l : dialog.findChildren<QLabel*>()) texts << l->text();
    for (auto* b : dialog.findChildren<QAbstractButton*>()) texts << b->text();
    // The "&" in each text marks the keyboard mnemonic, and the labels are compared with it
    // included.
    for (const char* t :
         {"Flip &Horizontal", "Flip &Vertical", "&Angle:", "&Select Data File...", "Lateral G &Expression :",
          "Lateral G &Gain :", "Lateral G &Offset :", "&Rebuild Track", "&Save Track"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_EQ(dialog.Information()->text(), "(Undefined)");
    dialog.FlipHorizontal()->setChecked(true);
    dialog.GainEdit()->setText("1.5");
    const charts::CTrack built = BuildNorthfield(base, dialog);
    ASSERT_GT(built.points.size(), 1000u);
    EXPECT_EQ(built.trackName, "NORTHFIELD CIRCUIT");
    // The dialog stores the lateral-G expression with a leading "#". A second load hands it back
    // without that mark.
    EXPECT_EQ(built.lateralG, "#Lateral G");
    EXPECT_EQ(built.flipHorizontal, 1);
    EXPECT_EQ(built.lateralGGain, 1.5);
    EXPECT_TRUE(dialog.Information()->text().endsWith("\nLap:2"));
    EXPECT_EQ(dialog.Information()->text().toStdString(), built.InformationText());

    const auto path = folder / "north.trk";
    // Saving and loading the file must give back the same points and the same expression.
    ASSERT_TRUE(dialog.SaveTrack(path));
    const auto loaded = charts::CTrack::LoadFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->points, built.points);
    EXPECT_EQ(loaded->lateralG, "#Lateral G");

    // Neither a channel nor a formula: the loader's message, as a formula channel shows it.
    dialog.ExpressionEdit()->setText("No Such Channel");
    EXPECT_FALSE(dialog.RebuildTrack());
    // A fresh loader given the same marked expression refuses it in the same way, so its LastError
    // is the exact message the dialog must have shown.
    model::CLapChannelLoader loader;
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(base, true));
    ASSERT_EQ(loader.Load(file, 2, "#No Such Channel", model::CLapChannelLoader::EDistance::None, nullptr),
              nullptr);
    EXPECT_EQ(ui.MessageTexts().back(), loader.LastError());
    EXPECT_EQ(dialog.Track().points, built.points) << "the layout keeps its points";
    // A gain that is no finite number is refused before anything is loaded; the layout keeps its gain.
    dialog.ExpressionEdit()->setText("Lateral G");
    // A gain that is not a finite number is refused before any loading, with one shared message.
    // The track keeps the gain of 1.5 from the earlier build.
    for (const char* gain : {"x", "nan", "inf"}) {
        dialog.GainEdit()->setText(gain);
        EXPECT_FALSE(dialog.RebuildTrack()) << gain;
        EXPECT_EQ(ui.MessageTexts().back(), "Gain, offset and angle must be numbers") << gain;
        EXPECT_EQ(dialog.Track().lateralGGain, 1.5) << gain;
    }
    // The gain is set back to a valid value so the following save can fail only because of its
    // path.
    dialog.GainEdit()->setText("1.5");
    // An unwritable place: the track's own message.
    EXPECT_FALSE(dialog.SaveTrack(folder / "missing" / "x.trk"));
    // rfind with a position of 0 finds a match only at the start, so this checks the message
    // begins with "Unable to open '".
    EXPECT_EQ(ui.MessageTexts().back().rfind("Unable to open '", 0), 0u);
}

// One lap of 40 s at 100 per second: "Speed" (ID SPEED) between 60 and 140 km/h, "Lateral G" (LATG, signed
// hundredths of a g) swinging both ways, and "Double G" (LAT2) holding twice LATG's raw values.
void WriteLateralRecording(const std::filesystem::path& base) {
    // LAT2 copies LATG's settings (signed, 0.01 gain, 100 per second once the rate is set) and
    // then changes only its ID, name and range, so its values are exactly twice LATG's.
    recording::SChannelDescriptor speed, latg, lat2;
    speed.id = "SPEED";
    speed.longName = "Speed";
    speed.unit = "km/h";
    speed.gain = 0.1f;
    speed.max = 300;
    latg.id = "LATG";
    latg.longName = "Lateral G";
    latg.signedByte = 1;
    latg.gain = 0.01f;
    latg.min = -3;
    latg.max = 3;
    lat2 = latg;
    lat2.id = "LAT2";
    lat2.longName = "Double G";
    lat2.min = -6;
    lat2.max = 6;
    for (auto* c : {&speed, &latg, &lat2}) c->rate = 100;
    recording::SHeaderInfo header;
    header.identification = "TEST ";
    header.place = "Oldtown";
    header.driver = "Ann";
    header.dateTime = 1700000000;
    recording::CRecordingWriter writer(1, header, {speed, latg, lat2});
    // 4000 ticks at 100 per second make the 40-second lap. Speed's raw values run from 600 to
    // 1400, which times 0.1 gives 60 to 140 km/h.
    const int ticks = 4000;
    std::vector<std::vector<std::uint16_t>> samples(3);
    for (int k = 0; k < ticks; ++k) {
        samples[0].push_back(static_cast<std::uint16_t>(1000 + 400 * std::sin(k * 0.003)));
        // 120·sin + 40·cos stays within ±160 hundredths. Doubled, that is ±320, so both values fit
        // an int16. The int16 is then stored as a uint16 with the same bit pattern.
        const auto g = static_cast<std::int16_t>(120 * std::sin(k * 0.011) + 40 * std::cos(k * 0.029));
        samples[1].push_back(static_cast<std::uint16_t>(g));
        samples[2].push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(2 * g)));
    }
    ASSERT_TRUE(writer.Save(base, writer.EncodeLap(ticks, samples), nullptr));
}

// The points of a lap rebuilt by the dialog with an expression; empty when the rebuild is refused.
std::vector<charts::STrackPoint> Rebuilt(charts::ui::CBuildTrackDlg& dialog, const std::string& expression) {
    dialog.ExpressionEdit()->setText(QString::fromStdString(expression));
    if (!dialog.RebuildTrack()) return {};
    return dialog.Track().points;
}

// The points kestomir-cli track build writes for the lap with --lateral-g.
std::vector<charts::STrackPoint> BuiltByCli(const std::filesystem::path& base, const std::string& lateralG,
                                            const std::filesystem::path& out) {
    // Runs the CLI in the output's folder for lap 1. A non-zero exit or a file that fails to load
    // gives empty points.
    const kestomir::testing::SRun run =
        kestomir::testing::RunProgram(KESTOMIR_CLI,
                                      {"track", "build", base.string() + ".dtt", "--lap", "1", "--out",
                                       out.string(), "--lateral-g", lateralG},
                                      out.parent_path());
    if (run.status != 0) return {};
    const auto track = charts::CTrack::LoadFile(out);
    return track ? track->points : std::vector<charts::STrackPoint>{};
}

TEST_F(ChartGui, BuildTrackDialogLoadsTheLateralGAsAFormulaChannel) {
    base = folder / "lateral";
    WriteLateralRecording(base);
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    dialog.SelectLap({base, 1});
    // Single and doubled lateral G must give different layouts. Otherwise the formula comparisons
    // below could not tell the two apart.
    const auto single = Rebuilt(dialog, "LATG");
    const auto doubled = Rebuilt(dialog, "Double G");
    ASSERT_GT(doubled.size(), 3000u);
    ASSERT_NE(doubled, single) << "the doubled lateral G turns the car differently";

    // An ID times 2, 2 times a quoted long name, and the lower-case ID "lat2" all load the doubled
    // values. Each is stored with the "#" mark in front.
    for (const char* expression : {"LATG * 2", "2 * \"Lateral G\"", "lat2"}) {
        EXPECT_EQ(Rebuilt(dialog, expression), doubled) << expression;
        EXPECT_EQ(dialog.Track().lateralG, std::string("#") + expression);
    }
    // A formula that only names a channel is that channel.
    EXPECT_EQ(Rebuilt(dialog, "\"Lateral G\""), single);
    EXPECT_EQ(Rebuilt(dialog, "LATG * 2"), BuiltByCli(base, "#LATG * 2", folder / "cli.trk"))
        << "the dialog and kestomir-cli track build load a formula the same way";
    // The track name is the recording's place upper-cased ("Oldtown" becomes "OLDTOWN"). The speed
    // channel is found by its long name.
    EXPECT_EQ(dialog.Track().trackName, "OLDTOWN");
    EXPECT_EQ(dialog.Track().speed, "Speed");
}

TEST_F(ChartGui, BuildTrackDialogCallsAStoredFunctionOfTheGivenStores) {
    base = folder / "lateral";
    WriteLateralRecording(base);
    const std::filesystem::path config = folder / "Config";
    std::filesystem::create_directories(config);
    {
        math::CMathFunctionStore functions;
        math::CMathConstantStore constants;
        ASSERT_TRUE(functions.Open(config));
        ASSERT_TRUE(constants.Open(config));
        std::string error;
        ASSERT_TRUE(constants.Define({"TWO", 2.0, ""}, &error)) << error;
        ASSERT_TRUE(functions.Define({"AccelG", "LATG * TWO", -6, 6, 2, "g", ""},
                                     math::CMathNames(functions, constants), &error))
            << error;
    }
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    dialog.SelectLap({base, 1});
    const auto doubled = Rebuilt(dialog, "LAT2");
    ASSERT_FALSE(doubled.empty());

    // Until this loader is given, the dialog cannot call "@AccelG". With it, AccelG works out as
    // LATG × TWO = LATG × 2, which equals LAT2.
    model::CLapChannelLoader loader(config, &settings);
    dialog.SetChannelLoader(&loader);
    EXPECT_EQ(Rebuilt(dialog, "@AccelG"), doubled);
    EXPECT_EQ(dialog.Track().lateralG, "#@AccelG");
    // "@AccelG / TWO * 2" is LATG × 2 ÷ 2 × 2, which is still LATG × 2, so the constant TWO
    // resolves from the same stores.
    EXPECT_EQ(Rebuilt(dialog, "@AccelG / TWO * 2"), doubled) << "the stores' constants count too";
    // Saved and shown again, the layout's expression comes back without the mark.
    dialog.SetTrack(dialog.Track());
    EXPECT_EQ(dialog.ExpressionEdit()->text(), "@AccelG / TWO * 2");
}

// Defines a stored function in the math stores of a configuration folder.
void DefineFunction(const std::filesystem::path& config, const std::string& name,
                    const std::string& expression) {
    // Creates the folder if needed and defines the function with a -6 to 6 range and 2 decimals in
    // "g". An assertion fails the calling test if either store will not open or the definition is
    // refused.
    std::filesystem::create_directories(config);
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    ASSERT_TRUE(functions.Open(config));
    ASSERT_TRUE(constants.Open(config));
    std::string error;
    ASSERT_TRUE(functions.Define({name, expression, -6, 6, 2, "g", ""},
                                 math::CMathNames(functions, constants), &error))
        << error;
}

// "Build Track..." of a track window, the dialog driven while it is open: the lap chosen, the expression
// rebuilt; its points (empty when refused).
std::vector<charts::STrackPoint> BuildFromTrackWindow(charts::ui::CTrackWindow& window,
                                                      const std::filesystem::path& base,
                                                      const std::string& expression) {
    std::vector<charts::STrackPoint> points;
    bool driven = false;
    // ShowBuildTrack blocks in the modal dialog, so the zero-delay timer drives the dialog from
    // inside its loop. "driven" stays false if no Build Track dialog was the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<charts::ui::CBuildTrackDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        driven = true;
        points = Rebuilt(*dialog, "Double G");  // a layout to start from, so a refusal shows
        dialog->SelectLap({base, 1});
        // This overwrites the points of the first rebuild. A refusal leaves them empty even though
        // the dialog still holds the earlier layout.
        points = Rebuilt(*dialog, expression);
        dialog->accept();
    });
    window.ShowBuildTrack();
    EXPECT_TRUE(driven) << "the dialog was open";
    return points;
}

// "Build Track..." of a track window with "&Select Data File..." clicked once; the dialog's information text
// after it.
QString SelectFromTrackWindow(charts::ui::CTrackWindow& window) {
    QString information;
    QObject guard;
    // The guard is the timer's context object. If the function returns before the timer fires, the
    // guard's destruction discards the call, so the lambda never runs on dead locals.
    QTimer::singleShot(0, &guard, [&] {
        auto* dialog = dynamic_cast<charts::ui::CBuildTrackDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->findChild<QPushButton*>("selectDataFile")->click();
        information = dialog->Information()->text();
        dialog->accept();
    });
    window.ShowBuildTrack();
    return information;
}

// Without the program's chooser the track window's dialog asks for a file and a lap number; a chooser given
// to the window is asked instead, over the dialog.
TEST_F(ChartGui, SelectDataFileAsksForAFileAndALapUnlessTheTrackWindowHasAChooser) {
    charts::ui::CTrackWindow window(settings, ui);
    const struct {
        const char* lap;
        const char* information;  // how the text ends
    } asked[] = {{"2", "\nLap:2"}, {"0", "(Undefined)"}, {"x", "(Undefined)"}};
    for (const auto& c : asked) {
        // The scripted answers are queued per case. Finding both queues empty afterwards shows
        // that the file and the lap number were each asked once.
        ui.files = {(folder / "north.dtt").string()};
        ui.texts = {std::string(c.lap)};
        const QString information = SelectFromTrackWindow(window);
        EXPECT_TRUE(information.endsWith(c.information)) << c.lap;
        EXPECT_TRUE(ui.files.empty() && ui.texts.empty()) << c.lap << ": the file and the lap were asked";
    }

    bool overTheDialog = false;
    int asks = 0;
    // With a chooser set, the dialog asks it once, passing itself as parent while visible. No
    // scripted question is recorded, and lap 3 is selected.
    window.chooseLap = [&](QWidget* over) -> std::optional<charts::ui::SChosenLap> {
        overTheDialog = dynamic_cast<charts::ui::CBuildTrackDlg*>(over) != nullptr && over->isVisible();
        ++asks;
        return charts::ui::SChosenLap{base, 3};
    };
    const std::size_t records = ui.records.size();
    EXPECT_TRUE(SelectFromTrackWindow(window).endsWith("\nLap:3"));
    EXPECT_EQ(asks, 1);
    EXPECT_TRUE(overTheDialog) << "the chooser opens over the dialog";
    EXPECT_EQ(ui.records.size(), records) << "no file or lap question";
    window.chooseLap = [](QWidget*) { return std::optional<charts::ui::SChosenLap>(); };
    EXPECT_EQ(SelectFromTrackWindow(window), "(Undefined)") << "nothing chosen, nothing selected";
}

TEST_F(ChartGui, TheTrackWindowsDialogTakesTheActiveDocumentsLoaderElseTheConfigurationFolders) {
    base = folder / "lateral";
    WriteLateralRecording(base);
    // The same name is defined with different bodies in two folders: twice LATG in Config, LATG
    // alone in Other. The result shows which folder's stores were used.
    DefineFunction(folder / "Config", "AccelG", "LATG * 2");
    DefineFunction(folder / "Other", "AccelG", "LATG");
    charts::ui::CBuildTrackDlg plain(ui, settings.tracksFolder, settings.dataFolder);
    plain.SelectLap({base, 1});
    const auto doubled = Rebuilt(plain, "LAT2");
    const auto single = Rebuilt(plain, "LATG");
    ASSERT_FALSE(doubled.empty());

    charts::ui::CTrackWindow window(settings, ui);
    window.SetConfigFolder(folder / "Config");
    EXPECT_EQ(BuildFromTrackWindow(window, base, "@AccelG"), doubled);

    // A chart's document brings the program's loader, with its own stores.
    model::CLapChannelLoader programs(folder / "Other", &settings);
    model::CChartDocument document(model::EChartKind::TimeHistory, colours, ui);
    document.SetChannelLoader(&programs);
    window.SetDocument(&document);
    // Once a document with its own loader is attached, its stores from Other win over the window's
    // configuration folder, and "@AccelG" gives the single lateral G.
    EXPECT_EQ(BuildFromTrackWindow(window, base, "@AccelG"), single);
}

// "Build Track..." takes the speed channel as the distance does: a recording logging its speed under a
// configured alias only (here "SPD") builds a layout; without the alias it has no speed channel.
TEST_F(ChartGui, TheTrackWindowsDialogFindsTheSpeedChannelByItsAlias) {
    base = folder / "aliased";
    ASSERT_TRUE(kestomir::testing::WriteRecording(base));
    charts::ui::CTrackWindow window(settings, ui);
    // With no aliases the recording has no speed channel, so the build is refused with "Unable to
    // find Speed channel". With "SPD" listed, the same lap builds 6000 points.
    settings.speedAliases.clear();
    EXPECT_TRUE(BuildFromTrackWindow(window, base, "RPM").empty());
    EXPECT_EQ(ui.records.back().text, "Unable to find Speed channel");
    settings.speedAliases = {"SPD"};
    EXPECT_EQ(BuildFromTrackWindow(window, base, "RPM").size(), 6000u);
}

TEST_F(ChartGui, BuildTrackDialogShowsTheLoadersMessageAndKeepsThePreviousTrack) {
    base = folder / "lateral";
    WriteLateralRecording(base);
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    dialog.SelectLap({base, 1});
    // Shown, so the check that the dialog stays visible after each refusal means something.
    dialog.show();
    const auto built = Rebuilt(dialog, "Double G");
    ASSERT_FALSE(built.empty());
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(base, true));
    auto* rebuild = dialog.findChild<QPushButton*>("rebuild");
    ASSERT_NE(rebuild, nullptr);
    // Each expression fails in a different way. A fresh loader, given the "#" form the dialog
    // uses, confirms the refusal and supplies the expected text. One click must add exactly one
    // error message and keep the earlier track.
    for (const char* expression : {"LATG *", "NOSUCH * 2", "@Missing", "SMOOTH(LATG)"}) {
        model::CLapChannelLoader loader;
        ASSERT_EQ(loader.Load(file, 1, std::string("#") + expression,
                              model::CLapChannelLoader::EDistance::None, nullptr),
                  nullptr)
            << expression;
        ASSERT_FALSE(loader.LastError().empty());
        const std::size_t before = ui.records.size();
        dialog.ExpressionEdit()->setText(expression);
        QTest::mouseClick(rebuild, Qt::LeftButton);
        ASSERT_EQ(ui.records.size(), before + 1) << expression << ": one message";
        EXPECT_EQ(ui.records.back().text, loader.LastError()) << expression;
        EXPECT_EQ(ui.records.back().caption, "Error");
        EXPECT_EQ(dialog.Track().points, built) << expression << ": the previous track stays";
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(ChartGui, TrackWindowShowsThePlacesDefaultLayoutWithTheCursorMarker) {
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    const charts::CTrack built = BuildNorthfield(base, dialog);
    std::filesystem::create_directories(settings.tracksFolder);
    // Saving the built layout into the tracks folder and mapping the recording's place to it makes
    // it the default the track window picks.
    ASSERT_TRUE(built.SaveFile(std::filesystem::path(settings.tracksFolder) / "north.trk"));
    settings.defaultTracks["NORTHFIELD CIRCUIT"] = "north.trk";

    auto window = Open(model::EChartKind::TimeHistory, {2}, {"Speed"});
    charts::ui::CTrackWindow track(settings, ui);
    track.resize(400, 420);
    track.SetDocument(&window->Document());
    ASSERT_NE(track.Layout(), nullptr);
    EXPECT_EQ(track.Combo()->currentText(), "north.trk");
    EXPECT_EQ(track.Layout()->points, built.points);

    // The chart's cursor in time; the track takes its distance.
    charts::ui::CHistoryChartWidget& chart = *window->Chart();
    // The chart's cursor moves in time. The callback passes the chart's distance at that tick to
    // the track, so tick 4001 after Right shows distance[4001].
    window->onCursorMoved = [&] { track.SetCursorDistance(chart.CursorDistance()); };
    chart.Model().SetCursor(4000);
    QTest::keyClick(&chart, Qt::Key_Right);
    const recording::CLapData* lap = window->View().LapChannel();
    // Only the time chart's distance array gives the track a position. It must be filled because
    // the track window needs it.
    ASSERT_FALSE(lap->distance.empty())
        << "the time chart's lap has its distance from the track window's need";
    EXPECT_EQ(track.Area()->Distance(), lap->distance[4001]);
    track.show();
    Settle();
    const QImage picture = track.Area()->grab().toImage();
    const auto [x, y] = track.Area()->MarkerPosition();
    EXPECT_EQ(std::make_pair(x, y),
              built.PointPosition(lap->distance[4001], 0, 0, track.Area()->width(), track.Area()->height()));
    // The marker's centre is or-ed over the picture: its red and green are full.
    EXPECT_EQ(picture.pixel(x, y) & 0x00FFFF00u, 0x00FFFF00u);
    EXPECT_EQ(picture.pixel(2, 2), qRgb(192, 192, 192));
    // Both widgets are placed side by side in one parent for a single screenshot. They are
    // detached afterwards because a QWidget deletes its children on destruction, and this one goes
    // before the window and the track.
    QWidget shot;
    shot.resize(1480, 520);
    window->setParent(&shot);
    track.setParent(&shot);
    window->setGeometry(0, 0, 1080, 520);
    track.setGeometry(1080, 0, 400, 520);
    EXPECT_FALSE(kestomir::testing::SaveScreenshot(shot, nullptr, "kestomir-track-window.png").empty());
    window->setParent(nullptr);
    track.setParent(nullptr);
}

}  // namespace

namespace {

TEST_F(ChartGui, TheMainWindowsTrackWindowFollowsTheActiveChartAndInsertLapReopensTheFileManager) {
    charts::ui::CBuildTrackDlg dialog(ui, settings.tracksFolder, settings.dataFolder);
    const charts::CTrack built = BuildNorthfield(base, dialog);
    std::filesystem::create_directories(settings.tracksFolder);
    ASSERT_TRUE(built.SaveFile(std::filesystem::path(settings.tracksFolder) / "north.trk"));
    // An in-memory settings store with every default folder inside the temporary folder. Start
    // must return nothing before the frame is built.
    common::CMemorySettingsStore store;
    model::CApplicationState state(
        store,
        model::SDefaultFolders{folder.Path().string(), settings.layoutFolder, settings.tracksFolder,
                               (folder / "Config").string()},
        folder.Path());
    ASSERT_TRUE(state.Start().empty());
    state.Settings().defaultTracks["NORTHFIELD CIRCUIT"] = "north.trk";
    app::CMainFrame frame(state, ui);
    frame.show();
    QAction* toggle = frame.Action(app::ECommand::TrackWindow);
    ASSERT_TRUE(toggle->isEnabled());
    toggle->trigger();
    Settle();
    // Toggling shows the dock and records it as shown in the settings.
    EXPECT_TRUE(frame.TrackBridge()->Dock()->isVisible());
    EXPECT_EQ(state.Settings().track.shown, 1);

    app::CChartWindow* chart = frame.NewChart(model::EChartKind::TimeHistory);
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(base, true));
    ASSERT_TRUE(chart->Document().LoadSelection(file, {2}, {"Speed"}, &chart->View()));
    file.Close();
    // Lets the track bridge react to the load. Only then does the place's default layout appear.
    Settle();
    const charts::ui::CTrackWindow& track = *frame.TrackBridge()->Window();
    ASSERT_NE(track.Layout(), nullptr) << "the place's default layout, once the load brought the place";
    chart->Chart()->Model().SetCursor(2000);
    // Shift+Right steps 10 ticks from 2000, so the track shows the lap's distance at index 2010.
    QTest::keyClick(chart->Chart(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(track.Area()->Distance(), chart->View().LapChannel()->distance.at(2010));

    // Printing the chart puts the track inset beside it, captioned with the track and the cursor's metres.
    frame.Numbers().Printer().hasPrinter = [] { return false; };
    ui.files.push_back((folder / "chart.pdf").string());
    ASSERT_TRUE(frame.Numbers().PrintActiveChart());
    const std::string printed =
        kestomir::testing::RunShell("pdftotext -layout " +
                                    kestomir::testing::Quote((folder / "chart.pdf").string()) + " -")
            .out;
    EXPECT_NE(printed.find(" m." + std::to_string(track.Area()->Distance())), std::string::npos) << printed;

    // The split's question is answered OK. Every chart then closes, and the file manager appears
    // after up to five settle rounds. The track window no longer has a layout.
    ui.defaultAnswer = common::EAnswer::Ok;
    ASSERT_TRUE(chart->Chart()->InsertLapAtCursor());
    for (int i = 0; i < 5 && frame.FileManager() == nullptr; ++i) Settle();
    EXPECT_TRUE(frame.Charts().empty()) << "every chart closes after a split";
    ASSERT_NE(frame.FileManager(), nullptr);
    EXPECT_TRUE(frame.FileManager()->isVisible());
    EXPECT_EQ(track.Layout(), nullptr);
    frame.FileManager()->hide();
}

}  // namespace
