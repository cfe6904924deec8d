// The recorder: its states, the ring through a long recording, the live plot update and the layout.
#include <gtest/gtest.h>

#include "vantor/live/scope/ScopeLayout.h"
#include "vantor/live/scope/ScopeRecorder.h"

namespace vantor::live {
namespace {

// The clock starts at 1000. Fn's lambda captures this, so the clock must outlive the recorder's
// use of it, and raising now moves recorded times.
struct SFakeClock {
    std::int64_t now = 1000;
    CScopeRecorder::Clock Fn() {
        return [this] { return now; };
    }
};

// Shows which buttons are accepted in each state. Play with nothing recorded returns true but
// stays Stopped; Record while recording returns false.
TEST(ScopeRecorder, ButtonsMoveThroughTheStates) {
    SFakeClock clock;
    CScopeRecorder r;
    r.SetClock(clock.Fn());
    EXPECT_EQ(r.State(), EScopeState::Stopped);
    EXPECT_TRUE(r.Play()) << "nothing recorded: Play changes nothing";
    EXPECT_EQ(r.State(), EScopeState::Stopped);
    EXPECT_TRUE(r.Record());
    EXPECT_FALSE(r.Record()) << "ignored while recording";
    for (int i = 0; i < 5; ++i) {
        r.Append(i, 0);
        clock.now += 10;
        r.AdvanceFrame();
    }
    EXPECT_EQ(r.Count(), 5);
    // Pause toggles between Recording and RecordingPaused.
    r.Pause();
    EXPECT_EQ(r.State(), EScopeState::RecordingPaused);
    r.Pause();
    EXPECT_EQ(r.State(), EScopeState::Recording);
    // Play from Recording switches to Replaying from frame 0; a second Play while replaying
    // returns false.
    EXPECT_TRUE(r.Play());
    EXPECT_EQ(r.State(), EScopeState::Replaying);
    EXPECT_EQ(r.Position(), 0) << "play after recording starts at the first frame";
    EXPECT_FALSE(r.Play());
    r.AdvanceFrame();
    // Pause while replaying gives PlaybackPaused, and Play resumes from there.
    r.Pause();
    EXPECT_EQ(r.State(), EScopeState::PlaybackPaused);
    EXPECT_TRUE(r.Play());
    EXPECT_EQ(r.State(), EScopeState::Replaying);
    r.Stop();
    EXPECT_EQ(r.State(), EScopeState::Stopped);
    EXPECT_EQ(r.Count(), 5) << "Stop keeps the recorded frames for Play and Save";
    EXPECT_DOUBLE_EQ(r.Value(0, 0), 0.0);
}

// Thirty frames are recorded, so positions 0 to 29 are replayed and the 30th advance wraps to 0.
TEST(ScopeRecorder, ReplayWrapsAtTheCountAndRewindForwardStayInside) {
    SFakeClock clock;
    CScopeRecorder r;
    r.SetClock(clock.Fn());
    r.Record();
    for (int i = 0; i < 30; ++i) {
        r.Append(i, 3);
        r.AdvanceFrame();
    }
    r.Play();
    for (int i = 0; i < 29; ++i) r.AdvanceFrame();
    EXPECT_EQ(r.Position(), 29);
    r.AdvanceFrame();
    EXPECT_EQ(r.Position(), 0);
    EXPECT_FALSE(r.Rewind()) << "only in Playback Paused";
    r.Pause();
    // Forward steps 10 frames: 0 goes to 10. From 10 the next step would be 20, which is not below
    // 30 - 10, so it goes back to 0.
    EXPECT_TRUE(r.Forward());
    EXPECT_EQ(r.Position(), 10);
    EXPECT_TRUE(r.Forward());
    EXPECT_EQ(r.Position(), 0) << "20 is not below 30 - 10";
    // Rewind at 0 stays at 0 rather than going negative.
    EXPECT_TRUE(r.Rewind());
    EXPECT_EQ(r.Position(), 0);
    EXPECT_TRUE(r.SeekTo(25));
    EXPECT_EQ(r.Position(), 25);
    // SeekTo clamps to the count, so 1000 becomes 30.
    EXPECT_TRUE(r.SeekTo(1000));
    EXPECT_EQ(r.Position(), 30);
}

// kScopeFrames + 1234 frames are recorded, so the oldest 1234 are dropped. Frame 0 then holds tick
// 1234, with 1234 in channel 0 and -1234 in channel 31.
TEST(ScopeRecorder, LongRecordingKeepsTheMostRecentFramesAsARing) {
    SFakeClock clock;
    CScopeRecorder r;
    r.SetClock(clock.Fn());
    r.Record();
    const int ticks = kScopeFrames + 1234;
    for (int i = 0; i < ticks; ++i) {
        r.Append(i, 0);
        r.Append(-i, 31);
        clock.now += 10;
        r.AdvanceFrame();
    }
    // Every frame recorded is complete up to the current one; the oldest ones made room.
    EXPECT_EQ(r.Count(), kScopeFrames);
    EXPECT_EQ(r.Position(), kScopeFrames);
    EXPECT_DOUBLE_EQ(r.Value(0, 0), 1234.0);
    EXPECT_DOUBLE_EQ(r.Value(31, 0), -1234.0);
    EXPECT_DOUBLE_EQ(r.Value(0, kScopeFrames - 1), ticks - 1);
    // The clock moves 10 ms per frame, so the first and last kept frames are 10 x (kScopeFrames -
    // 1) ms apart.
    EXPECT_EQ(r.Time(kScopeFrames - 1) - r.Time(0), 10u * (kScopeFrames - 1));
    EXPECT_EQ(r.Value(0, kScopeFrames), kNoValue) << "the frame being filled starts empty";
    // Play replays all of them, oldest first.
    r.Play();
    EXPECT_EQ(r.Position(), 0);
    EXPECT_DOUBLE_EQ(r.Value(0, r.Position()), 1234.0);
}

// With 10 ms per pixel, frames at 1000, 1003 and 1006 stay in the first pixel and give shift 0.
// One more millisecond after 1009 reaches 1010 and closes the column. The column's span runs from
// 20 to 90, so the middle spike of 90 is kept.
TEST(ScopeRecorder, LivePlotUpdateDrawsOneColumnPerPixelWithSpikes) {
    SFakeClock clock;
    CScopeRecorder r;
    r.SetClock(clock.Fn());
    r.SetClientSize(600, 300);
    r.SetRange(0, 0, 100, 0);
    r.SetRange(1, 0, 100, 0);
    r.SetMsPerPixel(10);
    r.Record();
    const SScopeLayout l = r.Layout();
    const double scale = ChannelScale(r.Channel(0), l);
    // Three frames within one pixel: a spike in the middle must reach the column.
    for (double v : {20.0, 90.0, 30.0}) {
        r.Append(v, 0);
        SLiveStep s = r.PlotUpdate();
        EXPECT_EQ(s.shift, 0);
        clock.now += 3;
        r.AdvanceFrame();
    }
    clock.now += 1;
    r.Append(40, 0);
    SLiveStep s = r.PlotUpdate();
    ASSERT_EQ(s.shift, 1);
    EXPECT_TRUE(s.scroll);
    // Channel 1 has no values yet, so it gives no segment.
    ASSERT_EQ(s.segments.size(), 1u) << "channel 1 never got a value: it is not active";
    EXPECT_EQ(s.segments[0].maxY, ValueToY(90, r.Channel(0), scale, l));
    EXPECT_EQ(s.segments[0].minY, ValueToY(20, r.Channel(0), scale, l));
    EXPECT_FALSE(s.segments[0].join) << "nothing plotted before";
    // The next column joins the previous midpoint; a column without a sample breaks the line.
    r.AdvanceFrame();
    r.Append(50, 0);
    r.Append(10, 1);
    clock.now += 10;
    s = r.PlotUpdate();
    ASSERT_EQ(s.segments.size(), 2u);
    EXPECT_TRUE(s.segments[0].join);
    EXPECT_EQ(s.segments[0].joinFromY, ValueToY(55, r.Channel(0), scale, l));
    // Only channel 1 gets a value in this column, so channel 0's line breaks and its lastPlotted
    // is reset to kNoValue.
    r.AdvanceFrame();
    r.Append(50, 1);
    clock.now += 10;
    s = r.PlotUpdate();
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].channel, 1);
    EXPECT_EQ(r.Channel(0).lastPlotted, kNoValue);
    // A long gap clears instead of scrolling.
    clock.now += 10 * 1000;
    r.Append(1, 0);
    s = r.PlotUpdate();
    EXPECT_FALSE(s.scroll);
}

