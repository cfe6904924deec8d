#pragma once
// Reading the logger's memory into a new recording in the log folder: the control block, the 22
// channel records, the data ring and the header block are read through ILoggerMemory, the ring is
// cut into laps and the pair of files is written under a name made of the local date and time
// (with "-2", "-3"... when a recording of that minute exists). Every abort shows its message and
// writes nothing; "Data File Saved OK" comes only after both files are written.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace vantor::logread {

// The eight script arguments.
struct SLogReadArgs {
    std::uint32_t controlAddress = 0, controlLength = 0;
    std::uint32_t channelAddress = 0, channelLength = 0;
    std::uint32_t ringAddress = 0, ringLength = 0;
    std::uint32_t headerAddress = 0, headerLength = 0;
};

// The ECU's memory and the main window's progress bar, as the download sees them.
class ILoggerMemory {
  public:
    virtual ~ILoggerMemory() = default;
    // Reads length bytes at a script address into out; progress gets the count read so far (and
    // lets window events run). False when the read failed.
    virtual bool Read(std::uint32_t address, std::uint8_t* out, std::uint32_t length,
                      const std::function<void(std::uint32_t)>& progress) = 0;
    virtual void SetProgressRange(int /*low*/, int /*high*/) {}
    virtual void SetProgressValue(int /*value*/) {}
};

enum class EDownloadResult {
    Saved,    // both files written
    Aborted,  // a message said why; no files
    Busy,     // a download was already running
};

struct SDownloadOutcome {
    EDownloadResult result = EDownloadResult::Aborted;
    std::filesystem::path headerPath;  // the .dtt written
};

struct SDownloadOptions {
    std::filesystem::path folder;        // created when missing
    std::function<std::time_t()> clock;  // the time of the download; the system clock when empty
};

inline constexpr const char* kAbortCaption = "ERROR: Download Aborted";

// The log analysis program's data folder: the value Data of its Directories key, or
// <documents>/Kestomir/Data when that is empty.
std::filesystem::path LogDataFolder(const common::ISettingsStore& settings);

// The recording's base path in folder for the time: "YYYYMMDDhhmm", or with "-2", "-3"... the first
// that names neither a .dtt nor a .dtd. Empty when none is free.
std::filesystem::path UniqueBasePath(const std::filesystem::path& folder, std::time_t when);

// One download. Re-entry (a call while one runs, from a pumped window event) returns Busy at once.
SDownloadOutcome DownloadLog(const SLogReadArgs& args, ILoggerMemory& memory, common::IUserInteraction& ui,
                             const SDownloadOptions& options);

}  // namespace vantor::logread
