/*
 * Maps between data values and pixels inside a plot rectangle, and builds the polylines that draw
 * an XY series. Every mapping first passes its range through SafeRange, so each axis has finite,
 * ordered, non-empty limits and no division by zero happens. XYRuns splits the series at NaN
 * values and drops consecutive points that land on the same pixel.
 */
#include "kestomir/histogram/XYPicture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestomir::histogram {

namespace {

// Non-finite ends become 0, swapped ends are put back in order, and an empty or overflowing span
// is widened by one on each side. For example, (5, 5) becomes (4, 6), (NaN, 3) becomes (0, 3) and
// (7, 2) becomes (2, 7).
void SafeAxis(double& low, double& high) {
    if (!std::isfinite(low)) low = 0.0;
    if (!std::isfinite(high)) high = 0.0;
    if (high < low) std::swap(low, high);
    if (high == low || !std::isfinite(high - low)) {
        low -= 1.0;
        high += 1.0;
    }
}

}  // namespace

SXYRange SafeRange(SXYRange r) {
    SafeAxis(r.xMin, r.xMax);
    SafeAxis(r.yMin, r.yMax);
    return r;
}

SPointF PixelOf(const SXYRange& range, const SPlotRect& plot, double x, double y) {
    const SXYRange r = SafeRange(range);
    // y is flipped: yMin maps to the plot's bottom edge and yMax to its top.
    return {plot.left + (x - r.xMin) * plot.width / (r.xMax - r.xMin),
            plot.top + plot.height - (y - r.yMin) * plot.height / (r.yMax - r.yMin)};
}

SPointF ValueAt(const SXYRange& range, const SPlotRect& plot, double px, double py) {
    const SXYRange r = SafeRange(range);
    // A plot of zero or negative size is treated as one pixel to avoid dividing by zero.
    const double w = plot.width > 0 ? plot.width : 1.0;
    const double h = plot.height > 0 ? plot.height : 1.0;
    return {r.xMin + (px - plot.left) * (r.xMax - r.xMin) / w,
            r.yMin + (plot.top + plot.height - py) * (r.yMax - r.yMin) / h};
}

std::vector<std::vector<SPointF>> XYRuns(const SXYRange& range, const SPlotRect& plot,
                                         std::span<const float> x, std::span<const float> y) {
    std::vector<std::vector<SPointF>> runs;
    if (x.empty() || y.empty()) return runs;
    const SXYRange r = SafeRange(range);
    const double sx = plot.width / (r.xMax - r.xMin);
    const double sy = plot.height / (r.yMax - r.yMin);
    const double bottom = plot.top + plot.height;
    std::vector<SPointF> run;
    long long lastPx = 0, lastPy = 0;
    bool any = false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double vx = x[i];
        // The loop follows x's length; when y is shorter, its last value is reused for the
        // remaining points.
        const double vy = y[i < y.size() ? i : y.size() - 1];
        // A NaN in either value ends the current run, leaving a gap in the drawn line.
        if (std::isnan(vx) || std::isnan(vy)) {
            if (!run.empty()) runs.push_back(std::move(run));
            run.clear();
            any = false;
            continue;
        }
        const SPointF p{plot.left + (vx - r.xMin) * sx, bottom - (vy - r.yMin) * sy};
        // Far outside the plot a point is only a direction: clamp it so that pixels stay in range
        // for the painter; the margins are painted over afterwards.
        const SPointF q{std::clamp(p.x, plot.left - 1e6, plot.left + plot.width + 1e6),
                        std::clamp(p.y, plot.top - 1e6, bottom + 1e6)};
        const auto px = static_cast<long long>(std::floor(q.x));
        const auto py = static_cast<long long>(std::floor(q.y));
        // Only consecutive duplicates are dropped: for example, (10.2, 5.7) after (10.9, 5.1)
        // floors to the same pixel (10, 5) and is skipped.
        if (any && px == lastPx && py == lastPy) continue;
        run.push_back(q);
        lastPx = px;
        lastPy = py;
        any = true;
    }
    if (!run.empty()) runs.push_back(std::move(run));
    return runs;
}

// Any of + - * / ( ) counts as a formula, so a channel name containing a hyphen also matches.
bool LooksLikeFormula(const std::string& name) { return name.find_first_of("+-*/()") != std::string::npos; }

}  // namespace kestomir::histogram
