// The gauges page without its window: script functions and their argument rules, the tick,
// buttons, keys, menu, speed steps, recording, CSV commands and stored positions.
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/live/gauges/GaugesPageModel.h"

namespace vantor::live {
namespace {

using pages::test::SScriptEnvironment;

class GaugesPageTest : public ::testing::Test {
  protected:
    // The timer hook records every interval the page asks for in timer, and the clock hook returns
    // now. Both are set before LoadScript.
    void Load(const std::string& script) {
        env.folder.Write("graph_test.lua", script);
        page.SetScriptPath(env.folder.File("graph_test.lua"));
        page.SetTimerControl([this](int interval) { timer.push_back(interval); });
        page.SetClock([this] { return now; });
        page.LoadScript();
    }
    // The last status text the page sent to the host.
    std::string Status() const { return env.host.LastStatus(); }

    SScriptEnvironment env;
    CGaugesPageModel page{env.context, nullptr};
    std::vector<int> timer;
    // The fake clock starts at 1000 and tests move it by hand.
    std::int64_t now = 1000;
};

// Periodic adds 1 to value on each call and gives b twice a's value, so the n-th call sets a to n
// and b to 2n.
constexpr const char* kTwoGauges = R"(
function Setup()
    a = NewGauge()
    b = NewGauge()
    SetName(a, "Speed")
    SetUnit(a, "km/h")
    SetRange(a, 0, 100)
    SetName(b, "Temp")
    SetRange(b, 0, 150)
end
value = 0
function Periodic()
    value = value + 1
    UpdateNeedle(a, value)
    UpdateNeedle(b, value * 2)
end
)";

TEST_F(GaugesPageTest, ScriptFunctionsFollowTheirArgumentRules) {
    // Calls with a wrong argument count or a gauge index of 40 do nothing, while index 5 can be
    // named before it is created. SetRanges with four values sets red then yellow and hides green;
    // with six it sets green, yellow and red. NewGauge with an argument returns nil.
    Load(R"(
function Setup()
    first = NewGauge()
    SetName(first, "One")
    SetName(first, "Ignored", 3)        -- wrong count: nothing
    SetRange(first, 0, 100)
    SetRanges(first, 80, 100, 60, 80)   -- red, yellow
    SetValueDecimals(first, 2.9)
    SetRangeDecimals(first, 1)
    SetUnit(first, "bar")
    SetColours(1,2,3,4,5,6,7,8,9,10,11)
    SetName(40, "out of range")
    SetName(5, "not created yet")
    second = NewGauge()
    SetRanges(second, 0, 10, 10, 20, 20, 30)  -- green, yellow, red
    UpdateNeedle(first, 150)
    UpdateNeedle(second, "x")
    extra = NewGauge(1)
end
)");
    // The bad calls are ignored without raising a Lua error.
    ASSERT_TRUE(page.LastError().empty()) << page.LastError();
    const CGaugeSet& g = page.Gauges();
    EXPECT_EQ(g.Count(), 2);
    const SGaugeLook& one = g.Gauge(0)->Look();
    EXPECT_EQ(one.name, "One");
    EXPECT_EQ(one.unit, "bar");
    EXPECT_EQ(one.red.low, 80);
    EXPECT_EQ(one.red.high, 100);
    EXPECT_EQ(one.yellow.low, 60);
    EXPECT_TRUE(one.green.Hidden());
    // 2.9 decimals is truncated to 2.
    EXPECT_EQ(one.valueDecimals, 2);
    EXPECT_EQ(one.rangeDecimals, 1);
    // Gauge 5 keeps its name, yet Count stays 2 because only two gauges were created.
    EXPECT_EQ(g.Gauge(5)->Look().name, "not created yet");
    const SGaugeLook& two = g.Gauge(1)->Look();
    EXPECT_EQ(two.green.high, 10);
    EXPECT_EQ(two.yellow.low, 10);
    EXPECT_EQ(two.red.high, 30);
    // The pending value keeps the raw 150; it is clamped only when the tick applies it.
    EXPECT_EQ(g.Pending(0), 150.0f);
    EXPECT_EQ(pages::test::Global(page.State(), "extra"), "nil");
    // The pending value arrives at the next tick, clamped.
    page.TimerTick();
    EXPECT_EQ(g.Gauge(0)->ShownValue(), 100.0);
}

TEST_F(GaugesPageTest, NewGaugeThirtyThreeTimes) {
    // The first 32 calls return indices 0 to 31 and the 33rd returns -1: results[1] is 0,
    // results[32] is 31, results[33] is -1.
    Load(R"(
results = {}
function Setup() for i = 1, 33 do results[i] = NewGauge() end end
)");
    lua_State* L = page.State();
    for (int i = 1; i <= 33; ++i) {
        // Pushes the results table, then entry i, reads it, and pops both to leave the stack as it
        // was.
        lua_getglobal(L, "results");
        lua_rawgeti(L, -1, i);
        EXPECT_EQ(lua_tointeger(L, -1), i <= 32 ? i - 1 : -1);
        lua_pop(L, 2);
    }
}

TEST_F(GaugesPageTest, TickRunsPeriodicOnlyOnlineAndRecordsWithTheFlag) {
    Load(kTwoGauges);
    page.TimerTick();
    EXPECT_EQ(page.Gauges().Gauge(0)->LiveValue(), 0.0);  // offline: no Periodic
    env.host.online = true;
    page.TimerTick();
    EXPECT_EQ(page.Gauges().Gauge(0)->LiveValue(), 1.0);
    // Periodic runs online, but without the record flag no sample is stored.
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 0);
    EXPECT_TRUE(page.StartRecording());
    EXPECT_EQ(Status(), "Logging on");
    EXPECT_TRUE(page.RecordFlag());
    for (int i = 0; i < 3; ++i) {
        now += 10;
        page.TimerTick();
        page.FrameDrawn();
    }
    EXPECT_EQ(page.Gauges().Gauge(1)->State(), EGaugeState::Record);
    EXPECT_EQ(page.Gauges().Gauge(1)->SampleCount(), 3);
    // While recording, the slider maximum is 80000 and its position follows the sample count.
    EXPECT_EQ(page.SliderMaximum(), 80000);
    EXPECT_EQ(page.SliderPosition(), 3);
    // Ticks at clock values 1010, 1020 and 1030 give sample times 0, 10 and 20, counted from the
    // first sample.
    EXPECT_EQ(page.Gauges().Gauge(0)->TimeAt(2), 20);
}

