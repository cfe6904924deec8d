#pragma once
// The file rules of copying the box's log files: which names the box may give, the listed sizes,
// the folder they go to and where a local file of another size is moved aside.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/SettingsStore.h"

namespace ecutalk {

// The value under common::kKestomirDirectoriesKey naming the log analysis program's data folder.
inline constexpr const char* kLogFolderValue = "Data";
inline constexpr std::size_t kMaxBoxFileNameBytes = 255;
// Sizes the download takes (the exported single-file call carries 32 bits).
inline constexpr std::uint64_t kMaxLogFileSize = 0xFFFFFFFFu;

// A name the box gives is used only as a printable leaf name inside the data folder: no path
// separators, no "..", no control or 8-bit characters, at most 255 bytes.
bool IsAcceptedBoxFileName(std::string_view name);

// Decimal digits only, at most kMaxLogFileSize.
std::optional<std::uint64_t> ParseListedSize(std::string_view text);

// One list line: the name up to the tab, the size up to the next space after it.
struct SListedFile {
    std::string name;
    std::uint64_t size = 0;
};
std::optional<SListedFile> ParseListLine(std::string_view line);

// The folder the log analysis program lists: its Data setting, or defaultFolder when that is not
// set. nullopt (with the reason) when neither names an absolute folder.
std::optional<std::filesystem::path> LogFolder(const common::ISettingsStore& settings,
                                               const std::string& defaultFolder, std::string& reason);

// True when a regular file of exactly this size is at path.
bool HasFileOfSize(const std::filesystem::path& path, std::uint64_t size);

// A name beside path that is not taken: path + ".bak1", ".bak2", ...
std::optional<std::filesystem::path> UniqueBackupPath(const std::filesystem::path& path);

// The default data folder: "Kestomir/Data" under the user's documents folder (home when there is none).
std::string DefaultLogFolder();

}  // namespace ecutalk
