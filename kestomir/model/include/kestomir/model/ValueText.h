#pragma once
// The one rule by which the program shows a channel's value in a fixed width (statistics, the printed
// table, the values window, chart axis labels): a left-aligned fixed-point field of width - decimals
// characters with the channel's decimals, blanks removed where asked, then cut to width characters. Always
// in the C locale's decimal point.
#include <string>

namespace kestomir::model {

// Decimals from a recording are untrusted: they are held to 0..kMaxDecimals, and a field narrower than
// the decimals is no field at all. Any value, up to the float maximum (46 characters with six decimals),
// is formatted whole before it is cut.
inline constexpr int kMaxDecimals = 20;
std::string FixedWidthValueText(double value, int width, int decimals, bool removeBlanks);

}  // namespace kestomir::model
