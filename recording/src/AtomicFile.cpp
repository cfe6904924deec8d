#include "recording/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace recording {

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::Open(const std::filesystem::path& target, std::string* error) {
    Discard();
    m_target = target;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(".XXXXXX");
    std::string pattern = (folder / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        if (error)
            *error = "Cannot create a temporary file beside " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    m_temp = pattern;
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        ::close(fd);
        std::filesystem::remove(m_temp);
        if (error) *error = "Cannot write " + m_temp.string();
        return false;
    }
    m_failed = false;
    return true;
}

bool CAtomicFile::Write(const void* data, std::size_t size) {
    if (!m_file || m_failed) return false;
    if (size != 0 && std::fwrite(data, 1, size, m_file) != size) m_failed = true;
    return !m_failed;
}

bool CAtomicFile::Commit(std::string* error) {
    if (!m_file) {
        if (error) *error = "Nothing to save for " + m_target.string();
        return false;
    }
    // The new file gets the old one's permissions, or the usual ones for a new file (mkstemp makes it
    // private).
    struct stat st {};
    mode_t mode = 0;
    if (::stat(m_target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = !m_failed && std::fflush(m_file) == 0 && ::fchmod(::fileno(m_file), mode) == 0 &&
              ::fsync(::fileno(m_file)) == 0;
    const int savedErrno = errno;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    std::error_code ec;
    if (ok) std::filesystem::rename(m_temp, m_target, ec);
    if (!ok || ec) {
        if (error)
            *error =
                "Cannot save " + m_target.string() + ": " + (ec ? ec.message() : std::strerror(savedErrno));
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    return true;
}

void CAtomicFile::Discard() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
}

}  // namespace recording
