#pragma once
// Reading and writing calibration files. A calibration path comes from a dialog, the command line
// or the settings, so it may name anything: a FIFO would block the program forever waiting for a
// writer, a device would be read without end or replaced by a plain file on saving, a folder
// cannot hold a calibration. Only regular files (also reached through a symbolic link) are used;
// anything else is refused with a message that says what the path is.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantor::ecu {

// Reads the whole file; a file longer than maxBytes is refused.
bool ReadCalFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes,
                 std::string* error = nullptr);
// Reads at most limit bytes from the start of the file (a longer file is not an error).
bool ReadCalFilePrefix(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit,
                       std::string* error = nullptr);
// Replaces the file atomically; a target that exists and is not a regular file is left alone.
bool WriteCalFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// "a FIFO", "a device", "a folder", ... for a path that exists and is not a regular file;
// empty for a regular file or a path that does not exist.
std::string NonRegularFileKind(const std::string& path);

}  // namespace vantor::ecu
