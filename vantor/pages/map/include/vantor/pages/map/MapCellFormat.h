#pragma once
// How the map grid turns a display value into cell text, and the colours it paints.
#include <cstdint>
#include <string>

namespace vantor::pages {

// Cell text for a display value: 1 integer (rounded to the nearest), 5, 6, 7 one, two or three
// decimals, any other type a general real format (up to four decimals, trailing zeros dropped).
std::string FormatMapCell(double value, int numType);

// Colours are 0x00BBGGRR, as scripts and settings write them.
inline constexpr std::uint32_t kMapWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kMapBlack = 0x00000000;
inline constexpr std::uint32_t kMapMagenta = 0x00FF00FF;

// The 256-entry scale: blue at 0, green at 128, red at 255, linear in between.
std::uint32_t MapScaleColour(int index);

// Index into the scale for a value between the table's lowest and highest display value.
int MapColourIndex(double value, double lowest, double highest);

// Background of an alternative-grid cell: red below -0.1, green above 0.1, white otherwise;
// the colour's strength is |value| x 255 held within 150..255.
std::uint32_t MapAltColour(double value);

// Text colour for a cell background: black or white, whichever contrasts more with the background's
// relative luminance, so a number stays readable on every colour of the scale (white on bright
// green is not).
std::uint32_t MapTextColour(std::uint32_t background);
// Contrast ratio (1 to 21) between two colours, from their relative luminance.
double MapContrastRatio(std::uint32_t a, std::uint32_t b);

inline int ColourRed(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
inline int ColourGreen(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int ColourBlue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline std::uint32_t MakeColour(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

}  // namespace vantor::pages
