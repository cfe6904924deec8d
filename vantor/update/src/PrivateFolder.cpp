/*
 * Opens the download folder as a folder that only its owner can use, and keeps a descriptor to it.
 * CreateFile and Remove then work through openat and unlinkat on that descriptor instead of
 * resolving the path again. Open creates the folder, checks it and tightens its mode before any
 * file is made. CreateFile replaces any old file with a new one that only the owner can use.
 * DefaultDownloadFolder places the folder under the user's cache.
 */
#include "vantor/update/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vantor::update {

namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::optional<CPrivateFolder> CPrivateFolder::Open(const std::filesystem::path& folder, std::string* error) {
    const auto fail = [&](const std::string& text) -> std::optional<CPrivateFolder> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (folder.empty()) return fail("no download folder");
    std::error_code ec;
    // Errors while creating parent folders are ignored here; mkdir below reports them.
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    // An existing folder is accepted. The checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(Errno("cannot create \"" + folder.string() + "\""));
    // O_NOFOLLOW refuses the folder when its last path element is a symbolic link.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(Errno("cannot open \"" + folder.string() + "\" as a folder (a link is refused)"));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("\"" + folder.string() + "\" is not a folder");
    }
    // The folder must belong to the effective user, so another user's folder is refused rather
    // than taken over.
    if (st.st_uid != ::geteuid()) {
        ::close(fd);
        return fail("\"" + folder.string() + "\" belongs to another user");
    }
    // The mode is changed only when it is not exactly 0700. For example, 0755 is set to 0700.
    if ((st.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return fail(Errno("cannot make \"" + folder.string() + "\" private"));
    }
    return CPrivateFolder(folder, fd);
}

CPrivateFolder::~CPrivateFolder() {
    if (fd_ >= 0) ::close(fd_);
}

CPrivateFolder::CPrivateFolder(CPrivateFolder&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_) {
    // The moved-from object gets -1, so only one destructor closes the descriptor.
    other.fd_ = -1;
}

int CPrivateFolder::CreateFile(const std::string& name, std::string* error) const {
    // The old file is removed first so that O_EXCL can create a new one. If a file or link appears
    // under the name in between, the open fails instead of reusing it.
    Remove(name);
    const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    if (fd < 0) {
        if (error) *error = Errno("cannot create \"" + PathOf(name).string() + "\"");
        return -1;
    }
    // The mode asked for is cut by the umask; the installer must stay executable for its owner.
    if (::fchmod(fd, S_IRWXU) != 0) {
        if (error) *error = Errno("cannot set the mode of \"" + PathOf(name).string() + "\"");
        ::close(fd);
        // A file whose mode could not be set is not left behind.
        Remove(name);
        return -1;
    }
    return fd;
}

// Errors are ignored, so removing a name that does not exist does nothing.
void CPrivateFolder::Remove(const std::string& name) const { ::unlinkat(fd_, name.c_str(), 0); }

std::filesystem::path DefaultDownloadFolder() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Used when Qt gives no cache location.
    if (cache.isEmpty()) cache = QDir::homePath() + "/.cache";
    return std::filesystem::path(cache.toStdString()) / "Vantor" / "update";
}

}  // namespace vantor::update
