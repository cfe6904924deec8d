// The box's own file storage: the folder its logger writes recordings into and the host copies them
// from. Only files with names the file list can carry are offered (printable, no tab, no separators,
// at most 255 bytes), so nothing the host asks for can lead out of the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ecusim {

struct SStoredFile {
    std::string name;
    std::uint64_t size = 0;
};

class CLogFileStore {
  public:
    static constexpr std::size_t kMaxNameBytes = 255;

    // folder empty: a box without storage (lists nothing, reads nothing).
    explicit CLogFileStore(std::filesystem::path folder);

    bool Available() const { return !folder_.empty(); }
    const std::filesystem::path& Folder() const { return folder_; }

    // The regular files of the folder that can be offered, sorted by name.
    std::vector<SStoredFile> List() const;
    // Opens an offered file for reading; nullopt when there is no such file.
    std::optional<std::uint64_t> Open(std::string_view name, std::ifstream& file) const;
    // Deletes every offered file; returns how many went.
    std::size_t DeleteAll();
    // A base path (no extension) in the folder whose .dtt and .dtd do not exist yet: LOG0001, LOG0002 ...
    std::optional<std::filesystem::path> NewRecordingBase() const;

    static bool IsOfferedName(std::string_view name);

  private:
    std::filesystem::path folder_;
};

}  // namespace ecusim
