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
    std::vector<std::size_t> starts;
    std::size_t total = 0;
    for (std::size_t size = (n + kBlock - 1) / kBlock;; size = (size + kPairsPerLine - 1) / kPairsPerLine) {
        starts.push_back(total);
        levelSize_.push_back(size);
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
    if (whole < levelSize_[0]) {
        float lo = *v, hi = *v;
        for (const float* end = values.data() + n; v < end; ++v) {
            lo = std::min(lo, *v);
            hi = std::max(hi, *v);
        }
        base[whole] = {lo, hi};
    }
    for (std::size_t k = 1; k < levelSize_.size(); ++k) {
        const SPair* below = pairs_.get() + starts[k - 1];
        SPair* up = pairs_.get() + starts[k];
        const std::size_t m = levelSize_[k - 1];
        for (std::size_t i = 0; i < levelSize_[k]; ++i) {
            const std::size_t first = i * kPairsPerLine, last = std::min(m, first + kPairsPerLine);
            SPair p = below[first];
            for (std::size_t j = first + 1; j < last; ++j)
                p = {std::min(p.minimum, below[j].minimum), std::max(p.maximum, below[j].maximum)};
            up[i] = p;
        }
    }
}

bool CColumnSummary::MinMax(std::size_t begin, std::size_t end, float& minimum, float& maximum) const {
    end = std::min(end, values_.size());
    if (begin >= end) return false;
    float lo = values_[begin], hi = values_[begin];
    const auto takeValues = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i) {
            lo = std::min(lo, values_[i]);
            hi = std::max(hi, values_[i]);
        }
    };
    const auto takeBlocks = [&](std::size_t level, std::size_t from, std::size_t count) {
        const SPair* p = levels_[level] + from;
        for (std::size_t i = 0; i < count; ++i) {
            lo = std::min(lo, p[i].minimum);
            hi = std::max(hi, p[i].maximum);
        }
    };
    // Level L covers 2^shift(L) values a block; L == 0 stands for the values themselves.
    const std::size_t top = levels_.size();  // highest level, counting the values as level 0
    const auto shift = [](std::size_t level) {
        return level == 0 ? 0u : kBaseLevel + kLevelStep * static_cast<unsigned>(level - 1);
    };
    const auto take = [&](std::size_t level, std::size_t from, std::size_t count) {
        if (level == 0)
            takeValues(from, count);
        else
            takeBlocks(level - 1, from >> shift(level), count);
    };
    // Climb: on each level, the blocks up to the next level's boundary, while the range reaches it.
    std::size_t a = begin, level = 0;
    for (; level < top; ++level) {
        const std::size_t unit = std::size_t{1} << shift(level);
        const std::size_t next = std::size_t{1} << shift(level + 1);
        const std::size_t boundary = (a + next - 1) / next * next;
        if (boundary + next > end) break;  // the next level has no whole block here: descend from this one
        take(level, a, (boundary - a) / unit);
        a = boundary;
    }
    // Descend: on each level, as many whole blocks as fit before the end.
    for (std::size_t l = level + 1; l-- > 0;) {
        const std::size_t unit = std::size_t{1} << shift(l);
        const std::size_t count = (end - a) / unit;
        if (count == 0) continue;
        take(l, a, count);
        a += count * unit;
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
