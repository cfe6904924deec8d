/*
 * Keeps named fixed-size records in two files in one folder: a data file of recordSize_-byte
 * records and an index whose entries hold a 32-bit record number at offset 0 and a name at offset
 * 4. Open loads both files whole and checks that they agree; Find, Record and Records read the
 * loaded bytes; Put and Remove change them and then Save writes both back. Deleted entries keep
 * their place under kDeletedMarker, and Put reuses them. Numbers are stored little-endian whatever
 * the host byte order.
 */
#include "StoreFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/SafeFile.h"

namespace kestomir::math {

// Zero-fills the field and copies at most size-1 bytes, so the stored text always ends in a NUL
// and a longer text is cut short.
void PutText(std::span<std::uint8_t> record, std::size_t offset, std::size_t size, const std::string& text) {
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
    std::memcpy(record.data() + offset, text.data(), std::min(text.size(), size - 1));
}

std::string GetText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t size) {
    const auto* begin = reinterpret_cast<const char*>(record.data() + offset);
    // strnlen stops at size, so a field with no NUL still yields at most size characters.
    return std::string(begin, strnlen(begin, size));
}

// Byte i takes bits 8i to 8i+7: 0x01020304 is stored as 04 03 02 01.
void PutInt32(std::span<std::uint8_t> record, std::size_t offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(std::span<const std::uint8_t> record, std::size_t offset) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(record[offset + i]) << (8 * i);
    // Going through uint32_t lets negative values round-trip.
    return static_cast<std::int32_t>(u);
}

void PutDouble(std::span<std::uint8_t> record, std::size_t offset, double value) {
    // The double's bit pattern is stored with the same byte order as the integers.
    const auto u = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) record[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

double GetDouble(std::span<const std::uint8_t> record, std::size_t offset) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(record[offset + i]) << (8 * i);
    return std::bit_cast<double>(u);
}

// An empty result means the name is accepted; the deleted marker is refused because Find never
// matches it.
std::string CheckStoreName(const std::string& name) {
    if (name.empty()) return "A name cannot be empty";
    if (name.size() > kMaxStoreName)
        return "The name \"" + name + "\" is longer than " + std::to_string(kMaxStoreName) + " characters";
    if (name.find('\0') != std::string::npos) return "A name cannot hold a NUL character";
    if (name == kDeletedMarker) return "\"" + name + "\" marks deleted entries and cannot be a name";
    return {};
}

// folder_ is set before anything can fail, so later Saves write to this folder even after a failed
// Open.
bool CStoreFile::Open(const std::filesystem::path& folder, std::string* error) {
    folder_ = folder;
    data_.clear();
    index_.clear();
    const std::filesystem::path dataPath = folder / dataName_, indexPath = folder / indexName_;
    std::error_code ec;
    // An error from exists counts as the file being absent.
    const bool haveData = std::filesystem::exists(dataPath, ec),
               haveIndex = std::filesystem::exists(indexPath, ec);
    if (!haveData && !haveIndex) return true;
    // Reads are capped at kMaxStoreRecords records or entries.
    if (haveData && !common::ReadWholeFile(dataPath, data_, recordSize_ * kMaxStoreRecords, error))
        return false;
    if (haveIndex && !common::ReadWholeFile(indexPath, index_, kIndexEntrySize * kMaxStoreRecords, error))
        return false;
    // Any damage leaves the store empty rather than half-loaded.
    const auto damaged = [&](const std::string& why) {
        if (error) *error = "The store " + dataPath.string() + " is damaged: " + why;
        data_.clear();
        index_.clear();
        return false;
    };
    if (data_.size() % recordSize_ != 0)
        return damaged("its size is not a whole number of " + std::to_string(recordSize_) + "-byte records");
    if (index_.size() % kIndexEntrySize != 0)
        return damaged(indexName_ + "'s size is not a whole number of 28-byte entries");
    // A lone data or index file passes only when it is empty, since the counts must match.
    if (data_.size() / recordSize_ != index_.size() / kIndexEntrySize)
        return damaged(indexName_ + " and " + dataName_ + " hold different numbers of entries");
    return true;
}

std::string CStoreFile::IndexName(std::size_t entry) const {
    return GetText(index_, entry * kIndexEntrySize + 4, kIndexNameSize);
}

