#pragma once
// Counting one lap channel into the bars of a histogram, optionally only where a second channel passes
// the condition tests. Plain numbers, no windows: the chart, the command-line tool and the tests share it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestomir::histogram {

// The bar choices the parameter dialog offers.
inline constexpr std::uint16_t kOfferedBars[] = {5, 10, 15, 20, 25, 30};

struct STest {
    bool on = false;
    float value = 0.0f;
};

struct SHistogramConfig {
    double bottom = 0.0;  // "&Range:"
    double top = 100.0;   // "&To:"
    std::uint16_t bars = 10;
    bool conditioned = false;
    std::string conditionChannel;  // a channel name of the document
    bool differential = false;
    STest greater, less, equal, notEqual;
};

// Whether a value of the condition channel lets the value at the same index take part.
bool TakesPart(const SHistogramConfig& config, float condition);

struct SHistogramResult {
    std::vector<std::uint64_t> counts;  // one per bar
    std::vector<double> percentages;    // count x 100 / values, one per bar
    std::uint64_t values = 0;           // every value of the lap seen
    std::uint64_t leftOut = 0;          // outside the range or refused by the condition
    std::uint64_t atTop = 0;            // equal to the top: past the last bar, in no bar, not left out
};

// The bar a value falls in, or nothing when it lies outside bottom <= v < top (or the histogram has no
// width or no bars). A value just below the top whose quotient rounds up to the number of bars stays in
// the last bar.
std::optional<std::size_t> BarOf(const SHistogramConfig& config, double value);

// Counts values into the bars. With the condition on, condition holds the condition channel's values at
// the same indices; an index it does not reach takes no part. Without a loadable condition channel pass
// nothing and the result is empty (no bar holds a value).
SHistogramResult CountHistogram(const SHistogramConfig& config, std::span<const float> values,
                                std::optional<std::span<const float>> condition = std::nullopt);

// The empty result of a lap whose condition channel cannot be loaded: every value counted, none in a bar.
SHistogramResult EmptyHistogram(const SHistogramConfig& config, std::size_t valueCount);

// Percentage of the first lap channel minus that of the second, per bar.
std::vector<double> Differences(const SHistogramResult& first, const SHistogramResult& second);

// The width of one bar; 0 when the range is empty or reversed or there are no bars.
double BarWidth(const SHistogramConfig& config);

}  // namespace kestomir::histogram
