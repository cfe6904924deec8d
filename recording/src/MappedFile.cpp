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
    m_size = static_cast<std::size_t>(st.st_size);
    if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            m_size = 0;
            if (error) *error = "Cannot map " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        m_data = static_cast<const std::uint8_t*>(p);
    }
    ::close(fd);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_mtimeNs = MtimeNs(st);
    m_open = true;
    return true;
}

void CMappedFile::Close() {
    if (m_data) ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_open = false;
}

bool CMappedFile::StillCurrent(const std::filesystem::path& path) const {
    if (!m_open) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return st.st_dev == m_device && st.st_ino == m_inode && static_cast<std::size_t>(st.st_size) == m_size &&
           MtimeNs(st) == m_mtimeNs;
}

}  // namespace recording
