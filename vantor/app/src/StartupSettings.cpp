/*
 * Reads the startup values from the program's key in the settings store into one struct; any
 * nonzero stored number counts as a true flag.
 */
#include "vantor/app/StartupSettings.h"

#include <algorithm>

namespace vantor::app {

// Keeps the stored interval between kMinTimerInterval and kMaxTimerInterval, so a stored zero
// becomes the minimum.
std::uint32_t ClampTimerInterval(std::uint32_t stored) {
    return std::clamp(stored, kMinTimerInterval, kMaxTimerInterval);
}

SStartupSettings ReadStartupSettings(const common::ISettingsStore& store) {
    const std::string key = common::kVantorKey;
    SStartupSettings s;
    s.scriptFolder = store.ReadText(key, "ScriptPath0");
    s.lockTraceCell = store.ReadNumber(key, "LockTraceCell") != 0;
    s.timerInterval = ClampTimerInterval(store.ReadNumber(key, "TimerInterval"));
    s.restoreSession = store.ReadNumber(key, "bRESTORESESSION") != 0;
    s.reloadLastFile = store.ReadNumber(key, "bLASTFILE") != 0;
    s.lastFile = store.ReadText(key, "LastFile");
    return s;
}

}  // namespace vantor::app
