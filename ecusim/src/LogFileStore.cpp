/*
 * Gives the box's folder a filtered view: a name must pass the length, leaf-name and
 * printable-ASCII checks before it is listed, opened or deleted, and symbolic links are skipped.
 * With an empty folder path every operation yields nothing. New recordings take the first free
 * LOGnnnn base name.
 */
#include "LogFileStore.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/FileNames.h"

namespace ecusim {

namespace {
constexpr int kMaxRecordingNumber = 9999;
}

CLogFileStore::CLogFileStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool CLogFileStore::IsOfferedName(std::string_view name) {
    if (name.size() > kMaxNameBytes || !common::IsSafeLeafName(name)) return false;
    // The list line ends the name at a tab; bytes above 0x7E may not survive the host's text handling.
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The range 0x20..0x7E excludes the tab (0x09) and every other control byte.
        return u >= 0x20 && u <= 0x7E;
    });
}

std::vector<SStoredFile> CLogFileStore::List() const {
    std::vector<SStoredFile> files;
    if (!Available()) return files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder_, error), end;
    // An iteration error ends the listing with the entries gathered so far instead of throwing.
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // is_regular_file follows links, so the separate is_symlink test is what excludes a link
        // that points at a regular file.
        if (!IsOfferedName(name) || !it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        const auto size = it->file_size(kind);
        // An entry whose size cannot be read is left out.
        if (kind) continue;
        files.push_back({name, size});
    }
    // Byte-wise order: "LOG0002" comes before "LOG0010", and upper-case names come before
    // lower-case ones.
    std::sort(files.begin(), files.end(),
              [](const SStoredFile& a, const SStoredFile& b) { return a.name < b.name; });
    return files;
}

std::optional<std::uint64_t> CLogFileStore::Open(std::string_view name, std::ifstream& file) const {
    if (!Available() || !IsOfferedName(name)) return std::nullopt;
    const std::filesystem::path path = folder_ / std::string(name);
    std::error_code error;
    // symlink_status does not follow links, so a link carrying an offered name is refused even
    // when its target is a regular file.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return std::nullopt;
    // Closing and clearing first lets the same stream be reused after an earlier file or a failed
    // open.
    file.close();
    file.clear();
    file.open(path, std::ios::binary);
    if (!file) return std::nullopt;
    // The size comes from seeking to the end; the stream is then rewound so that reading starts at
    // byte 0.
    file.seekg(0, std::ios::end);
    const auto size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::size_t CLogFileStore::DeleteAll() {
    std::size_t deleted = 0;
    // Only offered files are removed; a failed remove is not counted and does not stop the others.
    for (const SStoredFile& file : List()) {
        std::error_code error;
        if (std::filesystem::remove(folder_ / file.name, error)) ++deleted;
    }
    return deleted;
}

std::optional<std::filesystem::path> CLogFileStore::NewRecordingBase() const {
    if (!Available()) return std::nullopt;
    // Returns the lowest number from 1 to 9999 where neither extension exists yet; when every
    // number is taken, the result is nullopt.
    for (int n = 1; n <= kMaxRecordingNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "LOG%04d", n);
        const std::filesystem::path base = folder_ / name;
        std::error_code error;
        if (!std::filesystem::exists(base.string() + ".dtt", error) &&
            !std::filesystem::exists(base.string() + ".dtd", error))
            return base;
    }
    return std::nullopt;
}

}  // namespace ecusim
