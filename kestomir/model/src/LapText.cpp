#include "kestomir/model/LapText.h"

#include <charconv>
#include <cstdio>

namespace kestomir::model {

namespace {

// As "%02d" writes it: at least two characters, a minus sign counting as one.
void AppendTwoDigits(std::string& out, std::int64_t v) {
    if (v >= 0 && v < 10) out += '0';
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, end);
}

}  // namespace

// Built by hand rather than with snprintf: the File Manager titles every lap of a recording when it is
// chosen.
std::string LapTitle(int lapId, std::int64_t ticks) {
    if (ticks < 0) ticks = 0;
    const std::int64_t seconds = ticks / 100;
    // Most titles fit the string's own small buffer, so no allocation is made for them.
    std::string text = "Lap:";
    AppendTwoDigits(text, lapId);
    text += "  ";
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<int>(seconds / 60));
    text.append(digits, end);
    text += '\'';
    AppendTwoDigits(text, seconds % 60);
    text += '"';
    AppendTwoDigits(text, ticks % 100);
    return text;
}

std::string TotalTimeText(std::int64_t ticks) {
    if (ticks < 0) ticks = 0;
    const std::int64_t seconds = ticks / 100;
    char text[64];
    std::snprintf(text, sizeof text, "%d:%d:%d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

}  // namespace kestomir::model
