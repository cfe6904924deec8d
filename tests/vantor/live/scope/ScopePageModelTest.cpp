// The scope page's script functions and their argument rules, the load, the timer tick and the
// CSV commands, on a headless page model.
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "vantor/live/scope/ScopeCsv.h"
#include "vantor/live/scope/ScopePageModel.h"

namespace vantor::live {
namespace {

using pages::test::SScriptEnvironment;

// Test fixture for one page. Members are built in declaration order, so env exists before page
// takes env.context in the initializer list. The lambda captures this and reads now, so a test
// changes the recorder's time by assigning p.now.
struct SScopePage {
    explicit SScopePage(const std::string& script) : page(env.context, nullptr) {
        env.folder.Write("scope_test.lua", script);
        page.SetScriptPath(env.folder.File("scope_test.lua"));
        // now stays 0 unless a test moves it, which is why every saved row in the CSV test starts
        // with a time of 0.
        page.Recorder().SetClock([this] { return now; });
        page.Recorder().SetClientSize(640, 400);
    }
    SScriptEnvironment env;
    std::int64_t now = 0;
    CScopePageModel page;
};

// In setup, SetName and SetPlotColour ignore channels outside 0-31. SetRange with two arguments
// sets channel 0 with 0 decimals. With four arguments it reads minimum, maximum, decimals,
// channel, so (-1, 1, 2, 3) sets channel 3 and (1, 2, 99, 32) is ignored. The channel 4.9 is read
// as 4. In Periodic, the calls for channels 32 and -3 are dropped.
TEST(ScopePageModel, ScriptFunctionsFollowTheirArgumentRules) {
    SScopePage p(R"(
function setup()
    scope.SetName(0, "zero")
    scope.SetName(2, "two")
    scope.SetName(32, "ignored")
    scope.SetName(-1, "ignored too")
    scope.SetRange(5, 15)
    scope.SetRange(-1, 1, 2, 3)
    scope.SetRange(1, 2, 99, 32)
    scope.SetRange(7, 8, 1, 4.9)
    scope.SetPlotColour(0x0000FF)
    scope.SetPlotColour(0x00FF00, 2)
    scope.SetPlotColour(0x123456, 40)
    scope.SetXUnits("Time")
    scope.SetYUnits()
end
function Periodic()
    scope.Append(1.5)
    scope.Append(2.5, 2)
    scope.Append(9, 32)
    scope.Append(9, -3)
    scope.Append("x", 4)
end
)");
    // LoadScript runs setup, so the channel settings below are already in place; on failure the
    // message from LastError is printed.
    ASSERT_TRUE(p.page.LoadScript()) << p.page.LastError();
    const CScopeRecorder& r = p.page.Recorder();
    EXPECT_EQ(r.Channel(0).name, "zero");
    EXPECT_EQ(r.Channel(2).name, "two");
    EXPECT_EQ(r.NamedCount(), 2) << "calls for channels outside 0-31 do nothing";
    EXPECT_DOUBLE_EQ(r.Channel(0).minimum, 5);
    EXPECT_DOUBLE_EQ(r.Channel(0).maximum, 15);
    EXPECT_EQ(r.Channel(0).decimals, 0);
    // Channel 3 comes from SetRange(-1, 1, 2, 3): minimum -1 and 2 decimals.
    EXPECT_DOUBLE_EQ(r.Channel(3).minimum, -1);
    EXPECT_EQ(r.Channel(3).decimals, 2);
    // Channel 4 comes from SetRange(7, 8, 1, 4.9): the fractional channel is cut to 4 and gets 1
    // decimal.
    EXPECT_DOUBLE_EQ(r.Channel(4).minimum, 7);
    EXPECT_EQ(r.Channel(4).decimals, 1);
    EXPECT_EQ(r.Channel(0).colour, 0x0000FFu);
    EXPECT_EQ(r.Channel(2).colour, 0x00FF00u);
    EXPECT_EQ(r.XUnits(), "Time");
    EXPECT_EQ(r.YUnits(), "");

    // Periodic runs only while recording and online.
    p.page.Recorder().Record();
    // The host is offline, so this tick does not call Periodic and frame 0 stays without a value.
    p.page.TimerTick();
    EXPECT_EQ(r.Value(0, 0), kNoValue) << "offline: no Periodic";
    p.env.host.online = true;
    // Stop and then Record start a new recording, so the next tick fills frame 0 whatever the
    // offline tick did.
    p.page.Recorder().Stop();
    p.page.Recorder().Record();
    p.page.TimerTick();
    EXPECT_DOUBLE_EQ(r.Value(0, 0), 1.5);
    EXPECT_DOUBLE_EQ(r.Value(2, 0), 2.5);
    // Append("x", 4) stores 0 and still marks channel 4 active. Nothing was ever appended to
    // channel 5, so it stays inactive.
    EXPECT_DOUBLE_EQ(r.Value(4, 0), 0.0) << "a non-number reads as 0";
    EXPECT_TRUE(r.Channel(4).active);
    EXPECT_FALSE(r.Channel(5).active);
    // Each tick that runs Periodic ends by moving to the next frame, so one tick gives position 1.
    EXPECT_EQ(r.Position(), 1);
    p.page.Recorder().Pause();
    p.page.TimerTick();
    // Pause from Recording gives RecordingPaused, in which a tick neither calls Periodic nor
    // advances.
    EXPECT_EQ(r.Position(), 1) << "paused: nothing happens";
}

// SetRange with five arguments matches neither form and changes nothing, so channel 0 keeps its 0
// to 0 range. NextFrame inside Periodic ends frame 0 early, so a single tick fills frames 0 and 1
// and leaves position 2.
TEST(ScopePageModel, SetRangeWithOtherCountsAndNextFrame) {
    SScopePage p(R"(
function setup()
    scope.SetRange(3, 4, 2, 1, 99)
end
function Periodic()
    scope.Append(1, 0)
    scope.NextFrame()
    scope.Append(2, 0)
end
)");
    ASSERT_TRUE(p.page.LoadScript());
    const CScopeRecorder& r = p.page.Recorder();
    EXPECT_DOUBLE_EQ(r.Channel(0).minimum, 0);
    EXPECT_DOUBLE_EQ(r.Channel(0).maximum, 0);
    p.env.host.online = true;
    p.page.Recorder().Record();
    p.page.TimerTick();
    EXPECT_DOUBLE_EQ(r.Value(0, 0), 1);
    EXPECT_DOUBLE_EQ(r.Value(0, 1), 2);
    EXPECT_EQ(r.Position(), 2);
}

// A script with a syntax error makes LoadScript fail and shows exactly one message, whose text is
// the script path.
TEST(ScopePageModel, ScriptThatDoesNotLoadIsReportedWithItsPath) {
    SScopePage p("function setup( oops");
    EXPECT_FALSE(p.page.LoadScript());
    ASSERT_EQ(p.env.ui.records.size(), 1u);
    EXPECT_EQ(p.env.ui.records[0].text, p.page.ScriptPath());
    EXPECT_EQ(p.env.ui.records[0].caption, "Error in lua script");
    // Without setup and Periodic the page still ticks.
    SScopePage q("x = 1");
    EXPECT_TRUE(q.page.LoadScript());
    q.env.host.online = true;
    q.page.Recorder().Record();
    q.page.TimerTick();
    EXPECT_EQ(q.page.Recorder().Position(), 1);
    // An error inside Periodic is reported and the page goes on.
    SScopePage e("function Periodic() error('boom') end");
    ASSERT_TRUE(e.page.LoadScript());
    e.env.host.online = true;
    e.page.Recorder().Record();
    e.page.TimerTick();
    e.page.TimerTick();
    EXPECT_NE(e.page.LastError().find("boom"), std::string::npos);
    EXPECT_EQ(e.page.Recorder().Position(), 2);
}

// Three ticks append 4 to channel 0 while the clock stays at 0, which gives three rows of
// "0,4.000000". Each path pushed onto env.ui.files answers one file dialog.
TEST(ScopePageModel, SaveAndLoadCommandsAskForFilesAndReport) {
    SScopePage p(R"(
function setup() scope.SetName(0, "A") end
function Periodic() scope.Append(4, 0) end
)");
    ASSERT_TRUE(p.page.LoadScript());
    p.env.host.online = true;
    p.page.Recorder().Record();
    for (int i = 0; i < 3; ++i) p.page.TimerTick();
    // Saving is refused while the recorder is recording; Stop keeps the frames for the save.
    EXPECT_FALSE(p.page.SaveCsv()) << "not while recording";
    p.page.Recorder().Stop();
    // The name is given without an extension; the file is written as saved.csv.
    p.env.ui.files.push_back(p.env.folder.File("saved"));
    ASSERT_TRUE(p.page.SaveCsv());
    EXPECT_EQ(p.env.ui.records.back().caption, "Choose log file to Save");
    // The dialogs' filter reads exactly as the gauges page's does.
    EXPECT_EQ(p.env.ui.records.back().text, "Supported Files Types(*.csv)");
    // The header is Time followed by the names of the named channels, here only A. Values are
    // written with six decimals.
    EXPECT_EQ(p.env.folder.Read("saved.csv"), "Time,A\n0,4.000000\n0,4.000000\n0,4.000000\n");
    // A file in a folder that does not exist cannot be written: the status text says so.
    p.env.ui.files.push_back(p.env.folder.File("missing/x.csv"));
    EXPECT_FALSE(p.page.SaveCsv());
    EXPECT_EQ(p.env.host.LastStatus(), "Failed to open file for save !!");

    // The first column heading must read exactly "Time"; "Times" fails, and the actual name is
    // quoted in the message.
    p.env.folder.Write("bad.csv", "Times,A\n");
    p.env.ui.files.push_back(p.env.folder.File("bad.csv"));
    EXPECT_FALSE(p.page.LoadCsv());
    EXPECT_EQ(p.env.ui.records.back().caption, "Error while loading scope logs");
    EXPECT_EQ(p.env.ui.records.back().text, "The first column name is not = \"Time\". Actual name: Times");
    // Loading the file just saved restores its three frames.
    p.env.ui.files.push_back(p.env.folder.File("saved.csv"));
    EXPECT_TRUE(p.page.LoadCsv());
    EXPECT_EQ(p.env.ui.records.back().caption, "Choose a file to load from");
    EXPECT_EQ(p.env.ui.records.back().text, "Supported Files Types(*.csv)");
    EXPECT_EQ(p.page.Recorder().Count(), 3);
}

}  // namespace
}  // namespace vantor::live

