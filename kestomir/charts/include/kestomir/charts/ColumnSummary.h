#pragma once
// Minimum/maximum summary of one lap channel's values, built once, so that a chart column covering any
// number of samples shows their first, smallest, largest and last value: a single-sample spike (a
// misfire, a limiter cut) stays visible at every zoom and agrees with the statistics.
//
// Level k (k >= kBaseLevel) holds the minimum and maximum of each aligned block of 2^k values; the levels
// below are read from the values themselves, which keeps the summary an eighth of the values' size and its
// building close to one pass over them. A range query combines O(log n) blocks.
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
        const std::size_t levels = std::min<std::size_t>(levelSize_.size(), kPrefetchLevels);
        for (std::size_t k = 0; k < levels; ++k)
            __builtin_prefetch(pairs_.get() + levelStart_[k] + (index >> (k + kBaseLevel)));
    }

    static constexpr unsigned kBaseLevel = 4;  // blocks of 16 values
    static constexpr std::size_t kPrefetchLevels = 6;

  private:
    struct SPair {
        float minimum, maximum;
    };
    std::span<const float> values_;
    // All levels in one allocation, left uninitialised until built: level k starts at levelStart_[k -
    // kBaseLevel].
    std::unique_ptr<SPair[]> pairs_;
    std::vector<std::size_t> levelStart_;
    std::vector<std::size_t> levelSize_;
};

}  // namespace kestomir::charts
