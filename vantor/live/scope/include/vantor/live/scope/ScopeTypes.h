#pragma once
// The vocabulary of the scope: its fixed sizes, its states and what it keeps per channel.
#include <cfloat>
#include <cstdint>
#include <string>

namespace vantor::live {

inline constexpr int kScopeChannels = 32;
// The most recent frames a recording keeps (older ones make room as a ring).
inline constexpr int kScopeFrames = 80000;
// A sample that was never written; drawn as nothing.
inline constexpr double kNoValue = -DBL_MAX;
// Decimals are clamped to this so a label never becomes a page of digits.
inline constexpr int kMaxScopeDecimals = 15;

enum class EScopeState { Replaying = 0, Recording = 1, PlaybackPaused = 2, RecordingPaused = 3, Stopped = 5 };

// The state text the control shows.
const char* ScopeStateText(EScopeState state);
inline bool IsPaused(EScopeState s) {
    return s == EScopeState::PlaybackPaused || s == EScopeState::RecordingPaused;
}

struct SScopeChannel {
    std::string name;
    int decimals = 3;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    bool active = false;
    double minimum = -10.0;
    double maximum = 10.0;
    // Samples not drawn yet (live view).
    double runningMin = DBL_MAX;
    double runningMax = -DBL_MAX;
    double lastPlotted = kNoValue;
    double cursorValue = kNoValue;
    double Span() const { return maximum - minimum; }
};

}  // namespace vantor::live
