#include "vantor/ecu/CalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

class CFd {
  public:
    explicit CFd(int fd) : fd_(fd) {}
    ~CFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Reads up to limit bytes; when wholeFile, a longer file is refused instead of cut.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit, bool wholeFile,
              std::string* error) {
    // stat first so a FIFO is never opened at all; the open is non-blocking and fstat checks the
    // file actually opened, in case the path was swapped for something else in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        SetError(error, OpenErrorText(path, errno));
        return false;
    }
    if (const std::string kind = KindOf(before.st_mode); !kind.empty()) {
        SetError(error, NotAFileText(path, kind));
        return false;
    }
    const CFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        SetError(error, OpenErrorText(path, errno));
        return false;
    }
    struct stat opened {};
    if (::fstat(fd.Get(), &opened) != 0) {
        SetError(error, "\"" + path + "\" cannot be read: " + std::strerror(errno));
        return false;
    }
    if (const std::string kind = KindOf(opened.st_mode); !kind.empty()) {
        SetError(error, NotAFileText(path, kind));
        return false;
    }
    const auto size = static_cast<std::uint64_t>(opened.st_size);
    if (wholeFile && size > limit) {
        SetError(error, "\"" + path + "\" is too large (" + std::to_string(size) + " bytes)");
        return false;
    }
    const std::uint64_t wanted = size < limit ? size : limit;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(wanted));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd.Get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetError(error, "\"" + path + "\" cannot be read: " + std::strerror(errno));
            return false;
        }
        if (n == 0) break;  // the file shrank meanwhile: what is there is what it holds
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    bytes = std::move(data);
    return true;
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
    // An atomic replace renames a new file over the target: over /dev/null (as root) that would
    // swap the device for a plain file.
    if (const std::string kind = NonRegularFileKind(path); !kind.empty()) {
        SetError(error, NotAFileText(path, kind));
        return false;
    }
    return common::WriteFileAtomically(path, bytes, error);
}

}  // namespace vantor::ecu
