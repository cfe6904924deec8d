/*
 * Table-driven checks of three number helpers. FormatValue turns a value into text by number type,
 * NormaliseNumberType maps unknown type codes to 0, and ParseCommitText reads what a user typed.
 * On failure, each case streams its input so the failing row can be identified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vantor/pages/NumberFormat.h"

namespace vantor::pages {
namespace {

struct SFormatCase {
    double value;
    int type;
    const char* shown;
};

// Worked rules: type 1 truncates toward zero (-7.9 gives "-7"). Type 3 wraps negatives to 32 bits
// (-1 gives "0xffffffff"). Type 0 prints two decimals and then drops trailing zeros and the point,
// so 1.005 prints as "1" and 12.5 as "12.5".
TEST(PagesNumberFormat, ShowsValuesByNumberType) {
    const SFormatCase cases[] = {
        {12.5, 0, "12.5"},
        {12.5, 5, "12.5"},
        {12.5, 6, "12.50"},
        {12.5, 1, "12"},
        {10, 3, "0xa"},
        {10, 4, "0b1010"},
        {0, 4, "0b0"},
        {12.0, 0, "12"},
        {10.0, 2, "10"},
        {12.345, 7, "12.345"},
        {-7.9, 1, "-7"},
        {255.9, 3, "0xff"},
        {-1, 3, "0xffffffff"},
        {1.005, 0, "1"},
        {0.1, 0, "0.1"},
        {100.0, 0, "100"},
        {3.14159, 9, "3.14"},
        // Printed as "-0.00" before the zeros and the point go.
        {-0.001, 0, "-0"},
        {-0.001, 6, "-0.00"},
        {4294967295.0, 4, "0b11111111111111111111111111111111"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatValue(c.value, c.type), c.shown) << c.value << " type " << c.type;
    }
}

// Only codes 1 and 3 to 7 survive; every other listed code becomes 0.
TEST(PagesNumberFormat, UnknownTypesAreStoredAsReal) {
    for (int type : {-1, 0, 2, 8, 100}) EXPECT_EQ(NormaliseNumberType(type), 0) << type;
    for (int type : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(NormaliseNumberType(type), type);
}

struct SParseCase {
    const char* text;
    double value;
};

// In hexadecimal, each character counts as a digit, with non-hex characters read as 0: "0x1G"
// gives 0,0,1,0, that is 0x10 = 16. Decimal text such as "inf" or "nan" gives 0.
TEST(PagesNumberFormat, CommitTextReadsHexDigitByDigitAndDecimalPrefix) {
    const SParseCase cases[] = {
        {"0x1F", 31},
        {"0x1G", 16},
        {"0x1f", 31},
        {"0xFFFFFFFF", 4294967295.0},
        {"abc", 0},
        {"", 0},
        {"12.5", 12.5},
        {"  -3.25xyz", -3.25},
        {"1e3", 1000},
        {"inf", 0},
        {"nan", 0},
        {".5", 0.5},
        {"x0x", 0},
        {"120x10", 1179664},  // every character a digit: 1,2,0,0(x),1,0 -> 0x120010
        // Only "0x" marks hexadecimal; everything else is decimal, whatever the C library would accept.
        {"0XFF", 0},
        {"0X1F", 0},
        {"-0XFF", 0},
        {" 0X10", 0},
        {"12X5", 12},
        {"0.5e1", 5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseCommitText(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vantor::pages
