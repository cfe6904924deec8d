/*
 * Converts between the numbers a page field holds and the text it shows. FormatValue renders a
 * double in the style chosen by a number type, after NormaliseNumberType has folded unknown types
 * into the real style. ParseCommitText reads typed text back into a double, taking a hexadecimal
 * path when the text contains "0x" and the locale-free ParseDecimalText otherwise. The functions
 * share no state.
 */
#include "vantor/pages/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "vantor/ecu/LuaBinding.h"

namespace vantor::pages {

// Any value outside the six listed types, negative ones included, becomes kNtReal, so unknown
// types always reach FormatValue's default branch.
int NormaliseNumberType(int type) {
    switch (type) {
        case kNtInteger:
        case kNtHex:
        case kNtBinary:
        case kNtDec1:
        case kNtDec2:
        case kNtDec3:
            return type;
        default:
            return kNtReal;
    }
}

namespace {

// The value truncated to an unsigned 32-bit integer, negative values wrapping as a C cast of the
// truncated int would.
std::uint32_t TruncateToUnsigned(double value) {
    // NaN is handled first: every comparison with NaN is false, and converting NaN to an integer
    // is undefined behaviour.
    if (std::isnan(value)) return 0;
    // Values at or above the largest 32-bit unsigned value saturate to all ones, because casting
    // an out-of-range double would be undefined.
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    if (value >= 0) return static_cast<std::uint32_t>(value);
    return static_cast<std::uint32_t>(ecu::lua::ToInt(value));
}

// snprintf cuts output longer than 511 characters and always writes a terminator.
std::string Printf(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string FormatValue(double value, int type) {
    switch (NormaliseNumberType(type)) {
        case kNtInteger:
            return std::to_string(ecu::lua::ToInt(value));
        case kNtHex: {
            char buffer[16];
            // Lower-case digits with no padding, so 255 gives "0xff". For a 32-bit unsigned, 16
            // bytes hold "0x", up to eight digits and the terminator.
            std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(ecu::lua::ToInt(value)));
            return buffer;
        }
        case kNtBinary: {
            std::uint32_t bits = TruncateToUnsigned(value);
            std::string digits;
            // A do-while, so zero still yields one digit, "0b0". Each bit goes in at the front, so
            // 5 builds "1", then "01", then "101", and returns "0b101".
            do {
                digits.insert(digits.begin(), static_cast<char>('0' + (bits & 1u)));
                bits >>= 1;
            } while (bits != 0);
            return "0b" + digits;
        }
        case kNtDec1:
            return Printf("%.1f", value);
        case kNtDec2:
            return Printf("%.2f", value);
        case kNtDec3:
            return Printf("%.3f", value);
        default: {
            // The real style uses two decimals, then drops trailing zeros and a bare point: 2.50
            // shows "2.5", 3.00 shows "3", and 1.234 rounds to "1.23".
            std::string text = Printf("%.2f", value);
            // Text without a decimal point, as snprintf writes for infinities and NaN, is left as
            // it is, so no integer digit is ever stripped.
            if (text.find('.') != std::string::npos) {
                while (!text.empty() && text.back() == '0') text.pop_back();
                if (!text.empty() && text.back() == '.') text.pop_back();
            }
            return text;
        }
    }
}

double ParseCommitText(std::string_view text) {
    // Any "0x" anywhere in the text selects the hexadecimal reading of the whole text.
    if (text.find("0x") != std::string_view::npos) {
        std::uint32_t value = 0;
        // Every character is folded in as one hex digit, and one that is not a hex digit counts as
        // 0. For "0x1F", the '0' and 'x' leave 0, then '1' gives 1 and 'F' gives 31.
        for (char c : text) {
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            }
            value = value * 16u + digit;  // wraps like the 32-bit register it models
        }
        return static_cast<double>(value);
    }
    return ParseDecimalText(text);
}

double ParseDecimalText(std::string_view text) {
    // The longest plain decimal prefix: sign, digits, point, digits, exponent. Nothing else: the C
    // library would also read "0X1F" as hexadecimal, "inf" and "nan", which a field does not mean.
    // Read without the locale, so a comma-decimal desktop reads "0.5" the same.
    const std::string_view t = text.substr(0, 512);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    // The sign is taken off here and applied at the end, so the text given to from_chars starts at
    // the first digit or point.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::size_t start = i;
    // Advances at past a run of decimal digits and returns how many it passed.
    auto digits = [&t](std::size_t& at) {
        const std::size_t from = at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
        return at - from;
    };
    std::size_t mantissa = digits(i);
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits(i);
    }
    // With no digit before or after the point, as in "", "-", "." or "abc", the text reads as
    // zero.
    if (mantissa == 0) return 0.0;
    // An exponent is taken only when digits follow it, so "1e" reads as 1 and "2e+" as 2.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
        if (digits(e) > 0) i = e;
    }
    // Text after the accepted prefix is ignored, so "12.5kg" reads as 12.5.
    std::string prefix(t.substr(start, i - start));
    // A bare leading point gains a zero, so ".5" is parsed as "0.5".
    if (!prefix.empty() && prefix.front() == '.') prefix.insert(prefix.begin(), '0');
    double value = 0.0;
    const auto [end, ec] = std::from_chars(prefix.data(), prefix.data() + prefix.size(), value);
    // Out-of-range text such as "1e999" makes from_chars report an error, and the result is then
    // zero rather than an infinity.
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return negative ? -value : value;
}

}  // namespace vantor::pages
