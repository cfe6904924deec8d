/*
 * Formats a number left-aligned in a field of width minus decimals characters, then optionally
 * drops blanks and cuts the text to width characters.
 */
#include "kestomir/model/ValueText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kestomir::model {

std::string FixedWidthValueText(double value, int width, int decimals, bool removeBlanks) {
    width = std::max(width, 0);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const int field = std::max(width - decimals, 0);
    // snprintf itself picks the decimal point; every program sets the C numeric locale at start.
    char stack[96];
    int n = std::snprintf(stack, sizeof stack, "%-*.*f", field, decimals, value);
    if (n < 0) return {};
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof stack) {
        text.assign(stack, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        n = std::snprintf(big.data(), big.size(), "%-*.*f", field, decimals, value);
        if (n < 0) return {};
        text.assign(big.data(), static_cast<std::size_t>(n));
    }
    if (removeBlanks) std::erase(text, ' ');
    // Cutting can drop digits: 12345.678 with width 6 and decimals 2 becomes "12345.68", then
    // "12345.".
    if (text.size() > static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width));
    return text;
}

}  // namespace kestomir::model
