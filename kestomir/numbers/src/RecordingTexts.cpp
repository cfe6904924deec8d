/*
 * Turns recording data into display strings: a day-month-year date and an hours-minutes time from
 * a seconds count in local time, a lap time from ticks, and the trimmed header texts.
 * RecordingTexts decodes a file header once and builds all of its fields from that one decode.
 */
#include "kestomir/numbers/RecordingTexts.h"

#include <cstdio>
#include <ctime>

namespace kestomir::numbers {

namespace {

// Uses localtime_r, which writes into the caller's tm, and reports false when the conversion
// fails.
bool LocalTime(std::int64_t seconds, std::tm& out) {
    const auto t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &out) != nullptr;
}

}  // namespace

std::string DateText(std::int64_t secondsSince1970) {
    // strftime's %b follows LC_TIME; exported and printed files read the same under every locale.
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // An unconvertible time or a month outside 0..11 gives an empty string rather than an
    // out-of-range index into kMonths.
    if (!LocalTime(secondsSince1970, tm) || tm.tm_mon < 0 || tm.tm_mon > 11) return {};
    char text[48];
    // The year is printed with two digits: the year modulo 100, zero-padded.
    std::snprintf(text, sizeof text, "%02d %s %02d", tm.tm_mday, kMonths[tm.tm_mon],
                  (tm.tm_year + 1900) % 100);
    return text;
}

std::string TimeText(std::int64_t secondsSince1970) {
    std::tm tm{};
    // An unconvertible time gives an empty string.
    if (!LocalTime(secondsSince1970, tm)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return text;
}

std::string LapTimeText(std::int64_t ticks) {
    // Negative tick counts print as zero.
    if (ticks < 0) ticks = 0;
    // Ticks are hundredths of a second. For example, 12345 ticks gives 123 seconds, printed as
    // 2'03"45.
    const std::int64_t seconds = ticks / 100;
    char text[64];
    std::snprintf(text, sizeof text, "%lld'%02d%c%02d", static_cast<long long>(seconds / 60),
                  static_cast<int>(seconds % 60), '"', static_cast<int>(ticks % 100));
    return text;
}

// The date and time fields both come from the same header timestamp. Each text field loses only
// its trailing spaces.
SRecordingTexts RecordingTexts(const recording::FileHeaderBytes& header) {
    const recording::SHeaderInfo info = recording::DecodeFileHeader(header);
    SRecordingTexts t;
    t.event = recording::TrimTrailingSpaces(info.event);
    t.place = recording::TrimTrailingSpaces(info.place);
    t.vehicle = recording::TrimTrailingSpaces(info.vehicle);
    t.driver = recording::TrimTrailingSpaces(info.driver);
    t.shortTrackName = recording::TrimTrailingSpaces(info.trackName);
    t.date = DateText(info.dateTime);
    t.time = TimeText(info.dateTime);
    return t;
}

}  // namespace kestomir::numbers