// The left margin is 30 x 7 = 210, and the right and bottom margins are 10 each: 800 - 10 = 790
// and 400 - 10 = 390.
TEST(ScopeLayout, MarginsLabelsAndTimeSpan) {
    SScopeChannel axis;
    axis.name = "Speed";
    axis.decimals = 1;
    axis.minimum = 0;
    axis.maximum = 250;
    SScopeLayout l = ComputeLayout(800, 400, axis);
    EXPECT_EQ(l.plotLeft, 30 * (1 + 4 + 2)) << "a zero bound counts as zero digits";
    EXPECT_EQ(l.plotRight, 790);
    EXPECT_EQ(l.plotBottom, 390);
    SGridTexts t = GridTexts(l, axis, 10);
    EXPECT_EQ(t.axisTitle.text, "Speed 250.0");
    // The plot is 385 pixels high, and the expected label count is (385 / 14) / 2.5 = 27 / 2.5,
    // cut to 10. Labels are then 385 / 10 = 38 pixels apart, so the second one sits at y 352.
    const int n = static_cast<int>((385 / 14) / 2.5);
    ASSERT_EQ(static_cast<int>(t.valueLabels.size()), n);
    EXPECT_EQ(t.valueLabels[0].text, "0.0");
    EXPECT_EQ(t.valueLabels[1].y, 390 - 385 / n);
    // 10 ms per pixel over a 500-pixel plot reads 5.00s.
    axis.decimals = 0;
    axis.minimum = -1;
    axis.maximum = 1;
    // A range of -1 to 1 with no decimals gives a 120-pixel left margin, so 630 pixels leave a
    // 500-pixel plot. At 10 ms per pixel that spans 5000 ms, shown as "5.00s".
    l = ComputeLayout(30 * 4 + 500 + 10, 400, axis);
    EXPECT_EQ(l.PlotWidth(), 500);
    EXPECT_EQ(GridTexts(l, axis, 10).timeSpan.text, "5.00s");
    // Too small for one label: no labels; a span of 0 draws on the bottom line.
    l = ComputeLayout(200, 40, axis);
    EXPECT_TRUE(GridTexts(l, axis, 10).valueLabels.empty());
    // With minimum equal to maximum the scale is 0, so even 1e300 maps to the bottom line.
    axis.maximum = axis.minimum;
    EXPECT_EQ(ChannelScale(axis, l), 0.0);
    EXPECT_EQ(ValueToY(1e300, axis, ChannelScale(axis, l), l), l.plotBottom);
    // A tiny control still has a plot of at least one pixel.
    l = ComputeLayout(5, 5, axis);
    EXPECT_GE(l.PlotWidth(), 1);
    EXPECT_GE(l.PlotHeight(), 1);
}

// Next and Previous step only through named channels 0 to 2 and wrap at both ends. Once the names
// are cleared, Previous stays at 0.
TEST(ScopeRecorder, AxisChannelStepsThroughNamedChannels) {
    CScopeRecorder r;
    r.SetName(0, "a");
    r.SetName(1, "b");
    r.SetName(2, "c");
    r.NextAxisChannel();
    r.NextAxisChannel();
    EXPECT_EQ(r.AxisChannel(), 2);
    r.NextAxisChannel();
    EXPECT_EQ(r.AxisChannel(), 0);
    r.PreviousAxisChannel();
    EXPECT_EQ(r.AxisChannel(), 2);
    r.ClearChannelNames();
    EXPECT_EQ(r.NamedCount(), 0);
    EXPECT_TRUE(r.Channel(1).name.empty());
    r.PreviousAxisChannel();
    EXPECT_EQ(r.AxisChannel(), 0);
}

}  // namespace
}  // namespace vantor::live
