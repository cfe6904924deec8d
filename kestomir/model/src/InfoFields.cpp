/*
 * Converts a recording header's text and date fields to and from editable UTF-8 fields.
 * InfoFieldsOf formats the header's event, place, vehicle, driver and notes, and its seconds value
 * as a day/month/two-digit-year date and an hour:minute time. ApplyInfoFields goes the other way:
 * it parses the time, then the date, then converts each text to 8-bit characters within its limit.
 * It rebuilds the seconds value only when the date or time text differs from the header's own
 * formatting. Every step writes into a copy, so the caller's header changes only when all of them
 * succeed.
 */
#include "kestomir/model/InfoFields.h"

#include <cstdio>
#include <ctime>

#include "common/Latin1.h"

namespace kestomir::model {

namespace {

// Two whole numbers of one or two digits around sep (either separator when sep2 is given), nothing else.
bool ParseNumbers(const std::string& text, const char* seps, int count, int* out) {
    // Reads count unsigned decimal numbers into out, with exactly one character from seps between
    // consecutive numbers. Signs, spaces, empty fields and trailing text all fail. For example,
    // "5/3/24" with seps "/\\" gives 5, 3, 24, while "5/3/24 " fails at the final end-of-text
    // check.
    std::size_t i = 0;
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            if (i >= text.size() || std::string(seps).find(text[i]) == std::string::npos) return false;
            ++i;
        }
        const std::size_t start = i;
        int value = 0;
        // Each number stops after four digits, which keeps value far below int overflow; a fifth
        // digit is then seen as a bad separator or as trailing text.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
            value = value * 10 + (text[i++] - '0');
        if (i == start) return false;
        out[n] = value;
    }
    return i == text.size();
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table, so it must be 1 to 12; ParseInfoDate checks the month range
    // before calling this, through the short-circuit of its condition.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

std::tm LocalOf(std::int32_t seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    // localtime_r converts the header's seconds into the machine's local time zone, so the shown
    // date and time depend on where the program runs.
    localtime_r(&t, &tm);
    return tm;
}

// The text as 8-bit characters, at most limit of them.
bool ToHeaderText(const std::string& utf8, int limit, const char* label, std::string& out,
                  std::string* message) {
    // On either failure out is left untouched, and the message is written only when the caller
    // passed one.
    const auto latin1 = common::Utf8ToLatin1(utf8);
    if (!latin1) {
        if (message) *message = std::string(label) + " holds characters a recording cannot store";
        return false;
    }
    if (latin1->size() > static_cast<std::size_t>(limit)) {
        if (message)
            *message = std::string(label) + " holds at most " + std::to_string(limit) + " characters";
        return false;
    }
    out = *latin1;
    return true;
}

}  // namespace

std::optional<SDate> ParseInfoDate(const std::string& text) {
    int v[3];
    // Day, month and year come in the order InfoFieldsOf writes them, separated by '/' or '\\'.
    if (!ParseNumbers(text, "/\\", 3, v)) return std::nullopt;
    SDate d{v[0], v[1], v[2]};
    // Two-digit years 0–37 map to 2000–2037 and 70–99 map to 1970–1999; anything else, including a
    // four-digit year such as 2024, is refused. For example, "29/02/24" becomes 29 February 2024,
    // which passes the leap-year day check.
    if (d.year <= 37)
        d.year += 2000;
    else if (d.year >= 70 && d.year <= 99)
        d.year += 1900;
    else
        return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.month, d.year)) return std::nullopt;
    return d;
}

std::optional<STime> ParseInfoTime(const std::string& text) {
    int v[2];
    if (!ParseNumbers(text, ":", 2, v)) return std::nullopt;
    // No upper check is needed below zero, because the parser never accepts a sign.
    if (v[0] > 23 || v[1] > 59) return std::nullopt;
    return STime{v[0], v[1]};
}

SInfoFields InfoFieldsOf(const recording::SHeaderInfo& header) {
    SInfoFields f;
    f.event = common::Latin1ToUtf8(header.event);
    f.place = common::Latin1ToUtf8(header.place);
    f.identifier = common::Latin1ToUtf8(header.vehicle);
    f.driver = common::Latin1ToUtf8(header.driver);
    f.notes = common::Latin1ToUtf8(header.notes);
    const std::tm tm = LocalOf(header.dateTime);
    char text[32];
    // For example, 14:07 local time on 5 March 2024 gives "05/03/24" and "14:07"; the seconds are
    // dropped.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mday, tm.tm_mon + 1, (tm.tm_year + 1900) % 100);
    f.date = text;
    std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    f.time = text;
    return f;
}

bool DateOrTimeChanged(const SInfoFields& fields, const recording::SHeaderInfo& header) {
    const SInfoFields now = InfoFieldsOf(header);
    // This is a plain text comparison, so "5:7" against a stored "05:07" counts as changed even
    // though it names the same minute.
    return fields.date != now.date || fields.time != now.time;
}

bool ApplyInfoFields(const SInfoFields& fields, recording::SHeaderInfo& header, std::string* message) {
    const auto time = ParseInfoTime(fields.time);
    if (!time) {
        if (message) *message = kTimeFormatError;
        return false;
    }
    const auto date = ParseInfoDate(fields.date);
    if (!date) {
        if (message) *message = kDateFormatError;
        return false;
    }
    // All conversions fill this copy; returning early on any failure leaves header exactly as it
    // was.
    recording::SHeaderInfo out = header;
    if (!ToHeaderText(fields.event, kEventChars, "Event", out.event, message) ||
        !ToHeaderText(fields.place, kPlaceChars, "Place", out.place, message) ||
        !ToHeaderText(fields.identifier, kIdentifierChars, "Identifier", out.vehicle, message) ||
        !ToHeaderText(fields.driver, kDriverChars, "Driver", out.driver, message) ||
        !ToHeaderText(fields.notes, kNotesChars, "Notes", out.notes, message))
        return false;
    // When the texts are unchanged, dateTime is kept as it is, which preserves its seconds that
    // the minute-resolution text cannot hold.
    if (DateOrTimeChanged(fields, header)) {
        std::tm tm{};
        tm.tm_mday = date->day;
        tm.tm_mon = date->month - 1;
        tm.tm_year = date->year - 1900;
        tm.tm_hour = time->hour;
        tm.tm_min = time->minute;
        // A value of -1 lets mktime decide whether daylight saving applies to that local date.
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        // The value must fit the header's signed 32-bit seconds; a failed or out-of-range
        // conversion is reported as a date error.
        if (t == static_cast<std::time_t>(-1) || t < 0 || t > INT32_MAX) {
            if (message) *message = kDateFormatError;
            return false;
        }
        out.dateTime = static_cast<std::int32_t>(t);
    }
    header = out;
    return true;
}

}  // namespace kestomir::model
