#include "common/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/AtomicFile.h"

namespace common {

namespace {
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
    CAtomicFile file;
    if (!file.Open(path, error)) return false;
    (void)file.Write(bytes.data(), bytes.size());  // a failed write makes Commit fail and say why
    return file.Commit(error);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        error);
}

namespace {

// Reads a regular file: all of it (a file larger than limit is refused, one that shrinks while read
// is an error) or, when !wholeFile, at most its first limit bytes (what a shrinking file still holds).
bool ReadRegularFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t limit,
                     bool wholeFile, std::string* error) {
    // Opened without blocking and checked before reading: a FIFO or a device given as a file must give an
    // error, not hang the program waiting for a writer or read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "Cannot open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, "Cannot read " + path.string() + ": it is not a regular file");
        return false;
    }
    const auto size = static_cast<std::uintmax_t>(st.st_size < 0 ? 0 : st.st_size);
    if (wholeFile && size > limit) {
        ::close(fd);
        SetError(error, "File " + path.string() + " is too large");
        return false;
    }
    out.resize(static_cast<std::size_t>(size < limit ? size : limit));
    std::size_t done = 0;
    int err = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (err != 0 || (wholeFile && done != out.size())) {
        SetError(error, "Cannot read " + path.string() + ": " +
                            (err != 0 ? std::string(std::strerror(err))
                                      : std::string("it became shorter while read")));
        out.clear();
        return false;
    }
    out.resize(done);
    return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t maxBytes,
                   std::string* error) {
    return ReadRegularFile(path, out, maxBytes, true, error);
}

bool ReadFilePrefix(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t limit,
                    std::string* error) {
    return ReadRegularFile(path, out, limit, false, error);
}

}  // namespace common