TEST_F(GaugesPageTest, ButtonsDriveStatesAndTheRecordFlag) {
    Load(kTwoGauges);
    env.host.online = true;
    page.PressGaugeButton(EGaugeButton::Record);
    EXPECT_TRUE(page.RecordFlag());
    for (int i = 0; i < 25; ++i) page.TimerTick();
    page.PressGaugeButton(EGaugeButton::Pause);
    EXPECT_FALSE(page.RecordFlag());
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Paused);
    page.PressGaugeButton(EGaugeButton::Play);
    EXPECT_EQ(page.Gauges().Gauge(1)->State(), EGaugeState::Play);
    // After 25 recorded ticks, Play sets the slider range to the 25 samples.
    EXPECT_EQ(page.SliderMaximum(), 25);
    // "<<" from 5 goes to 0; ">>" near the end stops everything and returns to 0.
    page.Gauges().Gauge(0)->SetPlaybackPosition(5);
    page.PressGaugeButton(EGaugeButton::Rewind);
    EXPECT_EQ(page.SliderPosition(), 0);
    page.PressGaugeButton(EGaugeButton::Forward);
    // Forward steps 10 samples: 0 becomes 10.
    EXPECT_EQ(page.SliderPosition(), 10);
    page.Gauges().Gauge(0)->SetPlaybackPosition(18);
    page.PressGaugeButton(EGaugeButton::Forward);
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Stopped);
    EXPECT_EQ(page.SliderPosition(), 0);
    // Space pauses, Left and Right step paused gauges with wrapping.
    EXPECT_TRUE(page.PressKey(EGaugeKey::Space));
    page.PressKey(EGaugeKey::Left);
    // Left from sample 0 wraps to 24, the last of the 25 samples, and Right from 24 wraps back to
    // 0.
    EXPECT_EQ(page.Gauges().Gauge(0)->PlaybackPosition(), 24);
    page.PressKey(EGaugeKey::Right);
    EXPECT_EQ(page.Gauges().Gauge(0)->PlaybackPosition(), 0);
    // Enter flips the display mode and remembers it.
    page.PressKey(EGaugeKey::Enter);
    EXPECT_TRUE(page.Gauges().Gauge(1)->Look().digital);
    // DisplayMode is stored as 1 for digital and 0 for dial.
    EXPECT_EQ(env.settings.ReadNumber(common::kVantorKey, "DisplayMode"), 1u);
    page.PressKey(EGaugeKey::Enter);
    EXPECT_EQ(env.settings.ReadNumber(common::kVantorKey, "DisplayMode"), 0u);
    // Play needs samples in gauge 0.
    page.Gauges().Gauge(0)->Empty();
    page.PressGaugeButton(EGaugeButton::Play);
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Paused);
}

