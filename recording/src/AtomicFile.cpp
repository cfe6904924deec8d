/*
 * Writes a file by building it in a hidden temporary beside the target and renaming it over the
 * target only on Commit, so the target holds either its old contents or the complete new ones.
 * Open creates the temporary, Write appends and latches the first failure, and Commit flushes,
 * sets permissions, syncs and renames. Discard, which the destructor and each new Open also run,
 * closes and removes any temporary not yet committed.
 */
#include "recording/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace recording {

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const std::filesystem::path& target, std::string* error) {
    // A second Open first drops the temporary of the first, so none is left behind.
    Discard();
    target_ = target;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = target.filename().string();
    // The temporary is ".<name>.XXXXXX" in the target's own folder, because a rename cannot move a
    // file to another filesystem.
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string pattern = (folder / name).string();
    // mkstemp replaces the Xs inside the buffer, so pattern must be writable and holds the real
    // name afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = "Cannot create a temporary file beside " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    temp_ = pattern;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        std::filesystem::remove(temp_);
        if (error) *error = "Cannot write " + temp_.string();
        return false;
    }
    failed_ = false;
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (!file_ || failed_) return false;
    // Once a write has failed every later one is refused, and Commit sees failed_; a zero-size
    // write still reports an earlier failure.
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
}

bool CAtomicFile::Commit(std::string* error) {
    if (!file_) {
        if (error) *error = "Nothing to save for " + target_.string();
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones for a new file (mkstemp makes it
    // private).
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The stdio buffer is flushed before fsync so the synced file holds every byte, and all of
    // this happens before the rename.
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fchmod(::fileno(file_), mode) == 0 &&
              ::fsync(::fileno(file_)) == 0;
    // Saved before fclose, which may overwrite errno.
    const int savedErrno = errno;
    // fclose runs even after a failure, so the stream is always released.
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp_, target_, ec);
    if (!ok || ec) {
        if (error)
            *error =
                "Cannot save " + target_.string() + ": " + (ec ? ec.message() : std::strerror(savedErrno));
        // On any failure the temporary is removed and the target stays as it was.
        std::filesystem::remove(temp_, ec);
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

void CAtomicFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
        temp_.clear();
    }
}

}  // namespace recording
