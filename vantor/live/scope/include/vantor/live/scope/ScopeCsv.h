#pragma once
// The scope's CSV file: a header "Time" followed by the names of the channels that hold data, then one
// line per frame with its time offset in milliseconds and each of those channels' values. Numbers are
// written and read in the C locale. A saved file always loads back into the page that saved it.
#include <filesystem>
#include <string>

#include "vantor/live/scope/ScopeRecorder.h"

namespace vantor::live {

inline constexpr const char* kScopeCsvSaveTitle = "Choose log file to Save";
inline constexpr const char* kScopeCsvLoadTitle = "Choose a file to load from";
// Shown as it stands: the file dialog takes the pattern from the parentheses the name already ends with.
inline constexpr const char* kScopeCsvFilter = "Supported Files Types(*.csv)";
inline constexpr const char* kScopeCsvSaveFailed = "Failed to open file for save !!";
inline constexpr const char* kScopeCsvLoadCaption = "Error while loading scope logs";
inline constexpr const char* kScopeCsvFirstColumnText =
    "The first column name is not = \"Time\". Actual name: ";
inline constexpr const char* kScopeCsvColumnText =
    "A Column Name in the file differs from the scope Name. Actual name: ";
// Header fields longer than this are not names of ours.
inline constexpr std::size_t kMaxCsvHeaderField = 512;
// A frame line of 32 values stays far below this.
inline constexpr std::size_t kMaxCsvLine = 64 * 1024;

// Channels saved: those with a name that hold data (active), in channel order.
bool IsSavedChannel(const SScopeChannel& channel);

// The file's text for frames 0 .. count - 1.
std::string ScopeCsvText(const CScopeRecorder& recorder);

// Writes the file atomically. ".csv" is added when the name does not contain it (path is updated).
bool SaveScopeCsv(const CScopeRecorder& recorder, std::filesystem::path& path, std::string* error);

// Loads a file into the recorder: the header's columns are matched to the named channels in order (a
// named channel whose name is not the next column is skipped and loses its data); at most 80,000
// frames are read, while lines start with an unsigned number. On failure nothing of the file is used
// and message says why (the header texts above, followed by the field).
bool LoadScopeCsv(CScopeRecorder& recorder, const std::filesystem::path& path, std::string* message);
bool LoadScopeCsvText(CScopeRecorder& recorder, const std::string& text, std::string* message);

}  // namespace vantor::live
