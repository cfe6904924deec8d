// The paused view against a brute-force reference: every pixel column shows the minimum and the
// maximum of exactly the frames that fall into it, spikes included.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "vantor/live/scope/ScopeColumns.h"

namespace vantor::live {
namespace {

// Tests check BuildPausedView against a reference built frame by frame. For each channel, every
// frame within the plot width goes into the column at plotRight minus its age divided by the ms
// per pixel, and the lowest and highest values there set that column's span. SRef holds that
// running minimum and maximum, starting at the extreme doubles so that the first value sets both.
// RecordRandom fills a recorder through a fake clock with random values, rare spikes and a channel
// that skips every third frame. A second test checks the click cursor, a channel that stops
// halfway and an empty view at position zero.
struct SRef {
    double lo = DBL_MAX;
    double hi = -DBL_MAX;
};

void RecordRandom(CScopeRecorder& r, std::int64_t& now, int frames, std::mt19937& random) {
    std::uniform_real_distribution<double> value(-50, 50);
    // Steps of 0 to 7 ms put several frames into one 5 ms column or leave columns empty, which the
    // spans must handle.
    std::uniform_int_distribution<int> step(0, 7);
    // About one value in 41 becomes a spike of ±1000, far outside the ±100 range, so a lost
    // extreme in a shared column shows up.
    std::uniform_int_distribution<int> spike(0, 40);
    r.Record();
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < 4; ++c) {
            if (c == 3 && f % 3 == 0) continue;  // a channel with gaps
            double v = value(random);
            if (spike(random) == 0) v = (f & 1) ? 1000 : -1000;
            r.Append(v, c);
        }
        now += step(random);
        r.AdvanceFrame();
    }
}

TEST(ScopeColumns, MatchBruteForceMinMaxWithSpikes) {
    for (unsigned seed : {1u, 7u, 42u}) {
        std::mt19937 random(seed);
        std::int64_t now = 0;
        CScopeRecorder r;
        r.SetClock([&now] { return now; });
        r.SetClientSize(700, 300);
        for (int c = 0; c < 4; ++c) {
            r.SetName(c, "ch" + std::to_string(c));
            r.SetRange(c, -100, 100, 1);
        }
        r.SetMsPerPixel(5);
        RecordRandom(r, now, 3000 + static_cast<int>(seed), random);
        r.Pause();
        const SScopeLayout l = r.Layout();
        const SPausedView view = BuildPausedView(r);
        ASSERT_EQ(view.traces.size(), 4u);

        const int last = r.Position() - 1;
        for (const SChannelTrace& trace : view.traces) {
            const SScopeChannel& ch = r.Channel(trace.channel);
            const double scale = ChannelScale(ch, l);
            std::map<int, SRef> reference;
            for (int f = 0; f <= last; ++f) {
                // Example: a frame 23 ms older than the newest lands 4 pixels left of plotRight,
                // since 23 / 5 is 4 in integer division.
                const std::int64_t back = static_cast<std::int64_t>(r.Time(last)) - r.Time(f);
                // Frames older than the plot width are left out, and the view must leave out the
                // same ones.
                if (back / 5 > l.PlotWidth()) continue;
                const double v = r.Value(trace.channel, f);
                if (v == kNoValue) continue;
                SRef& ref = reference[l.plotRight - static_cast<int>(back / 5)];
                ref.lo = std::min(ref.lo, v);
                ref.hi = std::max(ref.hi, v);
            }
            // std::map keeps the columns in increasing x, so the trace must hold exactly one span
            // per occupied column, from left to right.
            ASSERT_EQ(trace.columns.size(), reference.size())
                << "seed " << seed << " channel " << trace.channel;
            std::size_t i = 0;
            for (const auto& [x, ref] : reference) {
                const SColumnSpan& span = trace.columns[i++];
                EXPECT_EQ(span.x, x);
                EXPECT_EQ(span.minY, ValueToY(ref.lo, ch, scale, l));
                EXPECT_EQ(span.maxY, ValueToY(ref.hi, ch, scale, l));
                EXPECT_EQ(span.midY, ValueToY((ref.lo + ref.hi) / 2, ch, scale, l));
            }
        }
    }
}

TEST(ScopeColumns, CursorReadsTheColumnAndPositionZeroDrawsNothing) {
    std::int64_t now = 0;
    CScopeRecorder r;
    r.SetClock([&now] { return now; });
    r.SetClientSize(500, 200);
    r.SetName(0, "a");
    r.SetName(1, "gap");
    r.SetMsPerPixel(10);
    r.Record();
    for (int f = 0; f < 100; ++f) {
        r.Append(f, 0);
        if (f < 50) r.Append(f, 1);
        // With 10 ms per frame at 10 ms per pixel, each frame gets its own column.
        now += 10;
        r.AdvanceFrame();
    }
    r.Pause();
    const SScopeLayout l = r.Layout();
    // Frame 99 is at plotRight, frame 90 nine pixels to the left.
    r.ClickAt(l.plotRight - 9);
    SPausedView view = BuildPausedView(r);
    EXPECT_DOUBLE_EQ(r.Channel(0).cursorValue, 90.0);
    // Channel 1 got samples only in frames 0 to 49, so the column of frame 90 has none.
    EXPECT_EQ(r.Channel(1).cursorValue, kNoValue) << "no samples of that channel there";
    ASSERT_EQ(view.traces.size(), 2u);
    EXPECT_EQ(view.traces[1].columns.size(), 50u);
    // The first column of a trace has no earlier column to join.
    EXPECT_FALSE(view.traces[1].columns.front().joined);
    // A click right of plotRight is outside the plot and clears the cursor to -1.
    r.ClickAt(l.plotRight + 5);
    EXPECT_EQ(r.CursorX(), -1);

    // Stop, Play and Pause leave the position at 0, and then no trace has any column to draw.
    r.Stop();
    r.Play();
    r.Pause();
    ASSERT_EQ(r.Position(), 0);
    view = BuildPausedView(r);
    for (const SChannelTrace& t : view.traces) EXPECT_TRUE(t.columns.empty());
}

}  // namespace
}  // namespace vantor::live
