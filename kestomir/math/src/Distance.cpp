/*
 * Builds a lap's distance trace from its speed channel. FindSpeedChannel picks the speed channel
 * by id, or else by a list of aliases that ReadSpeedAliases gathers through a callback.
 * BuildDistance then runs the pipeline on its own copy of the speed: optionally CutSpeed clips
 * sudden jumps, optionally Smooth evens the values, and IntegrateDistance sums trapezoids into
 * whole metres per sample.
 */
#include "kestomir/math/Distance.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kestomir/math/Smoothing.h"

namespace kestomir::math {

namespace {

// std::equal runs only after the sizes match, so it never reads past the end of b.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Index of the first id equal to wanted ignoring case, or -1; the int result lets callers test i
// >= 0.
int FindId(std::span<const std::string> ids, const std::string& wanted) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (EqualNoCase(ids[i], wanted)) return static_cast<int>(i);
    return -1;
}

constexpr double kMaxMetres = 65535.0;

}  // namespace

// A channel named SPEED (in any case) wins over every alias; otherwise the aliases are tried in
// order and the first that names a channel gives the index. An alias "{END}" ends the search, so
// entries after it are ignored; -1 when nothing matches.
int FindSpeedChannel(std::span<const std::string> channelIds, std::span<const std::string> aliases) {
    if (const int i = FindId(channelIds, "SPEED"); i >= 0) return i;
    for (const std::string& alias : aliases) {
        if (alias == "{END}") break;
        if (const int i = FindId(channelIds, alias); i >= 0) return i;
    }
    return -1;
}

// Reads Alias#1, Alias#2, … until one is missing, so a hole in the numbering ends the list: with
// only Alias#1 and Alias#3 present, just the first is returned.
std::vector<std::string> ReadSpeedAliases(
    const std::function<std::optional<std::string>(const std::string& valueName)>& read) {
    std::vector<std::string> aliases;
    // Bounded: a settings store cannot make the list grow without end.
    for (int k = 1; k <= 1000; ++k) {
        std::optional<std::string> alias = read("Alias#" + std::to_string(k));
        if (!alias) break;
        aliases.push_back(std::move(*alias));
    }
    return aliases;
}

// Compares each finite sample with the previous finite one, skipping gaps. A change of more than
// threshold percent is replaced by a move of half the threshold in the same direction: with
// threshold 10, previous 100 and current 130, c is 30 % and the sample becomes 105. The corrected
// value is what the next sample is compared against. A previous value of 0 skips the check, since
// the percentage would divide by zero.
std::size_t CutSpeed(std::span<float> speed, double threshold) {
    std::size_t corrections = 0;
    // speed.size() means that no finite sample has been seen yet.
    std::size_t previous = speed.size();
    for (std::size_t i = 0; i < speed.size(); ++i) {
        if (!std::isfinite(speed[i])) continue;
        if (previous != speed.size()) {
            const double p = speed[previous];
            if (p != 0.0) {
                const double c = (speed[i] - p) * 100.0 / p;
                if (std::fabs(c) > threshold) {
                    ++corrections;
                    const double move = p / 100.0 * (threshold * 0.5);
                    speed[i] = static_cast<float>(c > 0 ? p + move : p - move);
                }
            }
        }
        previous = i;
    }
    return corrections;
}

namespace {

// Whole metres of a distance: truncated, at least 0 (a car rolling back), at most 65535.
inline std::uint16_t Metres(double s) {
    return s >= kMaxMetres ? std::uint16_t{65535}
           : s > 0.0       ? static_cast<std::uint16_t>(s)
                           : std::uint16_t{0};
}

}  // namespace

// Adds a trapezoid for each pair of samples, (v[i] + v[i+1]) / 2 / 360, and stores the running
// total, cut to whole metres, at index i. Example: speeds 36 and 36 add 0.1 m per step. Only
// min(speed.size(), count) samples are used; count may be larger, and the extra entries repeat the
// last total.
SDistance IntegrateDistance(std::span<const float> speed, std::size_t count) {
    SDistance d;
    d.metres.resize(count);
    const std::size_t n = std::min(speed.size(), count);
    double s = 0.0;
    // A single check for gaps lets the common case run without the hold-over work of the other
    // branch.
    if (std::all_of(speed.begin(), speed.begin() + static_cast<std::ptrdiff_t>(n),
                    [](float v) { return std::isfinite(v); })) {
        // The common case, without gaps to hold over.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            s += (static_cast<double>(speed[i]) + speed[i + 1]) * 0.5 / 360.0;
            d.metres[i] = Metres(s);
        }
    } else {
        // A gap takes the last finite speed before it, and leading gaps count as 0, so a missing
        // sample does not drop distance.
        float held = 0.0f;
        const auto value = [&](std::size_t i) {
            if (std::isfinite(speed[i])) held = speed[i];
            return static_cast<double>(held);
        };
        double v0 = n > 0 ? value(0) : 0.0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double v1 = value(i + 1);
            s += (v0 + v1) * 0.5 / 360.0;
            v0 = v1;
            d.metres[i] = Metres(s);
        }
    }
    // The last value, and any the speed does not reach, repeat the one before.
    for (std::size_t i = n > 0 ? n - 1 : 0; i < count; ++i)
        d.metres[i] = i > 0 ? d.metres[i - 1] : std::uint16_t{0};
    // With fewer than two samples no step runs, and the lap distance is 0.
    d.lapDistance = Metres(s);
    return d;
}

// The speed is taken by value, so cutting and smoothing change this copy and not the caller's
// channel; cutting runs first so a clipped jump is not spread over its neighbours by the
// smoothing.
SDistance BuildDistance(std::vector<float> speed, const SSpaceOptions& options, std::size_t count) {
    if (options.cutterEnabled) CutSpeed(speed, options.cutterDelta);
    if (options.smoothEnabled) Smooth(speed, options.smoothRate);
    return IntegrateDistance(speed, count);
}

}  // namespace kestomir::math
