#pragma once
// The "Info" tab's fields of a recording header: shown as UTF-8, checked, and turned back into the header's
// 8-bit fields. Dates are day/month/two-digit year, times hours:minutes, both in local time.
#include <cstdint>
#include <optional>
#include <string>

#include "recording/Format.h"

namespace kestomir::model {

// Characters each field takes: its width less the terminating NUL.
inline constexpr int kEventChars = 19;
inline constexpr int kPlaceChars = 34;
inline constexpr int kIdentifierChars = 4;
inline constexpr int kDriverChars = 11;
inline constexpr int kNotesChars = 59;

inline constexpr const char* kTimeFormatError = "Hour HH:MM formal ERROR";
inline constexpr const char* kDateFormatError = "Date DD/MM/YY formal ERROR";

struct SInfoFields {
    std::string event, place, date, time, identifier, driver, notes;  // UTF-8
};

struct SDate {
    int day = 1, month = 1, year = 1970;
};
struct STime {
    int hour = 0, minute = 0;
};

// "dd/mm/yy" (or with "\"): a real calendar day; years 00-37 are 2000-2037 and 70-99 are 1970-1999.
std::optional<SDate> ParseInfoDate(const std::string& text);
// "hh:mm", 00:00 to 23:59.
std::optional<STime> ParseInfoTime(const std::string& text);

SInfoFields InfoFieldsOf(const recording::SHeaderInfo& header);
// The header with the fields applied; on failure the message a user sees (the time's or the date's format
// error, or a text that does not fit or has characters the header cannot hold).
bool ApplyInfoFields(const SInfoFields& fields, recording::SHeaderInfo& header, std::string* message);
// Whether the date or the time differ from the header's.
bool DateOrTimeChanged(const SInfoFields& fields, const recording::SHeaderInfo& header);

}  // namespace kestomir::model
