#include "vantor/logger/ChannelNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantor::logger {

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> ParseWhole(std::string_view text) {
    text = TrimBlanks(text);
    // from_chars alone would take "+5" as nothing and " 5" as nothing; digits only after a minus.
    const std::size_t digitsFrom = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= digitsFrom) return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseReal(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return std::nullopt;
    // from_chars reads the C locale's form whatever the process locale is; its general format has no
    // hexadecimal numbers and no leading "+", neither of which Lua would read as written here.
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string WholeText(std::int64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string RealText(double value) {
    // "%f" of a float's largest value has 39 digits before the point.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace vantor::logger
