#pragma once
// A whole file mapped read-only into memory. Loading a channel touches one chunk per block spread over
// the whole data file; a mapping makes that a memory walk instead of two system calls per block.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace recording {

class CMappedFile {
  public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    bool Open(const std::filesystem::path& path, std::string* error);
    void Close();
    bool IsOpen() const { return open_; }
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    // True while the path still names the very file that is mapped, unchanged since.
    bool StillCurrent(const std::filesystem::path& path) const;

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
    std::uint64_t device_ = 0, inode_ = 0;
    std::int64_t mtimeNs_ = 0;
};

}  // namespace recording
