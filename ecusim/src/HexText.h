// Hexadecimal fields of the box's command lines and answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ecusim {

// Parses exactly text.size() hexadecimal digits (either case; at most 16). nullopt on any other character.
std::optional<std::uint64_t> ParseHex(std::string_view text);

// Lower-case, zero-padded to width digits, most significant first.
std::string FormatHex(std::uint64_t value, int width);

}  // namespace ecusim
