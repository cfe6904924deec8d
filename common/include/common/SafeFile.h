#pragma once
// Files the suite rewrites are replaced atomically (CAtomicFile): the new contents go to a temporary
// file beside the file they replace, are flushed to disk and renamed over it, so a crash or a full disk
// leaves either the old file or the new one, never half of either. Links are followed to their target.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// On failure returns false and, when error is given, a message naming the file and the cause.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

// Reads a whole file, refusing files larger than maxBytes. Returns false with a message on failure.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t maxBytes,
                   std::string* error = nullptr);
// Reads at most the first limit bytes of a file (a longer file is not an error). Both readers open
// without blocking and refuse what is not a regular file.
bool ReadFilePrefix(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t limit,
                    std::string* error = nullptr);

}  // namespace common