std::optional<std::size_t> CStoreFile::RecordNumber(std::size_t entry) const {
    const std::int32_t n = GetInt32(index_, entry * kIndexEntrySize);
    // A number outside the loaded records makes the entry unusable; Records, Find and Record skip
    // it.
    if (n < 0 || static_cast<std::size_t>(n) >= data_.size() / recordSize_) return std::nullopt;
    return static_cast<std::size_t>(n);
}

std::span<const std::uint8_t> CStoreFile::Record(std::size_t entry) const {
    const std::optional<std::size_t> n = RecordNumber(entry);
    if (!n) return {};
    return std::span<const std::uint8_t>(data_).subspan(*n * recordSize_, recordSize_);
}

std::vector<std::span<const std::uint8_t>> CStoreFile::Records() const {
    std::vector<std::span<const std::uint8_t>> out;
    for (std::size_t k = 0; k < index_.size() / kIndexEntrySize; ++k)
        if (IndexName(k) != kDeletedMarker && RecordNumber(k)) out.push_back(Record(k));
    return out;
}

std::optional<std::size_t> CStoreFile::Find(const std::string& name) const {
    // The marker is never a live name, so a search for it finds nothing.
    if (name == kDeletedMarker) return std::nullopt;
    for (std::size_t k = 0; k < index_.size() / kIndexEntrySize; ++k)
        if (IndexName(k) == name && RecordNumber(k)) return k;
    return std::nullopt;
}

bool CStoreFile::Put(const std::string& name, std::span<const std::uint8_t> record, std::string* error) {
    const std::size_t entries = index_.size() / kIndexEntrySize;
    // An existing name overwrites its own record; otherwise the first deleted entry is reused, and
    // only then are a new entry and record appended, up to kMaxStoreRecords.
    std::optional<std::size_t> slot = Find(name);
    std::size_t recordNumber = 0;
    if (slot) {
        // Find returns only entries with a valid record number, so this dereference holds.
        recordNumber = *RecordNumber(*slot);
    } else {
        for (std::size_t k = 0; k < entries && !slot; ++k)
            if (IndexName(k) == kDeletedMarker) slot = k;
        if (!slot) {
            if (entries >= kMaxStoreRecords) {
                if (error) *error = "The store " + dataName_ + " is full";
                return false;
            }
            slot = entries;
            index_.resize(index_.size() + kIndexEntrySize, 0);
            data_.resize(data_.size() + recordSize_, 0);
        }
        // A reused or new entry takes the record with its own number, e.g. entry 3 writes record
        // 3.
        recordNumber = *slot;  // entry k describes record k
    }
    // record must be no longer than recordSize_; bytes past its end keep the record's former
    // contents.
    std::copy(record.begin(), record.end(),
              data_.begin() + static_cast<std::ptrdiff_t>(recordNumber * recordSize_));
    std::span<std::uint8_t> entry(index_.data() + *slot * kIndexEntrySize, kIndexEntrySize);
    PutInt32(entry, 0, static_cast<std::int32_t>(recordNumber));
    PutText(entry, 4, kIndexNameSize, name);
    // The in-memory change stands even when Save fails.
    return Save(error);
}

bool CStoreFile::Remove(const std::string& name, std::string* error) {
    const std::optional<std::size_t> slot = Find(name);
    if (!slot) {
        if (error) *error = "There is no \"" + name + "\" to delete";
        return false;
    }
    // The record's name field and the index name both get the marker; the other bytes and the
    // record number stay until Put reuses the entry.
    std::span<std::uint8_t> record(data_.data() + *RecordNumber(*slot) * recordSize_, recordSize_);
    PutText(record, 0, kStoreNameField, kDeletedMarker);
    PutText(std::span<std::uint8_t>(index_.data() + *slot * kIndexEntrySize, kIndexEntrySize), 4,
            kIndexNameSize, kDeletedMarker);
    return Save(error);
}

bool CStoreFile::Save(std::string* error) const {
    // With no folder the store lives only in memory.
    if (folder_.empty()) return true;
    std::error_code ec;
    // A directory error is ignored here; the write that follows reports its own failure.
    std::filesystem::create_directories(folder_, ec);
    // The data file is written first, and the index only if that succeeded.
    return common::WriteFileAtomically(folder_ / dataName_, std::span<const std::uint8_t>(data_), error) &&
           common::WriteFileAtomically(folder_ / indexName_, std::span<const std::uint8_t>(index_), error);
}

}  // namespace kestomir::math
