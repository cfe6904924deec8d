#include "kestomir/model/LapText.h"

#include <cstdio>

namespace kestomir::model {

std::string LapTitle(int lapId, std::int64_t ticks) {
    if (ticks < 0) ticks = 0;
    const std::int64_t seconds = ticks / 100;
    char text[64];
    std::snprintf(text, sizeof text, "Lap:%02d  %d'%02d%c%02d", lapId, static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60), '"', static_cast<int>(ticks % 100));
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
