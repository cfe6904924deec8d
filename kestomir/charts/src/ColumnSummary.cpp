#include "kestomir/charts/ColumnSummary.h"

#include <algorithm>
#include <new>

namespace kestomir::charts {

namespace {

constexpr std::size_t kLine = 64;  // bytes of a cache line
constexpr std::size_t kPairsPerLine =
    kLine / (2 * sizeof(float));  // eight blocks, one block of the next level

}  // namespace

void CColumnSummary::SAlignedDelete::operator()(SPair* p) const {
    ::operator delete[](p, std::align_val_t{kLine});
}

CColumnSummary::CColumnSummary(std::span<const float> values) : values_(values) {
    const std::size_t n = values.size();
    constexpr std::size_t kBlock = std::size_t{1} << kBaseLevel;
    if (n < kBlock) return;
    // A trailing partial block is summarised too; the query only uses blocks that lie wholly in range.
    std::vector<std::size_t> starts, sizes;
    std::size_t total = 0;
    for (std::size_t size = (n + kBlock - 1) / kBlock;; size = (size + kPairsPerLine - 1) / kPairsPerLine) {
        starts.push_back(total);
        sizes.push_back(size);
        total += (size + kPairsPerLine - 1) / kPairsPerLine * kPairsPerLine;
        if (size == 1) break;
    }
    pairs_.reset(static_cast<SPair*>(::operator new[](total * sizeof(SPair), std::align_val_t{kLine})));
    for (std::size_t start : starts) levels_.push_back(pairs_.get() + start);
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
    if (whole < sizes[0]) {
        float lo = *v, hi = *v;
        for (const float* end = values.data() + n; v < end; ++v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
        base[whole] = {lo, hi};
    }
    for (std::size_t k = 1; k < sizes.size(); ++k) {
        const SPair* below = pairs_.get() + starts[k - 1];
        SPair* up = pairs_.get() + starts[k];
        const std::size_t m = sizes[k - 1];
        for (std::size_t i = 0; i < sizes[k]; ++i) {
            const std::size_t first = i * kPairsPerLine, last = std::min(m, first + kPairsPerLine);
            SPair p = below[first];
            for (std::size_t j = first + 1; j < last; ++j)
                p = {std::min(p.minimum, below[j].minimum), std::max(p.maximum, below[j].maximum)};
            up[i] = p;
        }
    }
}

namespace {

constexpr unsigned Shift(std::size_t level) {
    return level == 0
               ? 0u
               : CColumnSummary::kBaseLevel + CColumnSummary::kLevelStep * static_cast<unsigned>(level - 1);
}

}  // namespace

bool CColumnSummary::MinMax(std::size_t begin, std::size_t end, float& minimum, float& maximum) const {
    end = std::min(end, values_.size());
    if (begin >= end) return false;
    float lo = values_[begin], hi = values_[begin];
    // Levels count the values themselves as level 0. The highest level with a whole block in the range gives
    // most of the answer at once; the two ends are then visited only where they can still widen it.
    std::size_t level = levels_.size();
    for (; level > 0; --level) {
        const std::size_t unit = std::size_t{1} << Shift(level);
        if ((begin + unit - 1) / unit < end / unit) break;
    }
    if (level == 0) {
        TakeValues(begin, end, lo, hi);
    } else {
        const unsigned shift = Shift(level);
        const std::size_t unit = std::size_t{1} << shift;
        const std::size_t first = (begin + unit - 1) >> shift, last = end >> shift;
        TakeBlocks(level, first, last, lo, hi);
        if (begin < first << shift) Visit(level, first - 1, begin, first << shift, lo, hi);
        if (last << shift < end) Visit(level, last, last << shift, end, lo, hi);
    }
    minimum = lo;
    maximum = hi;
    return true;
}

void CColumnSummary::TakeValues(std::size_t from, std::size_t to, float& lo, float& hi) const {
    for (std::size_t i = from; i < to; ++i) {
        lo = std::min(lo, values_[i]);
        hi = std::max(hi, values_[i]);
    }
}

void CColumnSummary::TakeBlocks(std::size_t level, std::size_t from, std::size_t to, float& lo,
                                float& hi) const {
    const SPair* p = levels_[level - 1];
    for (std::size_t i = from; i < to; ++i) {
        lo = std::min(lo, p[i].minimum);
        hi = std::max(hi, p[i].maximum);
    }
}

void CColumnSummary::Visit(std::size_t level, std::size_t index, std::size_t from, std::size_t to, float& lo,
                           float& hi) const {
    // A block whose extremes lie within what is known already cannot change the answer, whichever part of it
    // the range covers: on a noisy channel most column ends stop here, without reading further.
    const SPair& block = levels_[level - 1][index];
    if (block.minimum >= lo && block.maximum <= hi) return;
    if (level == 1) {
        TakeValues(from, to, lo, hi);
        return;
    }
    const unsigned shift = Shift(level - 1);
    const std::size_t unit = std::size_t{1} << shift;
    const std::size_t first = (from + unit - 1) >> shift, last = to >> shift;
    if (first < last) TakeBlocks(level - 1, first, last, lo, hi);
    if (first > last) {
        // The part lies inside one block of the level below.
        Visit(level - 1, last, from, to, lo, hi);
        return;
    }
    if (from < first << shift) Visit(level - 1, first - 1, from, first << shift, lo, hi);
    if (last << shift < to) Visit(level - 1, last, last << shift, to, lo, hi);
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
