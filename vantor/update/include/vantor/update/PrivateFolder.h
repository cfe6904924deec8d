#pragma once
// The per-user folder the installer is downloaded into: mode 0700, owned by the user, never
// reached through a symbolic link, and files in it are created afresh (an old file or a link of the
// same name is removed first), so nobody else can swap or read the installer between its download,
// its check and its start.
#include <filesystem>
#include <optional>
#include <string>

namespace vantor::update {

class CPrivateFolder {
  public:
    // Creates the folder (and its parents) when missing. Fails on a link, a folder of another user,
    // or anything that is not a folder; a folder that others may enter is closed to them.
    static std::optional<CPrivateFolder> Open(const std::filesystem::path& folder, std::string* error);

    ~CPrivateFolder();
    CPrivateFolder(CPrivateFolder&& other) noexcept;
    CPrivateFolder& operator=(CPrivateFolder&&) = delete;
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path PathOf(const std::string& name) const { return path_ / name; }

    // A new empty file of mode 0700 (the installer must be executable); -1 with error on failure.
    // The caller closes the descriptor.
    int CreateFile(const std::string& name, std::string* error) const;
    // Removes name when it is there.
    void Remove(const std::string& name) const;

  private:
    CPrivateFolder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
};

// The download folder: "Vantor/update" under the user's cache folder (XDG_CACHE_HOME, or
// ~/.cache).
std::filesystem::path DefaultDownloadFolder();

}  // namespace vantor::update
