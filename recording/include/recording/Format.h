#pragma once
// The bytes of a recording: a header file (.dtt) and a data file (.dtd). This header is the one place
// that knows offsets and sizes; the reader, the writer and the lap edits all go through it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recording {

constexpr std::size_t kFileHeaderSize = 291;
constexpr std::size_t kChannelCountOffset = 291;
constexpr std::size_t kChannelTableOffset = 297;
constexpr std::size_t kChannelEntrySize = 12;
constexpr std::size_t kDescriptorSize = 210;
constexpr std::size_t kLapHeadSize = 128;
constexpr std::size_t kLapCountOffset = 105;  // inside the lap table head record
constexpr std::size_t kLapRecordSize = 128;
constexpr std::size_t kChunkHeaderSize = 6;
constexpr int kTicksPerSecond = 100;  // a tick is 1/100 s; a block holds one second
constexpr int kMaxLaps = 255;         // lap positions are 8-bit, 255 meaning none
// A lap longer than a day is taken for a damaged record rather than allocated.
constexpr std::int64_t kMaxLapTicks = std::int64_t{24} * 3600 * kTicksPerSecond;

using FileHeaderBytes = std::array<std::uint8_t, kFileHeaderSize>;

// Where the descriptors and the lap table start, by version code.
struct SLayout {
    int versionCode = 0;
    std::size_t descriptorsOffset = 1315;
    std::size_t lapTableOffset = 16384;
    int maxChannels = 71;
};
std::optional<SLayout> LayoutForVersionCode(int versionCode);
// The version text a writer puts at the end of the identification text ("0.00", "0.01").
std::string VersionText(int versionCode);

// The text fields of the 291-byte file header.
struct SHeaderInfo {
    std::string identification;  // ends in the four-character version
    std::string hiddenText;
    std::int32_t dateTime = 0;  // seconds since 1970
    std::string event, trackName, vehicle, driver, place, notes;
};

// Puts the terminating NULs into the header and trims trailing spaces from every text field.
void CleanFileHeader(FileHeaderBytes& header);
SHeaderInfo DecodeFileHeader(const FileHeaderBytes& header);
FileHeaderBytes EncodeFileHeader(const SHeaderInfo& info);
// The fields a user edits (date and time, Event, Vehicle, Driver, Place, Notes): a message naming the first
// text that does not fit its field with the terminating NUL, or empty.
std::string EditableFieldTooLong(const SHeaderInfo& info);
// Writes those fields into a header's bytes; the identification, the hidden text, the reserved bytes and the
// short track name stay as they are, and so do the bytes of a field that already reads as its new text.
void UpdateEditableFields(const SHeaderInfo& info, std::span<std::uint8_t, kFileHeaderSize> header);
// Version code of a cleaned header; nullopt when the identification does not end in a version.
std::optional<int> VersionCodeOf(const FileHeaderBytes& header);

// One used channel: its descriptor fields and where its chunk lies in a block.
struct SChannelDescriptor {
    // channel table entry
    std::array<std::uint8_t, 4> tableAttributes{};
    std::string tableId;
    int tableRate = 0;
    // descriptor
    std::string id;
    std::uint8_t signedByte = 0;
    std::string longName;
    std::int32_t attribute50 = 0;
    int rate = 0;
    int decimals = 0;
    float upper = 0, lower = 0, attribute68 = 0;
    std::uint8_t attribute172 = 0;
    float offset = 0, gain = 1, off2 = 0, gain2 = 0, max = 0, min = 0;
    std::int16_t attribute198 = 0;
    std::string unit;
    // layout, worked out by the reader
    std::size_t chunkOffset = 0;

    bool IsSigned() const { return signedByte != 0; }
    bool IsGpsPosition() const;  // ID "gpslat" or "gpslon"
    void ApplyGpsForcedValues();
    // raw -> engineering value, in single precision as the format defines it
    float Convert(std::uint16_t raw) const {
        const float r =
            IsSigned() ? static_cast<float>(static_cast<std::int16_t>(raw)) : static_cast<float>(raw);
        const float numerator = r * gain + offset;
        const float denominator = r * gain2 + off2;
        if (denominator == 0.0f) return numerator;
        return numerator / denominator;
    }
};

// A fixed-width text field: up to its first NUL, trailing spaces trimmed.
std::string FieldText(std::span<const std::uint8_t> field);
// Reads one 210-byte descriptor into the descriptor fields (the table fields are left alone).
void DecodeDescriptor(std::span<const std::uint8_t> bytes, SChannelDescriptor& out);
// Writes the fields the calibration editor changes into an existing 210-byte descriptor; the rate and every
// other byte stay as they were, and so do the bytes of a text that already reads as the new one.
void UpdateDescriptorBytes(const SChannelDescriptor& d, std::span<std::uint8_t, kDescriptorSize> bytes);
std::array<std::uint8_t, kDescriptorSize> EncodeDescriptor(const SChannelDescriptor& d);

struct SLapRecord {
    std::int32_t blocks = 0;
    std::int16_t lapNumber = 0;      // bytes 6 and 10
    std::int16_t lapNumberCopy = 0;  // byte 8, as the download wrote it
    std::int32_t ticks = 0;
    std::int32_t startWords = 0;                     // start of the lap's data in 16-bit words
    std::array<std::uint8_t, kLapRecordSize> raw{};  // the record's bytes, so reserved bytes survive rewrites

    int LapId() const { return lapNumber + 1; }
    std::uint64_t StartByte() const {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(startWords)) * 2;
    }
};
SLapRecord DecodeLapRecord(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kLapRecordSize> EncodeLapRecord(const SLapRecord& lap);

// Case-insensitive comparison of names and IDs, which the files hold as 8-bit (Latin-1) text: the letters of
// ASCII and of Latin-1 are folded, whatever the process locale.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string TrimTrailingSpaces(std::string s);

// Rates a channel may have: divisors of 100.
bool IsValidRate(int rate);

}  // namespace recording
