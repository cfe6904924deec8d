#pragma once
// The library file the gauge and scope page generators pick from (gaugecatalog.csv in the script
// folder). Every field is quoted, fields are separated by commas and the first line is a header.
// Both generators read the same records and take the fields they need.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::live {

inline constexpr const char* kCatalogFileName = "gaugecatalog.csv";
inline constexpr std::size_t kCatalogFieldCount = 10;
// A catalog is a few hundred lines; anything near this size is not one.
inline constexpr std::size_t kMaxCatalogBytes = 8u * 1024u * 1024u;
// Longer field texts are cut; no real name, range or Lua line comes near it.
inline constexpr std::size_t kMaxCatalogFieldBytes = 4096;

// Ten text fields in file order; fields a record does not have are empty.
using SCatalogRecord = std::array<std::string, kCatalogFieldCount>;

// Parses the file's bytes with the catalog's character rules. The result is in catalog order:
// each record read is put at the front, so the file's last record comes first. Fields past the
// tenth are dropped; a line ending in a lone LF ends its record as CR LF does.
std::vector<SCatalogRecord> ParseCatalog(std::string_view bytes);

// Reads <scriptFolder>/gaugecatalog.csv. A missing file gives an empty catalog and true; a file
// that cannot be read (not a regular file, too large, an I/O error) gives false and a message.
bool ReadCatalogFile(const std::filesystem::path& scriptFolder, std::vector<SCatalogRecord>& records,
                     std::string* error = nullptr);

}  // namespace vantor::live