TEST_F(GaugesPageTest, MenuFollowsTheGaugesAndSpeedStepsTheTimer) {
    Load(kTwoGauges);
    auto texts = [](const std::vector<SGaugeMenuEntry>& menu) {
        std::vector<std::string> out;
        // Empty menu texts are separators and show as "-".
        for (const auto& e : menu) out.push_back(e.text.empty() ? "-" : e.text);
        return out;
    };
    EXPECT_EQ(texts(page.Menu(0)), (std::vector<std::string>{"Reset min/max", "-", "Reset all min/max", "-",
                                                             "-", "Load CSV", "Save data to CSV"}));
    env.host.online = true;
    page.ChooseMenuItem(EGaugeMenuItem::RecordAll, 0);
    EXPECT_TRUE(page.RecordFlag());
    page.TimerTick();
    page.TimerTick();
    page.ChooseMenuItem(EGaugeMenuItem::PlaybackAll, 0);
    EXPECT_EQ(texts(page.Menu(0)),
              (std::vector<std::string>{"Reset min/max", "-", "Reset all min/max", "-", "Pause this gauge",
                                        "Pause all gauges", "Playback all gauges", "Record this gauge",
                                        "Record all gauges", "-", "Empty this gauge", "Empty all gauges", "-",
                                        "Slower", "Normal", "Faster", "-", "Load CSV", "Save data to CSV"}));
    page.ChooseMenuItem(EGaugeMenuItem::Slower, 0);
    page.ChooseMenuItem(EGaugeMenuItem::Normal, 0);
    page.ChooseMenuItem(EGaugeMenuItem::Normal, 0);
    page.ChooseMenuItem(EGaugeMenuItem::Normal, 0);
    page.ChooseMenuItem(EGaugeMenuItem::Faster, 0);
    page.ChooseMenuItem(EGaugeMenuItem::Slower, 0);
    // One interval is recorded for each speed choice, in order.
    EXPECT_EQ(timer, (std::vector<int>{150, 100, 50, 1, 0, 50}));
    // EmptyThis on gauge 1 leaves gauge 0's two samples alone.
    page.ChooseMenuItem(EGaugeMenuItem::EmptyThis, 1);
    EXPECT_EQ(page.Gauges().Gauge(1)->SampleCount(), 0);
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 2);
}

TEST_F(GaugesPageTest, SaveNeverDestroysARecording) {
    Load(kTwoGauges);
    env.host.online = true;
    page.StartRecording();
    for (int i = 0; i < 4; ++i) page.TimerTick();
    // A failed write keeps everything and says so.
    env.ui.files.push_back(env.folder.File("no/such/folder/log"));
    EXPECT_FALSE(page.StopRecording());
    EXPECT_EQ(Status(), "Failed to open file for save !!");
    EXPECT_FALSE(page.RecordFlag());
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 4);
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Paused);
    // With the flag clear the samples are saved and kept, offline too.
    env.host.online = false;
    // "kept" is written as kept.csv. The CSV header lists Time and the gauge names, and values
    // have six decimals.
    env.ui.files.push_back(env.folder.File("kept"));
    EXPECT_TRUE(page.SaveCsvCommand());
    EXPECT_EQ(Status(), "Log Saved");
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 4);
    EXPECT_EQ(env.folder.Read("kept.csv").rfind("Time,Speed,Temp\n0,1.000000,2.000000\n", 0), 0u);
    // Stopping a recording saves it and then empties the gauges.
    env.host.online = true;
    page.StartRecording();
    page.TimerTick();
    env.ui.files.push_back(env.folder.File("stopped.csv"));
    EXPECT_TRUE(page.ToggleRecording());
    EXPECT_EQ(Status(), "Log Saved, data cleared");
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 0);
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Stopped);
    // The row holds 5 and 10 because this tick is Periodic's fifth call. "stopped.csv" already
    // ends in .csv and gets no second extension.
    EXPECT_EQ(env.folder.Read("stopped.csv"), "Time,Speed,Temp\n0,5.000000,10.000000\n");
    // A cancelled dialog writes nothing and restarts the timer.
    timer.clear();
    EXPECT_FALSE(page.SaveCsvCommand());
    EXPECT_EQ(timer, (std::vector<int>{-1, 0}));
}

