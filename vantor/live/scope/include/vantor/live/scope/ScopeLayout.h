#pragma once
// Where the scope draws: the plot rectangle inside the control, the vertical scale of a channel and
// the texts of the grid image (axis labels, time span). Pure numbers, so they are tested headless.
#include <string>
#include <vector>

#include "vantor/live/scope/ScopeTypes.h"

namespace vantor::live {

struct SScopeLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    int plotLeft = 0;
    int plotTop = 5;
    int plotRight = 0;
    int plotBottom = 0;
    int PlotWidth() const { return plotRight - plotLeft; }
    int PlotHeight() const { return plotBottom - plotTop; }
};

// Digits of the integer part that the left margin makes room for: |trunc(log10 |bound|)|, and 0 for a
// zero or non-finite bound.
int BoundDigits(double bound);

// The plot rectangle for a control of this size with the axis channel's range and decimals. The plot
// keeps at least one pixel of width and height however small the control is.
SScopeLayout ComputeLayout(int clientWidth, int clientHeight, const SScopeChannel& axis);

// Pixels per unit of a channel: plot height / span; 0 for a span of 0 (or not finite), which draws the
// channel on the plot's bottom line.
double ChannelScale(const SScopeChannel& channel, const SScopeLayout& layout);

// y of a value: plot bottom - trunc((v - minimum) * scale), kept within a few plot heights of the
// plot so that a wild value never overflows the pixel arithmetic (the plot is clipped anyway).
int ValueToY(double value, const SScopeChannel& channel, double scale, const SScopeLayout& layout);

// "%.*f" in the C locale.
std::string FormatScopeNumber(double value, int decimals);

enum class ETextAlign { Left, Right, Centre };

struct SGridText {
    int x = 0;
    int y = 0;  // base line
    ETextAlign align = ETextAlign::Left;
    std::string text;
};

struct SGridTexts {
    SGridText axisTitle;                 // "<name> <maximum>" at the top left of the plot
    std::vector<SGridText> valueLabels;  // from the minimum at the bottom upwards
    SGridText zero;                      // "0" at the bottom left
    SGridText timeSpan;                  // "5.00s" at the bottom right
};

// The texts of the grid image for the axis channel and the time base (ms per pixel).
SGridTexts GridTexts(const SScopeLayout& layout, const SScopeChannel& axis, unsigned msPerPixel);

// The time-base list of the page's combo box and the milliseconds per pixel of each entry.
struct STimeScale {
    const char* text;
    unsigned msPerPixel;
};
inline constexpr STimeScale kTimeScales[] = {{"2 ms/px", 2},   {"5 ms/px", 5},   {"10 ms/px", 10},
                                             {"20 ms/px", 20}, {"50 ms/px", 50}, {"100 ms/px", 100}};
inline constexpr int kDefaultTimeScaleIndex = 2;

}  // namespace vantor::live
