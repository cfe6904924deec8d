#pragma once
// The texts of a recording's header that the statistics, the values window, the export and the printed
// table show: Event, Place, Vehicle, Driver (trailing blanks removed), the date text "%d %b %y" with
// English month names whatever the locale, and the time text "%H:%M" in local time.
#include <cstdint>
#include <string>

#include "recording/Format.h"

namespace kestomir::numbers {

struct SRecordingTexts {
    std::string event, place, vehicle, driver, shortTrackName;
    std::string date;  // "15 Nov 23"
    std::string time;  // "22:13"
};

SRecordingTexts RecordingTexts(const recording::FileHeaderBytes& header);
// Seconds since 1970 as "%d %b %y" and "%H:%M" in local time; both empty when the time cannot be converted.
std::string DateText(std::int64_t secondsSince1970);
std::string TimeText(std::int64_t secondsSince1970);
// A lap's time as "%d'%02d%c%02d": whole minutes, remaining seconds, a double quote, hundredths.
std::string LapTimeText(std::int64_t ticks);

}  // namespace kestomir::numbers
