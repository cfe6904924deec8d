#include "kestomir/charts/ColumnSummary.h"

#include <algorithm>
#include <bit>

namespace kestomir::charts {

CColumnSummary::CColumnSummary(std::span<const float> values) : values_(values) {
    const std::size_t n = values.size();
    if (n < 2) return;
    // Level 1 straight from the values, each further level from the one below; a trailing odd entry
    // makes a partial block, which the query never uses beyond the values it covers.
    std::vector<SPair> level((n + 1) / 2);
    const std::size_t pairs = n / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const float a = values[2 * i], b = values[2 * i + 1];
        level[i] = a < b ? SPair{a, b} : SPair{b, a};
    }
    if (n % 2) level[pairs] = {values[n - 1], values[n - 1]};
    levels_.push_back(std::move(level));
    while (levels_.back().size() > 1) {
        const std::vector<SPair>& below = levels_.back();
        const std::size_t m = below.size();
        std::vector<SPair> up((m + 1) / 2);
        for (std::size_t i = 0; i < m / 2; ++i) {
            const SPair& a = below[2 * i];
            const SPair& b = below[2 * i + 1];
            up[i] = {std::min(a.minimum, b.minimum), std::max(a.maximum, b.maximum)};
        }
        if (m % 2) up[m / 2] = below[m - 1];
        levels_.push_back(std::move(up));
    }
}

bool CColumnSummary::MinMax(std::size_t begin, std::size_t end, float& minimum, float& maximum) const {
    end = std::min(end, values_.size());
    if (begin >= end) return false;
    float lo = values_[begin], hi = values_[begin];
    std::size_t a = begin;
    while (a < end) {
        // The largest aligned block starting at a that ends within the range.
        const std::size_t alignment = a == 0 ? 63 : static_cast<std::size_t>(std::countr_zero(a));
        const std::size_t fits = static_cast<std::size_t>(std::bit_width(end - a)) - 1;
        const std::size_t k = std::min({alignment, fits, levels_.size()});
        if (k == 0) {
            lo = std::min(lo, values_[a]);
            hi = std::max(hi, values_[a]);
        } else {
            const SPair& p = levels_[k - 1][a >> k];
            lo = std::min(lo, p.minimum);
            hi = std::max(hi, p.maximum);
        }
        a += std::size_t{1} << k;
    }
    minimum = lo;
    maximum = hi;
    return true;
}

std::vector<SColumn> CColumnSummary::Columns(std::size_t begin, std::size_t end, std::size_t width) const {
    std::vector<SColumn> columns(width);
    end = std::min(end, values_.size());
    if (width == 0 || begin >= end) return columns;
    const std::size_t span = end - begin;
    // c * span / width split as c * (span / width) + c * (span % width) / width, exact without overflow
    // for any width below 2^32.
    const std::size_t whole = span / width, rest = span % width;
    auto edge = [&](std::size_t c) { return begin + c * whole + c * rest / width; };
    for (std::size_t c = 0; c < width; ++c) {
        const std::size_t from = edge(c), to = edge(c + 1);
        if (from >= to) continue;
        SColumn& col = columns[c];
        col.empty = false;
        col.first = values_[from];
        col.last = values_[to - 1];
        MinMax(from, to, col.minimum, col.maximum);
    }
    return columns;
}

}  // namespace kestomir::charts
