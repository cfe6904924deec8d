#pragma once
// The one rule by which the statistics, the printed table and the values window show a channel's value:
// a left-aligned fixed-point field of width - decimals characters with the channel's decimals, blanks
// removed where asked, then cut to width characters. Always in the C locale's decimal point.
#include <string>

namespace kestomir::numbers {

// Widths the windows use.
inline constexpr int kStatisticsWidth = 10;  // statistics window and printed table (blanks removed)
inline constexpr int kOneCursorWidth = 8;    // values window, one cursor
inline constexpr int kTwoCursorWidth = 5;    // values window, each of the three numbers with two cursors

// Decimals from a recording are untrusted: they are held to 0..kMaxDecimals, and a field narrower than
// the decimals is no field at all. Any value, up to the float maximum (46 characters with six decimals),
// is formatted whole before it is cut.
inline constexpr int kMaxDecimals = 20;
std::string FixedWidthValueText(double value, int width, int decimals, bool removeBlanks);

}  // namespace kestomir::numbers
