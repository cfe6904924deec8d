/*
 * Maps recorded frames to plot columns for the paused view and reduces each channel's samples per
 * column to minimum, maximum and midpoint y. FrameColumns walks back from the last frame before
 * Position while the time distance fits the plot width, and gives each frame an x from its time
 * offset divided by ms per pixel; frames on the same x share a column. BuildPausedView reads each
 * channel's ring over those columns and, as a side effect, resets and then sets each channel's
 * cursor value.
 */
#include "vantor/live/scope/ScopeColumns.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vantor::live {

std::vector<SFrameColumn> FrameColumns(const CScopeRecorder& recorder, const SScopeLayout& layout,
                                       int& firstFrame, int& lastFrame) {
    std::vector<SFrameColumn> columns;
    firstFrame = 0;
    lastFrame = -1;
    // While recording, only frames up to Position count; otherwise the recorder's Count.
    const int count =
        recorder.State() == EScopeState::Recording || recorder.State() == EScopeState::RecordingPaused
            ? recorder.Position() + 1
            : recorder.Count();
    // E.g. recording at position 99 gives last 98; stopped with Count 50 and Position 80 gives
    // last 49. An empty recording leaves lastFrame -1.
    const int last = std::min(recorder.Position(), count) - 1;
    if (last < 0) return columns;
    // At least 1 ms per pixel, so the divisions below never divide by zero.
    const std::int64_t mpp = std::max(1u, recorder.MsPerPixel());
    const int width = layout.PlotWidth();
    const std::int64_t lastTime = recorder.Time(last);
    // Frames in view: back from the last while its distance in pixels stays within the plot (a time
    // that runs backwards, in a loaded file, ends the view there).
    int first = last;
    while (first > 0) {
        const std::int64_t back = lastTime - static_cast<std::int64_t>(recorder.Time(first - 1));
        // Integer division: with mpp 10 and width 400, a frame 4009 ms back gives 400 and is kept,
        // one 4010 ms back gives 401 and ends the view.
        if (back < 0 || back / mpp > width) break;
        --first;
    }
    firstFrame = first;
    lastFrame = last;
    for (int f = first; f <= last; ++f) {
        // E.g. a frame 25 ms before the last at mpp 10 lands at plotRight - 2.
        const int x = layout.plotRight -
                      static_cast<int>((lastTime - static_cast<std::int64_t>(recorder.Time(f))) / mpp);
        if (!columns.empty() && columns.back().x == x) {
            // The next frame on the same x widens the column; end is exclusive.
            columns.back().end = f + 1;
        } else {
            columns.push_back({x, f, f + 1});
        }
    }
    return columns;
}

SPausedView BuildPausedView(CScopeRecorder& recorder) {
    SPausedView view;
    const SScopeLayout layout = recorder.Layout();
    const std::vector<SFrameColumn> columns = FrameColumns(recorder, layout, view.firstFrame, view.lastFrame);
    const int cursor = recorder.CursorX();
    const int head = recorder.RingHead();
    constexpr int ring = CScopeRecorder::RingSize();
    for (int c = 0; c < kScopeChannels; ++c) {
        const SScopeChannel& ch = recorder.Channel(c);
        // Reset for every channel, named or not, so no stale cursor value survives.
        recorder.SetCursorValue(c, kNoValue);
        if (ch.name.empty()) continue;
        SChannelTrace trace;
        trace.channel = c;
        trace.columns.reserve(columns.size());
        const double scale = ChannelScale(ch, layout);
        const double* values = recorder.RawValues(c);
        bool previousHasSamples = false;
        // Starts one pixel left of the first column so a cursor on that column's x still matches.
        int previousX = columns.empty() ? 0 : columns.front().x - 1;
        for (const SFrameColumn& column : columns) {
            double lo = DBL_MAX, hi = -DBL_MAX;
            // The frames of a column are contiguous in the ring except where it wraps.
            int slot = (head + column.begin) % ring;
            for (int f = column.begin; f < column.end; ++f) {
                const double v = values[slot];
                // kNoValue and NaN are skipped; a column holding only these gets no span and
                // breaks the join to the next one.
                if (v != kNoValue && !std::isnan(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                if (++slot == ring) slot = 0;
            }
            const bool hasSamples = lo <= hi;
            if (hasSamples) {
                const double mid = (lo + hi) / 2.0;
                SColumnSpan span;
                span.x = column.x;
                span.minY = ValueToY(lo, ch, scale, layout);
                span.maxY = ValueToY(hi, ch, scale, layout);
                span.midY = ValueToY(mid, ch, scale, layout);
                span.joined = previousHasSamples;
                trace.columns.push_back(span);
                // A cursor in (previousX, x] takes this column's midpoint. previousX also advances
                // past empty columns, so a cursor over one of them gets no value.
                if (cursor > previousX && cursor <= column.x) recorder.SetCursorValue(c, mid);
            }
            previousHasSamples = hasSamples;
            previousX = column.x;
        }
        view.traces.push_back(std::move(trace));
    }
    return view;
}

}  // namespace vantor::live
