/*
 * Converts between numbers and the box's hexadecimal text. HexDigitValue decodes one digit, and
 * every parser here builds on it. HexField encodes fixed-width fields, while IsHexAnswer, HexValue
 * and HexBytes check and decode answers.
 */
#include "HexText.h"

namespace ecutalk {

int HexDigitValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return kNotHexDigit;
}

std::string HexField(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    // Fills from the last position backwards, lowest nibble first: 0x1A3 with 4 digits gives
    // "01a3", and with 2 digits it gives "a3" because the 1 is shifted away unused.
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

bool IsHexAnswer(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (HexDigitValue(c) == kNotHexDigit) return false;
    return true;
}

std::uint32_t HexValue(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = HexDigitValue(c);
        // One bad digit anywhere makes the whole result 0, never a partial value.
        if (d == kNotHexDigit) return 0;
        // With more than eight digits the earliest ones shift out of the 32 bits, so only the last
        // eight count.
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

bool HexBytes(std::string_view text, std::uint8_t* out, std::size_t count) {
    // The length is checked first, so the loop only indexes inside text: "0aFf" with count 2 gives
    // 0x0a and 0xff.
    if (!IsHexAnswer(text, 2 * count)) return false;
    for (std::size_t i = 0; i < count; ++i)
        out[i] =
            static_cast<std::uint8_t>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
    return true;
}

}  // namespace ecutalk
