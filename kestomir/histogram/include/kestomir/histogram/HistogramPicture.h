#pragma once
// Everything a histogram drawing holds, as numbers: the percentage axis, the bars with their labels and
// the bar boundaries with their values. The window only paints what this gives, so the geometry is tested
// without a screen.
#include <cstddef>
#include <string>
#include <vector>

#include "kestomir/histogram/HistogramCount.h"

namespace kestomir::histogram {

struct SPlotRect {
    double left = 0, top = 0, width = 0, height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

struct SAxisLabel {
    int value = 0;      // percent, printed "%d"
    double y = 0.0;     // its row; the text stands right-aligned 10 pixels left of the plot
    bool grid = false;  // an inner step: a dotted grid line runs across the plot
};

struct SBarShape {
    double left = 0, right = 0, top = 0, bottom = 0;
    std::size_t channel = 0;  // whose colour fills it (index into the lap channels)
    std::string label;        // its percentage, empty for a bar of zero
    double labelY = 0.0;      // the label's row
};

struct SBoundary {
    double x = 0.0;    // the tick runs from the plot bottom 10 pixels down
    std::string text;  // the boundary's value
    // Where the value stands: 20 pixels right of the tick, 45 below the plot. The text reads upwards from
    // there, so neighbouring values never overlap however narrow the bars.
    double labelX = 0.0, labelY = 0.0;
};

struct SHistogramPicture {
    int axisTop = 100;   // percent at the plot top
    int axisBottom = 0;  // percent at the plot bottom (negative in differential mode)
    double zeroY = 0.0;  // the zero line's row
    bool differential = false;
    std::vector<SAxisLabel> labels;
    std::vector<SBarShape> bars;
    std::vector<SBoundary> boundaries;
};

// results: one per lap channel shown, in the document's order. decimals: the first lap channel's. With
// differential set and at least two results the first two are compared.
SHistogramPicture BuildHistogramPicture(const SPlotRect& plot, const SHistogramConfig& config,
                                        const std::vector<SHistogramResult>& results, int decimals,
                                        bool differential);

}  // namespace kestomir::histogram
