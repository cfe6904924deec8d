/*
 * Maps a whole file read-only into memory and records its device, inode, size and modification
 * time. StillCurrent uses these to tell whether the path now names a changed or different file.
 * Open first closes any earlier mapping, and Close and the destructor unmap it.
 */
#include "recording/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recording {
namespace {
std::int64_t MtimeNs(const struct stat& st) {
    // Folds seconds and nanoseconds into one number, so a change within the same second still
    // counts as a difference.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

CMappedFile::~CMappedFile() { Close(); }

bool CMappedFile::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "Cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = path.string() + " is not a regular file";
        return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // An empty file opens without a mapping, leaving data_ null and size_ 0, because mmap refuses
    // a zero length.
    if (size_ > 0) {
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            size_ = 0;
            if (error) *error = "Cannot map " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        data_ = static_cast<const std::uint8_t*>(p);
    }
    ::close(fd);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    mtimeNs_ = MtimeNs(st);
    open_ = true;
    return true;
}

void CMappedFile::Close() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

bool CMappedFile::StillCurrent(const std::filesystem::path& path) const {
    if (!open_) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // Any difference in identity, size or time counts as changed, and a path that cannot be
    // stat'ed counts as not current.
    return st.st_dev == device_ && st.st_ino == inode_ && static_cast<std::size_t>(st.st_size) == size_ &&
           MtimeNs(st) == mtimeNs_;
}

}  // namespace recording
