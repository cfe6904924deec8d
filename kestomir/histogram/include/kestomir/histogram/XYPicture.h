#pragma once
// The XY chart's numbers: its configuration, the visible range (auto-fit or entered, made safe to divide
// by), the mapping between values and pixels, and the points of one X/Y pair as the window draws them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kestomir/histogram/HistogramPicture.h"

namespace kestomir::histogram {

struct SXYConfig {
    std::string xName, yName;  // "Name :": a channel name or a formula
    double xMin = 0, xMax = 100, yMin = 0, yMax = 100;
    bool autoFit = true;
    bool lines = false;                 // "&Lines"; "&Scatter" otherwise
    std::uint32_t colour = 0x0000FFFF;  // 0x00BBGGRR: yellow
};

struct SXYRange {
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    bool operator==(const SXYRange&) const = default;
};

// A range every mapping can divide by: ends that are not numbers become 0, reversed ends are swapped, and
// an axis whose ends are equal is widened by 1 on each side.
SXYRange SafeRange(SXYRange range);

struct SPointF {
    double x = 0, y = 0;
    bool operator==(const SPointF&) const = default;
};

// (L + (x - xmin) W / (xmax - xmin), T + H - (y - ymin) H / (ymax - ymin)).
SPointF PixelOf(const SXYRange& range, const SPlotRect& plot, double x, double y);
// The values at a pixel (the cursor).
SPointF ValueAt(const SXYRange& range, const SPlotRect& plot, double px, double py);

// The points of one pair, in index order, for every index of the X values; where a channel has no value at
// an index its previous one is used. A gap (NaN) in either channel ends a run: each inner vector is a run
// to be joined by lines (or set as pixels). Repeats of the same pixel are dropped.
std::vector<std::vector<SPointF>> XYRuns(const SXYRange& range, const SPlotRect& plot,
                                         std::span<const float> x, std::span<const float> y);

// A character of "+-*/()" makes a typed name a formula, unless the name is a channel's as it stands.
bool LooksLikeFormula(const std::string& name);

}  // namespace kestomir::histogram
