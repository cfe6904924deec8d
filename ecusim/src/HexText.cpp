/*
 * Converts between hexadecimal command fields and unsigned 64-bit values; parsing refuses empty or
 * over-long text and any non-hex character, and formatting always yields exactly width lower-case
 * digits.
 */
#include "HexText.h"

namespace ecusim {

std::optional<std::uint64_t> ParseHex(std::string_view text) {
    // More than 16 digits cannot fit in 64 bits, so such text is refused before any shifting.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Each digit shifts the value up one nibble: "1f" gives 1, then (1 << 4) | 15 = 31.
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::string FormatHex(std::uint64_t value, int width) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(width), '0');
    // Unfilled positions stay '0', and digits beyond width are not written: FormatHex(0x1234, 2)
    // gives "34".
    for (int i = width - 1; i >= 0 && value != 0; --i) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace ecusim