namespace vantor::live {
namespace {

// The live values as the simulator serves them to ReceiveData (selector = offset, big-endian).
std::int32_t LiveValue(std::uint8_t selector, std::uint8_t count) {
    // Only two-byte reads get a value, and only from the listed offsets; anything else reads as 0.
    if (count != 2) return 0;
    switch (selector) {
        case 64:
            return 500;  // battery steps: ignition on
        case 0:
            return 6250;  // rpm
        case 2:
            return 455;  // throttle % x10
        case 4:
            return 1234;  // speed km/h x10
        case 14:
            // 65536 - 1500 = 64036, which as a signed 16-bit value is -1500, so a signed read
            // divided by 1000 gives -1.5.
            return 65536 - 1500;  // lateral acceleration, -1.5 g in milli-g
        default:
            return 0;
    }
}

// Runs the example script against the simulated link. The expected values follow from the
// simulator: 455 / 10 = 45.5, 1234 / 10 = 123.4 and -1500 / 1000 = -1.5.
TEST(ScopeExamples, CustomScopePagePlotsTheLiveValues) {
    SScriptEnvironment env;
    ecu::SLinkFunctions link;
    link.ReceiveData = &LiveValue;
    env.iface.SetLinkFunctions(link);
    env.host.online = true;
    CScopePageModel page(env.context, nullptr);
    page.SetTitle("Custom Plots");
    page.SetScriptPath(std::string(SUITE_EXAMPLES_DIR) + "/scripts/scope_custom.lua");
    ASSERT_TRUE(page.LoadScript()) << page.LastError();
    page.Recorder().Record();
    page.TimerTick();
    const CScopeRecorder& r = page.Recorder();
    EXPECT_EQ(r.Channel(0).name, "Engine Speed");
    EXPECT_DOUBLE_EQ(r.Value(0, 0), 6250);
    EXPECT_DOUBLE_EQ(r.Value(1, 0), 45.5);
    EXPECT_DOUBLE_EQ(r.Value(2, 0), 123.4);
    EXPECT_DOUBLE_EQ(r.Value(3, 0), -1.5);
    EXPECT_TRUE(page.LastError().empty()) << page.LastError();
}

}  // namespace
}  // namespace vantor::live
