#pragma once
// Texts of laps and times as the program shows them.
#include <cstdint>
#include <string>

namespace kestomir::model {

// "Lap:03  1'23"45" for lap id 3 of 8345 ticks.
std::string LapTitle(int lapId, std::int64_t ticks);
// A total of ticks as hours, minutes and whole seconds, "%d:%d:%d" (18000 ticks: "0:3:0").
std::string TotalTimeText(std::int64_t ticks);

}  // namespace kestomir::model
