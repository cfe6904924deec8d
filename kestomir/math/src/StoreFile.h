#pragma once
// A pair of store files: fixed-size records (NAME.DAT) and an index (NAME.IDX) whose entry k, an int32
// record number and a 24-byte name, describes record k. Deleting overwrites both names with the marker;
// a new record takes the first deleted slot or is appended. Kept whole in memory: stores are small.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestomir::math {

inline constexpr const char* kDeletedMarker = "XXXDeleted";
inline constexpr std::size_t kIndexEntrySize = 28;
inline constexpr std::size_t kIndexNameSize = 24;
inline constexpr std::size_t kStoreNameField = 21;  // NUL-terminated, at most 20 characters
inline constexpr std::size_t kMaxStoreName = 20;
// Far beyond what anyone defines by hand; bounds what a damaged or hostile file can make us allocate.
inline constexpr std::size_t kMaxStoreRecords = 10000;

class CStoreFile {
  public:
    CStoreFile(std::string dataName, std::string indexName, std::size_t recordSize)
        : dataName_(std::move(dataName)), indexName_(std::move(indexName)), recordSize_(recordSize) {}

    // Reads both files of folder; missing files are an empty store. A damaged pair is refused.
    bool Open(const std::filesystem::path& folder, std::string* error);
    // Live entries in index order: the index position and the record's bytes.
    std::vector<std::span<const std::uint8_t>> Records() const;
    std::optional<std::size_t> Find(const std::string& name) const;
    std::span<const std::uint8_t> Record(std::size_t entry) const;
    // Writes record under name: over the entry of that name, else into the first deleted slot, else appended.
    bool Put(const std::string& name, std::span<const std::uint8_t> record, std::string* error);
    bool Remove(const std::string& name, std::string* error);

  private:
    std::string IndexName(std::size_t entry) const;
    std::optional<std::size_t> RecordNumber(std::size_t entry) const;
    bool Save(std::string* error) const;

    std::string dataName_, indexName_;
    std::size_t recordSize_;
    std::filesystem::path folder_;  // empty: kept in memory only
    std::vector<std::uint8_t> data_, index_;
};

// Fixed-width text fields: zero-padded, and read up to the first NUL or the field's end.
void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t size, const std::string& text);
std::string GetText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size);
void PutDouble(std::span<std::uint8_t> record, std::size_t offset, double value);
double GetDouble(std::span<const std::uint8_t> record, std::size_t offset);
void PutInt32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value);
std::int32_t GetInt32(std::span<const std::uint8_t> record, std::size_t offset);

// Checks a name for a store: 1 to 20 characters, no NUL, not the deletion marker. Empty when fine.
std::string CheckStoreName(const std::string& name);

}  // namespace kestomir::math
