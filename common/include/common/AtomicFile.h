#pragma once
// The suite's one way to rewrite a file. The new bytes go to a temporary file created exclusively in the
// folder of the file they replace, with that file's mode (a new file gets 0666 less the umask); on Commit
// they are synced to disk, renamed over the file and the folder is synced. Until then the old file stays
// whole, and a writer given up or destroyed leaves no temporary file behind.
//
// A path that is a symbolic link (or a chain of them) is followed to the file it names, which is rewritten
// there: the links stay links, so a recording or calibration reached through links is changed where it
// lives. A target that exists but is not a regular file (a folder, a FIFO, a device) is refused.
#include <cstddef>
#include <filesystem>
#include <string>

namespace common {

class CAtomicFile {
  public:
    CAtomicFile() = default;
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // On failure returns false and, when error is given, a message naming the file and the cause.
    bool Open(const std::filesystem::path& path, std::string* error);
    bool Write(const void* data, std::size_t size);
    bool Commit(std::string* error);
    void Discard();
    bool IsOpen() const { return fd_ >= 0; }
    // The file that Commit replaces: the path with its links followed.
    const std::filesystem::path& Target() const { return target_; }

  private:
    std::filesystem::path path_, target_, temp_;
    int fd_ = -1;
    int writeErrno_ = 0;
};

// Follows a chain of symbolic links to the path it ends at (which need not exist). Relative links are taken
// from the folder of the link. False with a message on a loop or an unreadable link.
bool ResolveLinks(const std::filesystem::path& path, std::filesystem::path& target, std::string* error);

}  // namespace common
