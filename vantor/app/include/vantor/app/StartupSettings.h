#pragma once
// The values the main window takes from the settings key when it is created.
#include <cstdint>
#include <string>

#include "common/SettingsStore.h"

namespace vantor::app {

inline constexpr std::uint32_t kMinTimerInterval = 10;
// QTimer takes an int; a larger stored period is used as the largest it can run.
inline constexpr std::uint32_t kMaxTimerInterval = 0x7FFFFFFF;

struct SStartupSettings {
    std::string scriptFolder;                         // ScriptPath0
    bool lockTraceCell = false;                       // LockTraceCell
    std::uint32_t timerInterval = kMinTimerInterval;  // TimerInterval, at least 10 ms
    bool restoreSession = false;                      // bRESTORESESSION
    bool reloadLastFile = false;                      // bLASTFILE
    std::string lastFile;                             // LastFile
};

std::uint32_t ClampTimerInterval(std::uint32_t stored);
SStartupSettings ReadStartupSettings(const common::ISettingsStore& store);

}  // namespace vantor::app
