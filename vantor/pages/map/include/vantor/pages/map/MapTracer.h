#pragma once
// Finding the cell the engine runs in from the axis breakpoints, and the breakpoint chart's view.
#include <vector>

namespace vantor::pages {

// Data index (0-based) of the breakpoint nearest to value: walk from the first while value is at or
// beyond the next breakpoint; between two, take the next one only when value is more than half-way
// to it. A hidden result moves on to the next visible index (or back to the last visible one when
// none follows). -1 for an empty axis.
int FindTraceIndex(const std::vector<double>& breakpoints, const std::vector<bool>& hidden, double value);

// What the breakpoint chart shows around the tracer cell.
struct SMapChartView {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;  // previous to next breakpoint on each axis
    double lineX = 0, lineY = 0;                    // the tracer cell's breakpoints (red lines)
    double pointX = 0, pointY = 0;                  // the operating point (blue)
};

SMapChartView ComputeChartView(const std::vector<double>& columnBreakpoints,
                               const std::vector<double>& rowBreakpoints, int traceColumn, int traceRow,
                               double x, double y);

}  // namespace vantor::pages
