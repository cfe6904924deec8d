#pragma once
// The texts the histogram and XY charts put on screen and on paper, and the header lines the values window
// shows for them. C locale, whatever the user's locale; never longer than their field.
#include <string>

namespace kestomir::histogram {

inline constexpr const char* kHistogramTitle = "Histogram";
inline constexpr const char* kXYTitle = "XY Chart";
inline constexpr const char* kHistogramCompareRefused =
    "It is not possible to view more than 2 channels in \"Histogram Compare\" mode.";

// A number with the given decimals, left-aligned in a field of width characters: printed with "%-(w-d).df",
// blanks removed when asked, then cut to its first width characters. Decimals are bounded to 0..7.
std::string FixedWidthText(double value, int width, int decimals, bool removeBlanks);

// The values window's header line of a histogram: "Range %2.f, %2.f" with its bottom and top.
std::string HistogramHeaderText(double bottom, double top);
// The values window's header line of an XY chart: "X:%2.f Y:%2.f" with the cursor's values.
std::string XYHeaderText(double x, double y);

// "%.3f", as the parameter dialog shows the test values.
std::string TestValueText(double value);

}  // namespace kestomir::histogram
