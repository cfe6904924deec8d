#include "kestomir/charts/ColumnSummary.h"

#include <algorithm>
#include <bit>

namespace kestomir::charts {

CColumnSummary::CColumnSummary(std::span<const float> values) : values_(values) {
    const std::size_t n = values.size();
    constexpr std::size_t kBlock = std::size_t{1} << kBaseLevel;
    if (n < kBlock) return;
    // A trailing partial block is summarised too; the query only uses blocks that lie wholly in range.
    std::size_t total = 0;
    for (std::size_t size = (n + kBlock - 1) / kBlock;; size = (size + 1) / 2) {
        levelStart_.push_back(total);
        levelSize_.push_back(size);
        total += size;
        if (size == 1) break;
    }
    pairs_.reset(new SPair[total]);
    SPair* base = pairs_.get();
    const float* v = values.data();
    const std::size_t whole = n / kBlock;
    for (std::size_t b = 0; b < whole; ++b, v += kBlock) {
        float lo = v[0], hi = v[0];
        for (std::size_t i = 1; i < kBlock; ++i) {
            lo = v[i] < lo ? v[i] : lo;
            hi = v[i] > hi ? v[i] : hi;
        }
        base[b] = {lo, hi};
    }
    if (whole < levelSize_[0]) {
        float lo = *v, hi = *v;
        for (const float* end = values.data() + n; v < end; ++v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
        base[whole] = {lo, hi};
    }
    for (std::size_t k = 1; k < levelSize_.size(); ++k) {
        const SPair* below = pairs_.get() + levelStart_[k - 1];
        SPair* up = pairs_.get() + levelStart_[k];
        const std::size_t m = levelSize_[k - 1];
        for (std::size_t i = 0; i < m / 2; ++i)
            up[i] = {std::min(below[2 * i].minimum, below[2 * i + 1].minimum),
                     std::max(below[2 * i].maximum, below[2 * i + 1].maximum)};
        if (m % 2) up[m / 2] = below[m - 1];
    }
}

bool CColumnSummary::MinMax(std::size_t begin, std::size_t end, float& minimum, float& maximum) const {
    end = std::min(end, values_.size());
    if (begin >= end) return false;
    float lo = values_[begin], hi = values_[begin];
    const std::size_t top = kBaseLevel + levelSize_.size() - 1;  // highest level built
    std::size_t a = begin;
    while (a < end) {
        // The largest aligned block starting at a that ends within the range.
        const std::size_t alignment = a == 0 ? 63 : static_cast<std::size_t>(std::countr_zero(a));
        const std::size_t fits = static_cast<std::size_t>(std::bit_width(end - a)) - 1;
        std::size_t k = std::min(alignment, fits);
        if (!levelSize_.empty() && k >= kBaseLevel) {
            k = std::min(k, top);
            const SPair& p = pairs_[levelStart_[k - kBaseLevel] + (a >> k)];
            lo = std::min(lo, p.minimum);
            hi = std::max(hi, p.maximum);
        } else {
            // Below the first level: the values themselves, at most 2^kBaseLevel - 1 of them per step.
            k = std::min<std::size_t>(k, kBaseLevel - 1);
            for (std::size_t i = a; i < a + (std::size_t{1} << k); ++i) {
                lo = std::min(lo, values_[i]);
                hi = std::max(hi, values_[i]);
            }
        }
        a += std::size_t{1} << k;
    }
    minimum = lo;
    maximum = hi;
    return true;
}

SColumn CColumnSummary::Column(std::size_t from, std::size_t to) const {
    SColumn col;
    to = std::min(to, values_.size());
    if (from >= to) return col;
    col.empty = false;
    col.first = values_[from];
    col.last = values_[to - 1];
    MinMax(from, to, col.minimum, col.maximum);
    return col;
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
    constexpr std::size_t kAhead = 8;
    for (std::size_t c = 0; c < kAhead && c <= width; ++c) Prefetch(edge(c));
    for (std::size_t c = 0; c < width; ++c) {
        if (c + kAhead <= width) Prefetch(edge(c + kAhead));
        const std::size_t from = edge(c), to = edge(c + 1);
        columns[c] = Column(from, to);
    }
    return columns;
}

}  // namespace kestomir::charts
