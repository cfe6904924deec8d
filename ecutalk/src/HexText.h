#pragma once
// Hexadecimal fields of the box's wire format: lower-case, zero-padded, most significant first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ecutalk {

// Value of a hexadecimal digit (either case), or kNotHexDigit.
inline constexpr int kNotHexDigit = 99;
int HexDigitValue(char character);

// digits lower-case hexadecimal digits of value (higher bits beyond the width are dropped).
std::string HexField(std::uint32_t value, int digits);

// True when text is exactly digits characters long and every one is a hexadecimal digit.
bool IsHexAnswer(std::string_view text, std::size_t digits);

// Value of up to 8 hexadecimal digits; the caller has checked them with IsHexAnswer.
std::uint32_t HexValue(std::string_view text);

// Decodes 2 * count digits into count bytes; false (nothing promised in out) on a bad digit or
// a wrong length.
bool HexBytes(std::string_view text, std::uint8_t* out, std::size_t count);

}  // namespace ecutalk
