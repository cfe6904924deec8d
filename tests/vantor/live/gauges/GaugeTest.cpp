// A gauge's states and buffers: record, full, play, pause, stepping and wrapping.
#include <gtest/gtest.h>

#include "vantor/live/gauges/Gauge.h"
#include "vantor/live/gauges/GaugeSet.h"

namespace vantor::live {
namespace {

TEST(Gauge, StartsStoppedWithoutBuffersAndClampsToItsRange) {
    CGauge gauge;
    EXPECT_EQ(gauge.State(), EGaugeState::Stopped);
    EXPECT_FALSE(gauge.HasBuffers());
    gauge.SetRange(0, 100);
    EXPECT_EQ(gauge.LiveValue(), 0.0);
    gauge.ApplyValue(150, true, 0);
    EXPECT_EQ(gauge.ShownValue(), 100.0);
    gauge.ApplyValue(-5, true, 0);
    EXPECT_EQ(gauge.ShownValue(), 0.0);
    // Stopped and playing gauges do not count what they show.
    EXPECT_EQ(gauge.SampleCount(), 0);
    gauge.SetState(EGaugeState::Play, 0);
    gauge.ApplyValue(7, true, 0);
    EXPECT_EQ(gauge.SampleCount(), 0);
    EXPECT_TRUE(gauge.HasBuffers());
    EXPECT_EQ(gauge.ValueAt(kGaugeBufferSize), 0.0);  // the guard is not part of the buffer
}

TEST(Gauge, RecordsWithTimesUntilFullAt79999Samples) {
    CGauge gauge;
    gauge.SetRange(0, 100000);
    gauge.SetState(EGaugeState::Record, 1000);
    EXPECT_EQ(gauge.RecordStart(), 1000);
    for (int i = 0; i < kGaugeBufferSize; ++i) gauge.ApplyValue(i, true, 1000 + i * 10);
    EXPECT_EQ(gauge.State(), EGaugeState::Full);
    EXPECT_EQ(gauge.SampleCount(), 79999);
    EXPECT_EQ(gauge.ValueAt(0), 0.0);
    EXPECT_EQ(gauge.ValueAt(79998), 79998.0);
    EXPECT_EQ(gauge.TimeAt(2), 20);
    EXPECT_EQ(gauge.TimeAt(79998), 799980);
    // Full stays full; another value changes only the live value.
    gauge.ApplyValue(5, true, 0);
    EXPECT_EQ(gauge.SampleCount(), 79999);
    EXPECT_EQ(gauge.LiveValue(), 5.0);
}

TEST(Gauge, RecordingAcrossMidnightKeepsCountingUp) {
    CGauge gauge;
    gauge.SetState(EGaugeState::Record, 86'399'990);
    gauge.ApplyValue(1, true, 20);  // 30 ms later, on the next day
    EXPECT_EQ(gauge.TimeAt(0), 30);
}

TEST(Gauge, PlaysOneSamplePerFrameAndWraps) {
    CGauge gauge;
    gauge.SetRange(0, 10);
    gauge.SetState(EGaugeState::Record, 0);
    for (int v : {1, 2, 3}) gauge.ApplyValue(v, true, 0);
    gauge.SetState(EGaugeState::Play, 0);
    std::vector<double> shown;
    for (int i = 0; i < 5; ++i) {
        shown.push_back(gauge.ShownValue());
        gauge.FrameDrawn();
    }
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 3, 1, 2}));
    EXPECT_EQ(gauge.Highest(), 3.0);
    EXPECT_EQ(gauge.Lowest(), 1.0);
    // Paused: frames do not move it; steps wrap at both ends.
    gauge.SetState(EGaugeState::Paused, 0);
    gauge.SetPlaybackPosition(0);
    gauge.FrameDrawn();
    EXPECT_EQ(gauge.PlaybackPosition(), 0);
    gauge.StepBack();
    EXPECT_EQ(gauge.PlaybackPosition(), 2);
    gauge.StepForward();
    EXPECT_EQ(gauge.PlaybackPosition(), 0);
    // Entering Play resets highest/lowest; a repeated state request changes nothing.
    gauge.SetState(EGaugeState::Play, 0);
    EXPECT_EQ(gauge.Highest(), 0.0);
    EXPECT_EQ(gauge.Lowest(), 10.0);
    gauge.SetState(EGaugeState::Record, 500);
    gauge.SetState(EGaugeState::Record, 900);
    EXPECT_EQ(gauge.RecordStart(), 500);
    // Emptying keeps the state.
    gauge.Empty();
    EXPECT_EQ(gauge.SampleCount(), 0);
    EXPECT_EQ(gauge.State(), EGaugeState::Record);
    EXPECT_EQ(gauge.ValueAt(1), 0.0);
}

TEST(GaugeSet, NewGaugeGivesThirtyTwoThenMinusOne) {
    CGaugeSet set;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(set.NewGauge(), i);
        EXPECT_EQ(set.WindowId(i), 392 + i);
        EXPECT_EQ(set.Rect(i).width, 196);
        EXPECT_EQ(set.Rect(i).height, 216);
    }
    EXPECT_EQ(set.NewGauge(), -1);
    EXPECT_EQ(set.Count(), 32);
    // The window counter keeps counting over a reset.
    set.Reset(false, false);
    EXPECT_EQ(set.NewGauge(), 0);
    EXPECT_EQ(set.WindowId(0), 392 + 32);
}

TEST(GaugeSet, TickRecordsEveryGaugeWhileTheFlagIsSet) {
    CGaugeSet set;
    set.NewGauge();
    set.NewGauge();
    set.Gauge(0)->SetRange(0, 100);
    set.Gauge(1)->SetRange(0, 100);
    set.SetPending(0, 150.0f);
    set.SetPending(1, -5.0f);
    set.ApplyPending(false, 0);
    EXPECT_EQ(set.Gauge(0)->ShownValue(), 100.0);
    EXPECT_EQ(set.Gauge(1)->ShownValue(), 0.0);
    EXPECT_EQ(set.Gauge(0)->SampleCount(), 0);
    set.ApplyPending(true, 0);
    EXPECT_EQ(set.Gauge(0)->State(), EGaugeState::Record);
    EXPECT_EQ(set.Gauge(1)->SampleCount(), 1);
    EXPECT_EQ(set.Gauge(2)->State(), EGaugeState::Stopped);  // not created
}

}  // namespace
}  // namespace vantor::live
