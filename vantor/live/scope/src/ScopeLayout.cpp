/*
 * Pure helpers that turn the client size and a channel's range into pixel geometry and label texts
 * for the scope display. ComputeLayout fixes the plot rectangle, ChannelScale and ValueToY map
 * values onto it, and GridTexts places the axis title, value labels and time span using that same
 * layout.
 */
#include "vantor/live/scope/ScopeLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantor::live {

const char* ScopeStateText(EScopeState state) {
    switch (state) {
        case EScopeState::Replaying:
            return "Replaying";
        case EScopeState::Recording:
            return "Recording";
        case EScopeState::PlaybackPaused:
            return "Playback Paused";
        case EScopeState::RecordingPaused:
            return "Recording Paused";
        case EScopeState::Stopped:
            return "Stopped";
    }
    // Reached only for a value outside the listed enumerators.
    return "Stopped";
}

// Counts the integer digits beyond the first of a bound's magnitude, and likewise for small
// fractions: 1000 gives 3, 5 gives 0, 0.001 gives 3; zero and non-finite bounds give 0.
int BoundDigits(double bound) {
    if (bound == 0.0 || !std::isfinite(bound)) return 0;
    const double digits = std::trunc(std::log10(std::fabs(bound)));
    return static_cast<int>(std::min(400.0, std::fabs(digits)));
}

SScopeLayout ComputeLayout(int clientWidth, int clientHeight, const SScopeChannel& axis) {
    SScopeLayout l;
    l.clientWidth = std::max(0, clientWidth);
    l.clientHeight = std::max(0, clientHeight);
    l.plotTop = 5;
    l.plotRight = std::max(l.clientWidth - 10, 1);
    l.plotBottom = std::max(l.clientHeight - 10, l.plotTop + 1);
    const int decimals = std::clamp(axis.decimals, 0, kMaxScopeDecimals);
    const int digits = std::max(BoundDigits(axis.maximum), BoundDigits(axis.minimum));
    // The left margin grows by 30 pixels per character of the widest label: decimals 2 and maximum
    // 1000 give 30*(2+4+3)=270. It is then capped one pixel left of plotRight, so the plot keeps
    // at least one column.
    const long long left = 30LL * (decimals + 4 + digits);
    l.plotLeft = static_cast<int>(std::min<long long>(left, l.plotRight - 1));
    return l;
}

double ChannelScale(const SScopeChannel& channel, const SScopeLayout& layout) {
    const double span = channel.Span();
    if (span == 0.0 || !std::isfinite(span)) return 0.0;
    // Example: a 100-pixel plot over a range of 50 gives 2 pixels per unit.
    const double scale = layout.PlotHeight() / span;
    return std::isfinite(scale) ? scale : 0.0;
}

int ValueToY(double value, const SScopeChannel& channel, double scale, const SScopeLayout& layout) {
    // Example: minimum 0, scale 2 and value 10 give an offset of 20, drawn 20 pixels above
    // plotBottom.
    const double offset = (value - channel.minimum) * scale;
    // Offsets are held within four plot heights either way, so values far outside the range stay
    // near the plot before the integer conversion.
    const double margin = 4.0 * (layout.PlotHeight() + 1);
    // NaN compares false everywhere: it lands on the bottom line.
    const double bounded = std::isnan(offset) ? 0.0 : std::clamp(offset, -margin, margin);
    return layout.plotBottom - static_cast<int>(std::trunc(bounded));
}

std::string FormatScopeNumber(double value, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, kMaxScopeDecimals), value);
    return text;
}

SGridTexts GridTexts(const SScopeLayout& layout, const SScopeChannel& axis, unsigned msPerPixel) {
    SGridTexts t;
    const int decimals = std::clamp(axis.decimals, 0, kMaxScopeDecimals);
    t.axisTitle = {layout.plotLeft - 4, layout.plotTop, ETextAlign::Right,
                   axis.name + " " + FormatScopeNumber(axis.maximum, decimals)};
    const int height = layout.PlotHeight();
    // height/14 is integer division: a 140-pixel plot gives 10/2.5, so 4 labels 35 pixels apart at
    // the minimum, one quarter, one half and three quarters of the range; the maximum appears in
    // the title instead.
    const int n = static_cast<int>(std::trunc((height / 14) / 2.5));
    if (n >= 1) {
        const int step = height / n;
        for (int k = 0; k < n; ++k) {
            const double value = axis.minimum + k * (axis.maximum - axis.minimum) / n;
            t.valueLabels.push_back({layout.plotLeft - 4, layout.plotBottom - k * step, ETextAlign::Right,
                                     FormatScopeNumber(value, decimals)});
        }
    }
    t.zero = {layout.plotLeft, layout.plotBottom - 4, ETextAlign::Left, "0"};
    char span[64];
    // The visible time span in seconds: 10 ms per pixel over a 500-pixel plot prints "5.00s".
    std::snprintf(span, sizeof span, "%.2f", static_cast<double>(msPerPixel) * layout.PlotWidth() / 1000.0);
    t.timeSpan = {layout.plotRight, layout.plotBottom - 4, ETextAlign::Right, std::string(span) + "s"};
    return t;
}

}  // namespace vantor::live
