/*
 * Turns cell values into table text according to a number type, and picks cell colours. The colour
 * helpers cover a blue-green-red scale indexed by position between the table's low and high
 * values, a red or green tint for signed values, and black or white text chosen by the sRGB
 * relative-luminance contrast ratio. Every colour goes through MakeColour and the ColourRed,
 * ColourGreen and ColourBlue accessors.
 */
#include "vantor/pages/map/MapCellFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vantor::pages {

namespace {

std::string Printf(const char* format, double value) {
    char buffer[64];
    // Output longer than 63 characters is cut off by snprintf.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// "-0" and "-0.0" read as a fault in a table; they show without the sign.
std::string DropNegativeZero(std::string text) {
    // The rest of the text must be only zeros and points: "-0.00" becomes "0.00", while "-0.01"
    // keeps its sign.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

}  // namespace

std::string FormatMapCell(double value, int numType) {
    // Infinity and NaN are shown as "0".
    if (!std::isfinite(value)) return "0";
    switch (numType) {
        case 1: {
            // Conversions such as raw x 0.1 x 10 land a hair below whole numbers: round, never truncate.
            const double rounded = std::round(value);
            // Beyond about 9.2e18, the value no longer fits a long long, so it is printed through
            // the floating-point format instead.
            if (rounded > 9.2e18 || rounded < -9.2e18) return Printf("%.0f", rounded);
            // For example, 29.9999996 is shown as "30".
            return DropNegativeZero(std::to_string(static_cast<long long>(rounded)));
        }
        case 5:
            return DropNegativeZero(Printf("%.1f", value));
        case 6:
            return DropNegativeZero(Printf("%.2f", value));
        case 7:
            return DropNegativeZero(Printf("%.3f", value));
        default: {
            // Four decimals, then trailing zeros and a bare point are dropped: 2.5 gives "2.5" and
            // 3 gives "3". A value of -0.00001 prints as "-0.0000", trims to "-0", and is shown as
            // "0".
            std::string text = Printf("%.4f", value);
            const auto point = text.find('.');
            if (point != std::string::npos) {
                while (!text.empty() && text.back() == '0') text.pop_back();
                if (!text.empty() && text.back() == '.') text.pop_back();
            }
            return DropNegativeZero(text);
        }
    }
}

std::uint32_t MapScaleColour(int index) {
    index = std::clamp(index, 0, 255);
    // Blue -> green over 0..128, green -> red over 128..255.
    if (index <= 128) {
        // The +64 and +63 round to the nearest channel value. Index 64 gives (0, 128, 127), 128
        // gives pure green, and 255 gives pure red.
        const int g = (index * 255 + 64) / 128;
        return MakeColour(0, g, 255 - g);
    }
    const int r = ((index - 128) * 255 + 63) / 127;
    return MakeColour(r, 255 - r, 0);
}

int MapColourIndex(double value, double lowest, double highest) {
    // Unlike GraphColourIndex, the span uses highest as given. With values from 10 to 20, a value
    // of 15 gives index 127.
    const double span = std::max(highest - lowest, 1.0);
    const double index = 255.0 * (value - lowest) / span;
    if (!(index > 0.0)) return 0;  // NaN included
    if (index >= 255.0) return 255;
    return static_cast<int>(index);
}

std::uint32_t MapAltColour(double value) {
    // For example, -0.5 gives a strength of 127.5, which is raised to 150, so the colour is (255,
    // 105, 105). A value of 2 gives pure green. A non-finite magnitude takes full strength, and
    // NaN falls through to white.
    const double magnitude = std::fabs(value) * 255.0;
    const int strength =
        static_cast<int>(std::clamp(std::isfinite(magnitude) ? magnitude : 255.0, 150.0, 255.0));
    // A stronger colour is a more saturated one: the other channels fall as the strength rises.
    const int rest = 255 - strength;
    if (value < -0.1) return MakeColour(255, rest, rest);
    if (value > 0.1) return MakeColour(rest, 255, rest);
    return kMapWhite;
}

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    // Converts an sRGB channel to linear light.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t colour) {
    return 0.2126 * Linear(ColourRed(colour)) + 0.7152 * Linear(ColourGreen(colour)) +
           0.0722 * Linear(ColourBlue(colour));
}

}  // namespace

double MapContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio runs from 1 for equal luminance up to 21 for black against white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t MapTextColour(std::uint32_t background) {
    // On a tie, black text is chosen.
    return MapContrastRatio(background, kMapBlack) >= MapContrastRatio(background, kMapWhite) ? kMapBlack
                                                                                              : kMapWhite;
}

}  // namespace vantor::pages
