#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace common {
namespace {

// As many links as the kernel follows in one path before it calls it a loop.
constexpr int kMaxLinks = 40;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string Cause(int err) { return std::strerror(err); }

std::filesystem::path FolderOf(const std::filesystem::path& p) {
    return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

// A name nobody else picks: the target's name behind a dot, with a random tail.
std::filesystem::path TemporaryName(const std::filesystem::path& target, std::mt19937_64& random) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = "." + target.filename().string() + ".";
    for (int i = 0; i < 8; ++i) name += kDigits[random() % (sizeof kDigits - 1)];
    name += ".tmp";
    return FolderOf(target) / name;
}

}  // namespace

bool ResolveLinks(const std::filesystem::path& path, std::filesystem::path& target, std::string* error) {
    std::filesystem::path at = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec) {
            SetError(error, "Cannot follow the link " + at.string() + ": " + ec.message());
            return false;
        }
        at = next.is_absolute() ? next : FolderOf(at) / next;
    }
    SetError(error, "Cannot write " + path.string() + ": its symbolic links make a loop");
    return false;
}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const std::filesystem::path& path, std::string* error) {
    Discard();
    path_ = path;
    if (!ResolveLinks(path, target_, error)) return false;
    // The replacement keeps the old file's mode. A new file is created with 0666 and the kernel takes the
    // umask off, which is the usual mode without reading (and so changing) the process umask.
    struct stat st {};
    bool keepMode = false;
    if (::stat(target_.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            SetError(error, "Cannot write " + path.string() + ": it is not a regular file");
            return false;
        }
        keepMode = true;
    } else if (errno != ENOENT) {
        SetError(error, "Cannot write " + path.string() + ": " + Cause(errno));
        return false;
    }
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<std::uint64_t>(::getpid()));
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = TemporaryName(target_, random);
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            temp_ = candidate;
            break;
        }
        err = errno;
        if (err != EEXIST) break;
    }
    if (fd_ < 0) {
        SetError(error, "Cannot create a temporary file beside " + target_.string() + ": " + Cause(err));
        return false;
    }
    if (keepMode && ::fchmod(fd_, st.st_mode & 07777) != 0) {
        err = errno;
        Discard();
        SetError(error, "Cannot give the new " + path.string() + " the old one's mode: " + Cause(err));
        return false;
    }
    writeErrno_ = 0;
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0 || writeErrno_ != 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeErrno_ = errno;
            return false;
        }
        if (n == 0) {
            writeErrno_ = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CAtomicFile::Commit(std::string* error) {
    if (fd_ < 0) {
        SetError(error, "Nothing to save for " + path_.string());
        return false;
    }
    int err = writeErrno_;
    if (err == 0 && ::fsync(fd_) != 0) err = errno;
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
        Discard();
        SetError(error, "Cannot save " + path_.string() + ": " + Cause(err));
        return false;
    }
    temp_.clear();
    // The rename is only durable once the folder is on disk too. The file is in place already, so a folder
    // that cannot be synced (some file systems refuse) is no reason to report a failure.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void CAtomicFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace common
