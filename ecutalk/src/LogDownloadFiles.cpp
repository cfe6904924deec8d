/*
 * Pure checks and path rules for the log download. Box file names and listed sizes are validated
 * before they become local paths. The target folder comes from a setting or a default, and an
 * existing local file can be given a free .bakN name. ParseListLine splits a list line and applies
 * both checks, so a line with a bad name or a bad size yields nullopt as a whole. The filesystem
 * helpers report failures through error_code, turning them into false or nullopt.
 */
#include "LogDownloadFiles.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <charconv>
#include <system_error>

#include "common/FileNames.h"

namespace ecutalk {

namespace {
// Bounds the search of UniqueBackupPath: once .bak1 through .bak9999 are all taken, it gives up
// with nullopt.
constexpr int kMaxBackups = 9999;
}

bool IsAcceptedBoxFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxBoxFileNameBytes) return false;
    // Checked apart from the leaf-name test, so a name such as "a..b", which holds no separator,
    // is still refused.
    if (name.find("..") != std::string_view::npos) return false;
    if (!common::IsSafeLeafName(name)) return false;
    // Only printable ASCII from 0x20 to 0x7E passes: space is allowed, while tab, DEL and every
    // byte with the top bit set fail.
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u <= 0x7E;
    });
}

std::optional<std::uint64_t> ParseListedSize(std::string_view text) {
    // Twenty digits already hold the largest uint64, so longer text is refused without parsing,
    // even when it is only leading zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that parses but exceeds kMaxLogFileSize is refused, for example "4294967296".
    if (error != std::errc() || end != text.data() + text.size() || value > kMaxLogFileSize)
        return std::nullopt;
    return value;
}

std::optional<SListedFile> ParseListLine(std::string_view line) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    // Example: "LOG001.BIN\t12345 extra" gives the name "LOG001.BIN" and the size text "12345";
    // with no space after the tab, the size runs to the end of the line.
    std::string_view sizeText = line.substr(tab + 1);
    sizeText = sizeText.substr(0, sizeText.find(' '));
    const auto size = ParseListedSize(sizeText);
    const std::string_view name = line.substr(0, tab);
    if (!size || !IsAcceptedBoxFileName(name)) return std::nullopt;
    return SListedFile{std::string(name), *size};
}

std::optional<std::filesystem::path> LogFolder(const common::ISettingsStore& settings,
                                               const std::string& defaultFolder, std::string& reason) {
    // An empty setting counts as unset and falls back to defaultFolder; an empty result from
    // DefaultLogFolder, passed in as defaultFolder, then ends in "No log folder is set".
    std::string folder = settings.ReadText(common::kKestomirDirectoriesKey, kLogFolderValue);
    if (folder.empty()) folder = defaultFolder;
    if (folder.empty()) {
        reason = "No log folder is set";
        return std::nullopt;
    }
    const std::filesystem::path path(folder);
    // A relative folder would resolve against the process's working directory, so it is refused,
    // with its text given in reason.
    if (!path.is_absolute()) {
        reason = "The log folder is not a full path: " + folder;
        return std::nullopt;
    }
    return path;
}

bool HasFileOfSize(const std::filesystem::path& path, std::uint64_t size) {
    std::error_code error;
    // status follows symlinks, so a link to a regular file of the right size also counts.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return false;
    const auto actual = std::filesystem::file_size(path, error);
    return !error && actual == size;
}

std::optional<std::filesystem::path> UniqueBackupPath(const std::filesystem::path& path) {
    for (int n = 1; n <= kMaxBackups; ++n) {
        std::filesystem::path candidate = path;
        candidate += ".bak" + std::to_string(n);
        std::error_code error;
        // symlink_status does not follow links, so a dangling link still holds its name and is
        // skipped; only a name with nothing at it is returned.
        const auto status = std::filesystem::symlink_status(candidate, error);
        if (status.type() == std::filesystem::file_type::not_found) return candidate;
    }
    return std::nullopt;
}

std::string DefaultLogFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder, and returns
    // empty when neither is known.
    if (documents.isEmpty()) documents = QDir::homePath();
    if (documents.isEmpty()) return {};
    return (documents + "/Kestomir/Data").toStdString();
}

}  // namespace ecutalk
