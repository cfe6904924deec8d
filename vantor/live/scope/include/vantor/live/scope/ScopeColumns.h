#pragma once
// The paused view: the frames before the current position that fit the plot, drawn right to left as
// one column per pixel. A column is the run of frames that fall into the same pixel; each channel
// shows the minimum-to-maximum span of its samples there (so no spike between pixels is lost) and a
// line joins the midpoints of neighbouring columns.
#include <vector>

#include "vantor/live/scope/ScopeRecorder.h"

namespace vantor::live {

struct SColumnSpan {
    int x = 0;
    int minY = 0;
    int maxY = 0;
    int midY = 0;
    bool joined = false;  // a line comes from the previous column's midpoint
};

struct SChannelTrace {
    int channel = 0;
    std::vector<SColumnSpan> columns;
};

struct SPausedView {
    std::vector<SChannelTrace> traces;  // channels with a name
    int firstFrame = 0;
    int lastFrame = -1;  // -1: nothing in view
};

// One frame run per pixel column: frames [begin, end) at x.
struct SFrameColumn {
    int x = 0;
    int begin = 0;
    int end = 0;
};

// The pixel columns of the frames in view for the recorder's position, time base and layout.
std::vector<SFrameColumn> FrameColumns(const CScopeRecorder& recorder, const SScopeLayout& layout,
                                       int& firstFrame, int& lastFrame);

// Builds the paused view and writes each named channel's value at the cursor column (or "no value")
// into the recorder. A position of 0 gives an empty view.
SPausedView BuildPausedView(CScopeRecorder& recorder);

}  // namespace vantor::live