TEST_F(GaugesPageTest, LoadCommandReportsMismatchAndPlaysWhatItRead) {
    Load(kTwoGauges);
    env.folder.Write("other.csv", "Time,Speed,Oil\n1,2,3\n");
    env.ui.files.push_back(env.folder.File("other"));
    page.LoadCsvCommand();
    // A header that differs from the page's gauge names is refused, and the status repeats the
    // header that was read.
    EXPECT_EQ(Status(), "CSV doesn't match! Time,Speed,Oil");
    env.folder.Write("good.csv", "Time,Speed,Temp\n0,10,20\n40,150,30\n");
    env.ui.files.push_back(env.folder.File("good.csv"));
    timer.clear();
    page.LoadCsvCommand();
    EXPECT_EQ(Status(), "Loaded ok!");
    EXPECT_EQ(timer, (std::vector<int>{-1, 33}));
    EXPECT_EQ(page.Gauges().Gauge(0)->State(), EGaugeState::Play);
    // The second row's Speed of 150 is clamped to the gauge's range of 0 to 100.
    EXPECT_EQ(page.Gauges().Gauge(0)->ValueAt(1), 100.0);
    env.folder.Write("bad.csv", "Time,Speed,Temp\n0,nan,20\n");
    env.ui.files.push_back(env.folder.File("bad.csv"));
    page.LoadCsvCommand();
    EXPECT_EQ(Status(), "Failed to open file for load!!");
    // A single nan refuses the whole file, and the two samples from good.csv stay.
    EXPECT_EQ(page.Gauges().Gauge(0)->SampleCount(), 2);  // the refused file changed nothing
    env.ui.files.push_back(env.folder.File("missing.csv"));
    page.LoadCsvCommand();
    EXPECT_EQ(Status(), "Failed to open file for load!!");
}

TEST_F(GaugesPageTest, DraggedPositionsAreStoredAndRestored) {
    Load(kTwoGauges);
    page.Gauges().Layout(1000, 800, 1000);
    const SGaugeRect first = page.Gauges().Rect(0);
    page.MouseDown(first.x + 10, first.y + 10);
    ASSERT_TRUE(page.IsDragging());
    EXPECT_TRUE(page.MouseMove(first.x + 60, first.y + 40, 1000, 2000));
    // A move whose y lies 10 pixels above the 2000 height is refused.
    EXPECT_FALSE(page.MouseMove(first.x + 60, 1990, 1000, 2000));  // too near the bottom
    page.MouseUp();
    const std::string key = page.PositionKey(0);
    EXPECT_EQ(env.settings.ReadNumber(key, "Left"), 0u);  // the last move was refused
    page.MouseDown(first.x + 60, first.y + 40);
    EXPECT_TRUE(page.MouseMove(first.x + 70, first.y + 50, 1000, 2000));
    page.MouseUp();
    // The first drag moved the gauge by (50, 30) and the second by (10, 10), giving first.x + 60
    // and first.y + 40.
    EXPECT_EQ(env.settings.ReadNumber(key, "Left"), static_cast<std::uint32_t>(first.x + 60));
    EXPECT_EQ(env.settings.ReadNumber(key, "Top"), static_cast<std::uint32_t>(first.y + 40));
    page.Gauges().Layout(1000, 800, 1000);
    page.RestorePositions();
    EXPECT_EQ(page.Gauges().Rect(0).x, first.x + 60);
    // With ClearPositions set, RestorePositions puts the gauge back at its laid-out place and
    // clears the stored Left.
    env.settings.WriteNumber(common::kVantorKey, "ClearPositions", 1);
    page.Gauges().Layout(1000, 800, 1000);
    page.RestorePositions();
    EXPECT_EQ(page.Gauges().Rect(0), first);
    EXPECT_EQ(env.settings.ReadNumber(key, "Left"), 0u);
}

TEST_F(GaugesPageTest, BrokenScriptsLeaveAUsablePage) {
    Load("function Setup() NewGauge() error('boom') end function Periodic() error('tick') end");
    // An error after NewGauge in Setup keeps the gauge created before it.
    EXPECT_EQ(page.Gauges().Count(), 1);
    env.host.online = true;
    page.TimerTick();
    // An error in Periodic reaches the status with its message.
    EXPECT_NE(Status().find("tick"), std::string::npos);
    Load("this is not lua");
    // A script that fails to load leaves a page with no gauges, and a tick on it still runs.
    EXPECT_EQ(page.Gauges().Count(), 0);
    page.TimerTick();
}

}  // namespace
}  // namespace vantor::live
