/*
 * Turns counted histogram results into shapes to paint: axis labels, bars and bar boundaries
 * inside a plot rectangle. In differential mode the first two results are subtracted bar by bar
 * and drawn up or down from a zero line halfway down the plot, on an axis symmetric around zero.
 * With no results an empty 0 to 100 axis is drawn. Otherwise the results are grouped: each bar
 * index gets one narrow bar per result, side by side. The axis top is always a multiple of ten
 * above the largest value.
 */
#include "kestomir/histogram/HistogramPicture.h"

#include <algorithm>
#include <cmath>

#include "kestomir/histogram/ChartTexts.h"

namespace kestomir::histogram {

namespace {

// "Whole part", bounded so that a wild value cannot make a wild axis.
int WholePart(double v) { return static_cast<int>(std::clamp(std::trunc(v), -1000.0, 1000.0)); }

// Labels run down from axisTop in steps of ten, evenly spaced from plot.top to its bottom; only
// inner labels draw grid lines. For example, steps 4 with axisTop 20 gives 20, 10, 0, -10, -20.
void AddLabels(SHistogramPicture& p, const SPlotRect& plot, int steps) {
    for (int k = 0; k <= steps; ++k) {
        SAxisLabel label;
        label.value = p.axisTop - k * 10;
        label.y = plot.top + plot.height * k / steps;
        label.grid = k > 0 && k < steps;
        p.labels.push_back(label);
    }
}

// Adds bars plus one boundaries from bottom to top, each bar width apart; nothing is added when
// the bar width is zero.
void AddBoundaries(SHistogramPicture& p, const SPlotRect& plot, const SHistogramConfig& config,
                   int decimals) {
    const double w = BarWidth(config);
    if (w == 0.0) return;
    for (int k = 0; k <= config.bars; ++k) {
        SBoundary b;
        b.x = plot.left + plot.width * k / config.bars;
        b.text = FixedWidthText(config.bottom + k * w, 6, decimals, true);
        b.labelX = b.x + 20;
        b.labelY = plot.Bottom() + 45;
        p.boundaries.push_back(std::move(b));
    }
}

}  // namespace

SHistogramPicture BuildHistogramPicture(const SPlotRect& plot, const SHistogramConfig& config,
                                        const std::vector<SHistogramResult>& results, int decimals,
                                        bool differential) {
    SHistogramPicture p;
    const std::size_t e = results.size();
    const std::size_t bars = BarWidth(config) > 0.0 ? config.bars : 0;
    p.differential = differential && e >= 2;
    if (p.differential) {
        const std::vector<double> d = Differences(results[0], results[1]);
        double high = 0.0, low = 0.0;
        for (const double v : d) {
            high = std::max(high, v);
            low = std::min(low, v);
        }
        // The larger rounded extreme plus one step gives the half axis. For example, high 23.4 and
        // low -7 give WholePart(2.84) = 2 and WholePart(1.2) = 1, so a = 3 and the axis runs from
        // -30 to 30.
        const int a = std::max(WholePart(high / 10 + 0.5), WholePart(0.5 - low / 10)) + 1;
        p.axisTop = a * 10;
        p.axisBottom = -a * 10;
        p.zeroY = plot.top + plot.height / 2;
        AddLabels(p, plot, 2 * a);
        const double slot = bars > 0 ? plot.width / static_cast<double>(bars) : 0.0;  // e x o
        for (std::size_t j = 0; j < d.size() && j < bars; ++j) {
            // A bar index with equal percentages in both results draws nothing.
            if (d[j] == 0.0) continue;
            SBarShape bar;
            bar.left = plot.left + static_cast<double>(j) * slot;
            bar.right = bar.left + slot;
            // Half the plot height stands for axisTop. For example, a plot 400 high, a difference
            // of 15 and axisTop 30 give a bar 100 pixels tall.
            const double h = plot.height / 2 * std::fabs(d[j]) / p.axisTop;
            bar.label = FixedWidthText(d[j], 5, 2, true);
            // The bar takes the colour of the result that is larger at that bar index: the first
            // when positive, the second when negative.
            if (d[j] > 0) {
                bar.channel = 0;
                bar.bottom = p.zeroY;
                bar.top = p.zeroY - h;
                bar.labelY = bar.top - 15;
            } else {
                bar.channel = 1;
                bar.top = p.zeroY;
                bar.bottom = p.zeroY + h;
                bar.labelY = bar.bottom + 75;
            }
            p.bars.push_back(std::move(bar));
        }
    } else if (e == 0) {
        p.axisTop = 100;
        p.zeroY = plot.Bottom();
        AddLabels(p, plot, 10);
    } else {
        double largest = 0.0;
        for (const SHistogramResult& r : results)
            for (const double v : r.percentages) largest = std::max(largest, v);
        // For example, a largest percentage of 47.5 gives WholePart(5.25) = 5, so a = 6 and the
        // axis tops out at 60 with six labelled steps.
        const int a = WholePart(largest / 10 + 0.5) + 1;
        p.axisTop = a * 10;
        p.zeroY = plot.Bottom();
        AddLabels(p, plot, a);
        // Each bar index owns e adjacent slots of width o, result i taking slot j*e+i. For
        // example, a width of 600 with 3 results and 10 bars gives o = 20, so result 1 of bar 2
        // spans 140 to 160 from the left.
        const double o = bars > 0 ? plot.width / static_cast<double>(e * bars) : 0.0;
        for (std::size_t j = 0; j < bars; ++j)
            for (std::size_t i = 0; i < e; ++i) {
                // A result with fewer percentages gets zero-height bars, which are still added but
                // carry no label.
                const double pct = j < results[i].percentages.size() ? results[i].percentages[j] : 0.0;
                SBarShape bar;
                bar.channel = i;
                bar.left = plot.left + static_cast<double>(j * e + i) * o;
                bar.right = plot.left + static_cast<double>(j * e + i + 1) * o;
                bar.bottom = plot.Bottom();
                bar.top = plot.Bottom() - plot.height * pct / p.axisTop;
                if (pct != 0.0) {
                    bar.label = FixedWidthText(pct, 5, 2, true);
                    bar.labelY = bar.top - 15;
                }
                p.bars.push_back(std::move(bar));
            }
    }
    AddBoundaries(p, plot, config, decimals);
    return p;
}

}  // namespace kestomir::histogram
