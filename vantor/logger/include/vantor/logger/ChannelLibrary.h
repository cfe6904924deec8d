#pragma once
// The logger's channel library, logconf.csv in the script folder: a heading line, then one channel
// per line as 18 double-quoted fields separated by commas. Lines starting with "#" are comments.
// CR LF, LF alone and a last line without an end are read alike; whatever follows the 18th field on
// its line is ignored. The file comes from the user, so
// the reader is bounded and a damaged line is left out with its line number and the reason.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::logger {

inline constexpr const char* kLibraryFileName = "logconf.csv";
inline constexpr std::size_t kLibraryFieldCount = 18;
// A library holds a few hundred channels; a file near these bounds is not one.
inline constexpr std::size_t kMaxLibraryBytes = 4u * 1024u * 1024u;
inline constexpr std::size_t kMaxLibraryRecords = 10000;
// Names are at most 28 characters and numbers from "%f" of a float at most 47; a longer field is damage.
inline constexpr std::size_t kMaxLibraryFieldBytes = 255;

// Field numbers of a library record.
enum EChannelField : std::size_t {
    kFieldLongName = 0,
    kFieldName = 1,
    kFieldUnit = 2,
    kFieldBufferOffset = 3,
    kFieldBufferLength = 4,
    kFieldFrequency = 5,
    kFieldDecimals = 6,
    kFieldSigned = 7,
    kFieldTopAlarm = 8,
    kFieldLowAlarm = 9,
    kFieldOffset1 = 10,
    kFieldGain1 = 11,
    kFieldOffset2 = 12,
    kFieldGain2 = 13,
    kFieldTopRange = 14,
    kFieldBottomRange = 15,
    kFieldTrigger = 16,
    kFieldTableId = 17,
};

using SChannelRecord = std::array<std::string, kLibraryFieldCount>;

// How a field's text must read: free text, a whole number, or a decimal number (C locale).
enum class EFieldKind { Text, Whole, Real };
EFieldKind FieldKind(std::size_t field);
// A readable name of a field for messages ("Sampling Frequency").
const char* FieldLabel(std::size_t field);

// A line that was left out, numbered from 1 as an editor shows it.
struct SDamagedLine {
    std::size_t line = 0;
    std::string reason;
};

struct SChannelLibrary {
    std::vector<SChannelRecord> records;  // in file order
    std::vector<SDamagedLine> damaged;
    // Records past kMaxLibraryRecords were not read.
    bool truncated = false;
};

SChannelLibrary ParseChannelLibrary(std::string_view bytes);

// Reads <scriptFolder>/logconf.csv. A missing file is an empty library and true; a file that cannot
// be read (not a regular file, too large, an I/O error) is false with a message.
bool ReadChannelLibrary(const std::filesystem::path& scriptFolder, SChannelLibrary& library,
                        std::string* error = nullptr);

// The damaged lines as one message ("" when there are none).
std::string DamageText(const SChannelLibrary& library);

}  // namespace vantor::logger
