#pragma once
// The number rules of channel fields. Numbers go into a page script as they stand, so only texts that
// read as numbers in the C locale (and so as Lua numerals) are accepted: a whole number is an optional
// "-" and digits within 32 bits, a decimal number is what the C locale's strtod reads in full, finite
// and without a hexadecimal form. Blanks around the number are allowed and dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor::logger {

std::optional<std::int32_t> ParseWhole(std::string_view text);
std::optional<double> ParseReal(std::string_view text);
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// "%d" and "%f" in the C locale, whatever the process locale.
std::string WholeText(std::int64_t value);
std::string RealText(double value);

}  // namespace vantor::logger
