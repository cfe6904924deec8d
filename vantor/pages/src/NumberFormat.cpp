#include "vantor/pages/NumberFormat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace vantor::pages {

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

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

namespace {

// The value truncated to an unsigned 32-bit integer, negative values wrapping as a C cast of the
// truncated int would.
std::uint32_t TruncateToUnsigned(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    if (value >= 0) return static_cast<std::uint32_t>(value);
    return static_cast<std::uint32_t>(TruncateToInt(value));
}

std::string Printf(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string FormatValue(double value, int type) {
    switch (NormaliseNumberType(type)) {
        case kNtInteger:
            return std::to_string(TruncateToInt(value));
        case kNtHex: {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(TruncateToInt(value)));
            return buffer;
        }
        case kNtBinary: {
            std::uint32_t bits = TruncateToUnsigned(value);
            std::string digits;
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
            std::string text = Printf("%.2f", value);
            if (text.find('.') != std::string::npos) {
                while (!text.empty() && text.back() == '0') text.pop_back();
                if (!text.empty() && text.back() == '.') text.pop_back();
            }
            if (text == "-0") text = "0";
            return text;
        }
    }
}

double ParseCommitText(std::string_view text) {
    if (text.find("0x") != std::string_view::npos) {
        std::uint32_t value = 0;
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
    // A decimal prefix as the C library reads it, but only plain decimal notation: no "inf", "nan" or
    // hexadecimal floats, which a field cannot hold.
    std::string copy(text.substr(0, 512));
    std::size_t i = 0;
    while (i < copy.size() && (copy[i] == ' ' || copy[i] == '\t')) ++i;
    std::size_t start = i;
    if (i < copy.size() && (copy[i] == '+' || copy[i] == '-')) ++i;
    if (i >= copy.size() || !((copy[i] >= '0' && copy[i] <= '9') || copy[i] == '.')) return 0.0;
    double value = std::strtod(copy.c_str() + start, nullptr);
    if (!std::isfinite(value)) return 0.0;
    return value;
}

}  // namespace vantor::pages
