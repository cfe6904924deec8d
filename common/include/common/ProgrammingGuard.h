#pragma once
// The 64-bit value an ECU's boot loader expects before it takes a programming header. Boot
// loaders of different ECUs want different values, so it is a setting (text of 16 hexadecimal
// digits under kVantorKey) that the link library and the simulator both read; a missing or
// malformed value means the default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/SettingsStore.h"

namespace common {

inline constexpr const char* kProgrammingGuardValue = "ProgrammingGuard";
inline constexpr std::uint64_t kDefaultProgrammingGuard = 0xA55A0FF0C33C9669ULL;

// Exactly 16 hexadecimal digits (either case) to their value; anything else is nullopt.
inline std::optional<std::uint64_t> ParseProgrammingGuard(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

inline std::uint64_t ReadProgrammingGuard(const ISettingsStore& settings) {
    return ParseProgrammingGuard(settings.ReadText(kVantorKey, kProgrammingGuardValue))
        .value_or(kDefaultProgrammingGuard);
}

}  // namespace common
