#pragma once
// How value fields show numbers and how typed text becomes a number.
#include <string>
#include <string_view>

#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

// Types other than 1, 3, 4, 5, 6 and 7 are stored as 0.
int NormaliseNumberType(int type);

// Text of a value shown with a number type: 1 "%d", 3 "0x%x", 4 "0b..." binary, 5/6/7 one to three
// decimals, everything else two decimals with trailing zeros (and a bare point) removed.
std::string FormatValue(double value, int type);

// The value of a committed field text: text containing "0x" is read digit by digit as hexadecimal,
// where any character that is not a hexadecimal digit (the "0x" itself included) counts as 0;
// anything else is read as a plain decimal number prefix (no number reads as 0; "0X1F" is 0).
double ParseCommitText(std::string_view text);

// Text read as a decimal number only (leading blanks, sign, digits, point, exponent), whatever the
// locale; a hexadecimal-looking "0XFF" reads as 0, no number as 0.
double ParseDecimalText(std::string_view text);

}  // namespace vantor::pages
