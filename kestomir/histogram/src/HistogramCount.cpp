#include "kestomir/histogram/HistogramCount.h"

#include <cmath>

namespace kestomir::histogram {

bool TakesPart(const SHistogramConfig& c, float h) {
    // The paired tests read "above (or below) a, but never d"; when a and d are the same number the pair
    // means "at or above a" (or "at or below"), so the value at the limit is not refused twice.
    if (c.greater.on && c.notEqual.on) {
        if (c.greater.value != c.notEqual.value) return h > c.greater.value && h != c.notEqual.value;
        return h >= c.greater.value;
    }
    if (c.less.on && c.notEqual.on) {
        if (c.less.value != c.notEqual.value) return h < c.less.value && h != c.notEqual.value;
        return h <= c.less.value;
    }
    if (c.greater.on && !(h >= c.greater.value)) return false;
    if (c.less.on && !(h <= c.less.value)) return false;
    if (c.equal.on && !(h == c.equal.value)) return false;
    if (c.notEqual.on && !(h != c.notEqual.value)) return false;
    return true;
}

double BarWidth(const SHistogramConfig& config) {
    if (config.bars == 0 || !(config.top > config.bottom)) return 0.0;
    const double w = (config.top - config.bottom) / config.bars;
    return std::isfinite(w) && w > 0.0 ? w : 0.0;
}

std::optional<std::size_t> BarOf(const SHistogramConfig& config, double v) {
    const double w = BarWidth(config);
    if (w == 0.0 || !(v >= config.bottom) || !(v < config.top)) return std::nullopt;
    const auto bar = static_cast<std::size_t>((v - config.bottom) / w);
    return bar < config.bars ? bar : static_cast<std::size_t>(config.bars - 1);
}

namespace {

SHistogramResult Prepared(const SHistogramConfig& config, std::size_t n) {
    SHistogramResult r;
    const std::size_t bars = BarWidth(config) > 0.0 ? config.bars : 0;
    r.counts.assign(bars, 0);
    r.percentages.assign(bars, 0.0);
    r.values = n;
    return r;
}

void Finish(SHistogramResult& r) {
    if (r.values == 0) return;
    for (std::size_t b = 0; b < r.counts.size(); ++b)
        r.percentages[b] = static_cast<double>(r.counts[b]) * 100.0 / static_cast<double>(r.values);
}

}  // namespace

SHistogramResult EmptyHistogram(const SHistogramConfig& config, std::size_t n) {
    SHistogramResult r = Prepared(config, n);
    r.leftOut = n;
    return r;
}

SHistogramResult CountHistogram(const SHistogramConfig& config, std::span<const float> values,
                                std::optional<std::span<const float>> condition) {
    if (config.conditioned && !condition) return EmptyHistogram(config, values.size());
    SHistogramResult r = Prepared(config, values.size());
    if (r.counts.empty()) {
        r.leftOut = values.size();
        return r;
    }
    const double bottom = config.bottom;
    const double top = config.top;
    const double w = BarWidth(config);
    const std::size_t last = r.counts.size() - 1;
    std::uint64_t* counts = r.counts.data();
    std::uint64_t atTop = 0;
    // Only values in a bar and at the top are counted in the loop; whatever is neither (outside the range,
    // a gap, refused by the condition, past a shorter condition channel) is left out. The unconditioned
    // loop is kept apart so that it carries no test per value beyond the range's.
    auto count = [&](double v) {
        if (v >= bottom && v < top) {
            const auto bar = static_cast<std::size_t>((v - bottom) / w);
            ++counts[bar < last ? bar : last];
        } else if (v == top) {
            ++atTop;
        }
    };
    if (config.conditioned) {
        const std::size_t reach = std::min(values.size(), condition->size());
        for (std::size_t i = 0; i < reach; ++i)
            if (TakesPart(config, (*condition)[i])) count(values[i]);
    } else {
        for (const float v : values) count(v);
    }
    std::uint64_t inBars = 0;
    for (const std::uint64_t n : r.counts) inBars += n;
    r.leftOut = values.size() - inBars - atTop;
    r.atTop = atTop;
    Finish(r);
    return r;
}

std::vector<double> Differences(const SHistogramResult& first, const SHistogramResult& second) {
    const std::size_t n = std::min(first.percentages.size(), second.percentages.size());
    std::vector<double> d(n);
    for (std::size_t b = 0; b < n; ++b) d[b] = first.percentages[b] - second.percentages[b];
    return d;
}

}  // namespace kestomir::histogram
