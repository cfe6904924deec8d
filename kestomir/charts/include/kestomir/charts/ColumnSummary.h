#pragma once
// Minimum/maximum summary of one lap channel's values, built once, so that a chart column covering any
// number of samples shows their first, smallest, largest and last value: a single-sample spike (a
// misfire, a limiter cut) stays visible at every zoom and agrees with the statistics.
//
// Level i holds the minimum and maximum of each aligned block of 2^(kBaseLevel + kLevelStep * i) values:
// blocks of 16, 128, 1024 ... values, eight blocks of a level to one block of the next. Below the first level
// the values themselves are read, which keeps the summary about a seventh of the values' size and its
// building close to one pass over them. A range query takes the whole blocks of the highest level that has
// any inside the range, then goes down into the blocks at its two ends only where they can still widen the
// answer; the eight blocks under one block of the next level share one cache line. A chart's columns are
// queried right after its picture was filled, with the summary out of the cache: on a noisy channel most
// column ends are settled by one block already in hand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kestomir::charts {

struct SColumn {
    bool empty = true;  // the column covers no sample
    float first = 0, minimum = 0, maximum = 0, last = 0;
};

class CColumnSummary {
  public:
    CColumnSummary() = default;
    // The values must outlive the summary (a lap channel's array, not copied).
    explicit CColumnSummary(std::span<const float> values);

    std::size_t Count() const { return values_.size(); }
    // Minimum and maximum over values [begin, end), clamped to the values; false when nothing is left.
    bool MinMax(std::size_t begin, std::size_t end, float& minimum, float& maximum) const;
    // First, minimum, maximum and last of values [from, to), clamped; empty when nothing is left.
    SColumn Column(std::size_t from, std::size_t to) const;
    // One entry per pixel column of a plot `width` columns wide showing values [begin, end): column c
    // covers [begin + c * span / width, begin + (c + 1) * span / width). The range is clamped to the
    // values first, so a range past the end gives only empty columns; width 0 gives nothing.
    std::vector<SColumn> Columns(std::size_t begin, std::size_t end, std::size_t width) const;
    // Whether no column of such a query covers more than one value: the caller then draws the values
    // themselves as a polyline, as the plain picture does.
    static bool AtMostOnePerColumn(std::size_t begin, std::size_t end, std::size_t width) {
        return end <= begin || end - begin <= width;
    }

    // Asks the memory early for what a column edge at index reads: the value and its blocks on the lowest
    // levels. Columns of a long lap lie far apart, so without it every edge waits for its cache misses in
    // turn.
    void Prefetch(std::size_t index) const {
        if (index >= values_.size()) return;
        __builtin_prefetch(values_.data() + index);
        // The column ending here reads the values just before it.
        if (index > 0) __builtin_prefetch(values_.data() + index - 1);
        for (std::size_t i = 0; i < levels_.size(); ++i)
            __builtin_prefetch(levels_[i] + (index >> (kBaseLevel + kLevelStep * i)));
    }

    static constexpr unsigned kBaseLevel = 4;  // blocks of 16 values
    static constexpr unsigned kLevelStep = 3;  // eight blocks of a level to one of the next

  private:
    struct SPair {
        float minimum, maximum;
    };
    struct SAlignedDelete {
        void operator()(SPair* p) const;
    };
    // Levels here count the values themselves as level 0: level L >= 1 is levels_[L - 1].
    void TakeValues(std::size_t from, std::size_t to, float& lo, float& hi) const;
    // Blocks [from, to) of a level.
    void TakeBlocks(std::size_t level, std::size_t from, std::size_t to, float& lo, float& hi) const;
    // Values [from, to), a part of block `index` of `level`.
    void Visit(std::size_t level, std::size_t index, std::size_t from, std::size_t to, float& lo,
               float& hi) const;
    std::span<const float> values_;
    // All levels in one allocation aligned to a cache line, left uninitialised until built; each level starts
    // on a line of its own.
    std::unique_ptr<SPair[], SAlignedDelete> pairs_;
    std::vector<const SPair*> levels_;
};

}  // namespace kestomir::charts
