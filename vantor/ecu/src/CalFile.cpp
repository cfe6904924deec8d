#include "vantor/ecu/CalFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/SafeFile.h"

namespace vantor::ecu {

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

std::string KindOf(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotAFileText(const std::string& path, const std::string& kind) {
    return "\"" + path + "\" is " + kind + ", not a calibration file";
}

std::string OpenErrorText(const std::string& path, int error) {
    if (error == ENOENT) return "\"" + path + "\" not found";
    return "\"" + path + "\" cannot be opened: " + std::strerror(error);
}

// The path is looked at first so that its kind is named in the message and a FIFO is never opened;
// the common readers then open without blocking and check the file they opened again.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit, bool wholeFile,
              std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetError(error, OpenErrorText(path, errno));
        return false;
    }
    if (const std::string kind = KindOf(st.st_mode); !kind.empty()) {
        SetError(error, NotAFileText(path, kind));
        return false;
    }
    return wholeFile ? common::ReadWholeFile(path, bytes, limit, error)
                     : common::ReadFilePrefix(path, bytes, limit, error);
}

}  // namespace

std::string NonRegularFileKind(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return KindOf(st.st_mode);
}

bool ReadCalFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes,
                 std::string* error) {
    return ReadFile(path, bytes, maxBytes, true, error);
}

bool ReadCalFilePrefix(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit,
                       std::string* error) {
    return ReadFile(path, bytes, limit, false, error);
}

bool WriteCalFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    // The atomic writer refuses such targets too; looked at here so the message names the kind.
    if (const std::string kind = NonRegularFileKind(path); !kind.empty()) {
        SetError(error, NotAFileText(path, kind));
        return false;
    }
    return common::WriteFileAtomically(path, bytes, error);
}

}  // namespace vantor::ecu
