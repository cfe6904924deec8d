/*
 * Snaps a map-axis value to a breakpoint index for tracing and frames a chart around the traced
 * cell. FindTraceIndex rounds to the nearer breakpoint and steps off hidden ones. ComputeChartView
 * gives each axis the span between the traced breakpoint's neighbours, with a line at the
 * breakpoint itself, and passes the point through unchanged.
 */
#include "vantor/pages/map/MapTracer.h"

#include <algorithm>

namespace vantor::pages {

int FindTraceIndex(const std::vector<double>& breakpoints, const std::vector<bool>& hidden, double value) {
    const int count = static_cast<int>(breakpoints.size());
    if (count == 0) return -1;
    int index = 0;
    while (index + 1 < count && value >= breakpoints[index + 1]) ++index;
    if (index + 1 < count) {
        const double halfway = breakpoints[index] + (breakpoints[index + 1] - breakpoints[index]) / 2.0;
        // Rounds to the nearer end of the interval: with {0,10,20} and 16 the scan stops at 1,
        // halfway is 15, so index 2 is chosen.
        if (value > halfway) ++index;
    }
    // A hidden list shorter than the breakpoints counts its missing entries as shown.
    auto isHidden = [&](int i) { return i < static_cast<int>(hidden.size()) && hidden[i]; };
    int visible = index;
    while (visible < count && isHidden(visible)) ++visible;
    if (visible < count) return visible;
    visible = index;
    while (visible >= 0 && isHidden(visible)) --visible;
    // A visible breakpoint above is preferred to one below; if every breakpoint is hidden, the
    // rounded index is returned anyway.
    return visible >= 0 ? visible : index;
}

namespace {

void AxisRange(const std::vector<double>& bp, int index, double& low, double& high, double& line) {
    if (bp.empty() || index < 0) {
        low = 0;
        high = 1;
        line = 0;
        return;
    }
    index = std::min(index, static_cast<int>(bp.size()) - 1);
    line = bp[index];
    low = bp[std::max(index - 1, 0)];
    high = bp[std::min(index + 1, static_cast<int>(bp.size()) - 1)];
    // The swap lets descending breakpoints give an ordered span.
    if (low > high) std::swap(low, high);
    // Equal neighbours, as with the single breakpoint {5}, would leave an empty span, so it widens
    // to 4 to 6.
    if (high - low <= 0.0) {
        low -= 1.0;
        high += 1.0;
    }
}

}  // namespace

SMapChartView ComputeChartView(const std::vector<double>& columnBreakpoints,
                               const std::vector<double>& rowBreakpoints, int traceColumn, int traceRow,
                               double x, double y) {
    SMapChartView view;
    AxisRange(columnBreakpoints, traceColumn, view.xMin, view.xMax, view.lineX);
    AxisRange(rowBreakpoints, traceRow, view.yMin, view.yMax, view.lineY);
    view.pointX = x;
    view.pointY = y;
    return view;
}

}  // namespace vantor::pages
