/*
 * Builds and reads a fixed-size byte block that describes a data logger setup. The block holds a
 * header of texts and numbers, a channel count, channel records with a matching rate entry and
 * table id for each, a reset flag and a marker. Integers are stored little-endian whatever the
 * host, and floats as their raw bit patterns. Reset restores the empty layout, AddChannel appends
 * at the slot given by the stored count, Channel reads one back, and StatusName maps a code to a
 * text.
 */
#include "vantor/ecu/LoggerConfig.h"

#include <algorithm>
#include <cstring>

namespace vantor::ecu {
namespace {

// Byte offsets into block_; each field's width is given where it is written, e.g. header text 1
// takes 23 bytes, offsets 0 to 22, just before value 2 at 23.
constexpr std::size_t kHeaderText1 = 0;
constexpr std::size_t kHeaderValue2 = 23;
constexpr std::size_t kHeaderValue6 = 39;
constexpr std::size_t kHeaderText2 = 40;
constexpr std::size_t kHeaderValue8 = 140;
constexpr std::size_t kHeaderValue9 = 150;
constexpr std::size_t kHeaderText10 = 151;
constexpr std::size_t kHeaderText11 = 171;
constexpr std::size_t kHeaderText12 = 179;
constexpr std::size_t kHeaderText13 = 184;
constexpr std::size_t kHeaderText14 = 196;
constexpr std::size_t kHeaderText15 = 231;
constexpr std::size_t kChannelCount = 291;
constexpr std::size_t kRateEntries = 307;
constexpr std::size_t kRateEntrySize = 12;
// Record i starts at 1315 + 210 * i, e.g. record 2 at 1735; rate entry i starts at 307 + 12 * i.
constexpr std::size_t kChannelRecords = 1315;
constexpr std::size_t kChannelRecordSize = 210;
constexpr std::size_t kResetFlag = 16489;
constexpr std::size_t kTableIds = 16512;
constexpr std::size_t kMarker = 16796;
// Written at kMarker by every Reset; nothing here reads it back.
constexpr std::uint32_t kMarkerValue = 0x5555AAAA;

// Offsets inside a channel record.
constexpr std::size_t kName = 0, kNameField = 9;
// Offsets from the start of a record; the *Field constants are text widths that include the
// terminating zero.
constexpr std::size_t kBufferOffset = 18, kBufferLength = 19, kSigned = 20;
// The long name takes 29 bytes, 21 to 49, and bytes 50 to 56 stay zero before the frequency at 57.
constexpr std::size_t kLongName = 21, kLongNameField = 29;
constexpr std::size_t kFrequency = 57, kDecimals = 59;
constexpr std::size_t kTopAlarm = 60, kLowAlarm = 64;
// Six floats of four bytes each fill 174 to 197; the unit text follows at 200.
constexpr std::size_t kOffset1 = 174, kGain1 = 178, kOffset2 = 182, kGain2 = 186, kTopRange = 190,
                      kBottomRange = 194;
constexpr std::size_t kUnit = 200, kUnitField = 10;

// Indexed by status code, 0 for the first entry up to 21 for the last.
const char* const kStatusNames[] = {
    "NOT_CONFIGURED",
    "INIT",
    "READ_ST_TBL_OFFS",
    "WAIT_ST_TBL_OFFS",
    "READ_ST_TBL_CH_OF",
    "WAIT_ST_TBL_CH_OF",
    "CONFIGURED",
    "NO_CHANNEL_CONFIGURED",
    "TRIGGERED",
    "SD_CARD_MOUNTED",
    "FILE_NAME_TOO_LONG",
    "CANNOT_CREATE_DTT_FILE",
    "READING_CURRENT_TIME",
    "WRITING_DTT_FILE_HEADER",
    "WRITING_DTT_FILE_BODY",
    "CANNOT_WRITE_DTT_FILE",
    "LOGGING",
    "PAUSED",
    "STOPPED",
    "BUFFER_OVERRUN",
    "OVERRUN_WRITE_NEXT_BUFFER",
    "CANNOT_WRITE_DTD_FILE",
};

}  // namespace

// Calling Reset here means a new config already holds the marker and the reset flag.
CLoggerConfig::CLoggerConfig() { Reset(); }

void CLoggerConfig::Reset() {
    // Zeroing first also clears old records, rate entries and table ids; the writes after it
    // restore the marker, a zero count and reset flag 1.
    block_.fill(0);
    PutU32(kMarker, kMarkerValue);
    PutU16(kChannelCount, 0);
    PutU16(kResetFlag, 1);
}

// Zero-fills the whole field and copies at most field - 1 bytes, so a terminating zero always
// remains: with field 5, "ABCDEFG" is stored as "ABCD" and a zero.
void CLoggerConfig::PutText(std::size_t offset, std::size_t field, std::string_view text) {
    std::fill_n(block_.begin() + offset, field, 0);
    const std::size_t n = std::min(text.size(), field - 1);
    std::copy_n(text.begin(), n, block_.begin() + offset);
}

// Low byte first, the order U16 reads back.
void CLoggerConfig::PutU16(std::size_t offset, std::uint16_t value) {
    block_[offset] = static_cast<std::uint8_t>(value);
    block_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void CLoggerConfig::PutU32(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) block_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Goes through PutU32, so the float's bits are little-endian like the integers; memcpy copies the
// bits without an aliasing cast.
void CLoggerConfig::PutFloat(std::size_t offset, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(offset, bits);
}

// Stops at the first zero inside the field, or at the field's end when there is none, so an
// unterminated field never reads into the next one.
std::string CLoggerConfig::Text(std::size_t offset, std::size_t field) const {
    const auto begin = block_.begin() + offset;
    const auto end = std::find(begin, begin + field, 0);
    return std::string(begin, end);
}

std::uint16_t CLoggerConfig::U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(block_[offset] | (block_[offset + 1] << 8));
}

std::uint32_t CLoggerConfig::U32(std::size_t offset) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(block_[offset + i]) << (8 * i);
    return value;
}

// Reverses PutFloat: the little-endian bits are copied back into a float unchanged.
float CLoggerConfig::Float(std::size_t offset) const {
    const std::uint32_t bits = U32(offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each text is clipped to its width less one byte; value6 is kept to one byte and value9 is
// clamped to 0..70 before it is stored.
void CLoggerConfig::SetHeader(const SLoggerHeader& h) {
    PutText(kHeaderText1, 23, h.text1);
    PutFloat(kHeaderValue2, h.value2);
    PutFloat(kHeaderValue2 + 4, h.value3);
    PutFloat(kHeaderValue2 + 8, h.value4);
    PutFloat(kHeaderValue2 + 12, h.value5);
    block_[kHeaderValue6] = static_cast<std::uint8_t>(h.value6);
    PutText(kHeaderText2, 100, h.text2);
    PutU32(kHeaderValue8, static_cast<std::uint32_t>(h.value8));
    block_[kHeaderValue9] = static_cast<std::uint8_t>(std::clamp(h.value9, 0, 70));
    PutText(kHeaderText10, 20, h.text10);
    PutText(kHeaderText11, 8, h.text11);
    PutText(kHeaderText12, 5, h.text12);
    PutText(kHeaderText13, 12, h.text13);
    PutText(kHeaderText14, 35, h.text14);
    PutText(kHeaderText15, 60, h.text15);
}

// Clamps the stored count to kMaxChannels, so a larger count in the block never indexes past the
// last record.
std::size_t CLoggerConfig::ChannelCount() const {
    return std::min<std::size_t>(U16(kChannelCount), kMaxChannels);
}

// Returns false and leaves the block unchanged once kMaxChannels channels are present.
bool CLoggerConfig::AddChannel(const SLoggerChannel& c) {
    const std::size_t i = ChannelCount();
    if (i >= kMaxChannels) return false;
    const std::size_t r = kChannelRecords + kChannelRecordSize * i;
    // Clears the whole record so short texts and the gaps between fields are zero and no bytes
    // remain from a channel removed by ClearChannels.
    std::fill_n(block_.begin() + r, kChannelRecordSize, 0);
    // Clamped once because the same values go into both the record and the rate entry: frequency
    // 250 is stored as 100 in both.
    const auto frequency = static_cast<std::uint16_t>(std::clamp(c.frequency, 1, 100));
    const auto decimals = static_cast<std::uint8_t>(std::clamp(c.decimals, 0, 3));
    PutText(r + kName, kNameField, c.name);
    block_[r + kBufferOffset] = static_cast<std::uint8_t>(std::clamp(c.bufferOffset, 0, 127));
    block_[r + kBufferLength] = static_cast<std::uint8_t>(std::clamp(c.bufferLength, 1, 2));
    // Only the exact text "0" means unsigned; any other text, such as "1" or "-", marks the
    // channel signed.
    block_[r + kSigned] = c.signedText == "0" ? 0 : 1;
    PutText(r + kLongName, kLongNameField, c.longName);
    PutU16(r + kFrequency, frequency);
    block_[r + kDecimals] = decimals;
    PutFloat(r + kTopAlarm, c.topAlarm);
    PutFloat(r + kLowAlarm, c.lowAlarm);
    PutFloat(r + kOffset1, c.offset1);
    PutFloat(r + kGain1, c.gain1);
    PutFloat(r + kOffset2, c.offset2);
    PutFloat(r + kGain2, c.gain2);
    PutFloat(r + kTopRange, c.topRange);
    PutFloat(r + kBottomRange, c.bottomRange);
    PutText(r + kUnit, kUnitField, c.unit);
    const std::size_t rate = kRateEntries + kRateEntrySize * i;
    std::fill_n(block_.begin() + rate, kRateEntrySize, 0);
    // A rate entry holds the frequency, then the decimals as a 16-bit value; its remaining 8 bytes
    // stay zero.
    PutU16(rate, frequency);
    PutU16(rate + 2, decimals);
    PutU32(kTableIds + 4 * i, static_cast<std::uint32_t>(c.tableId));
    // The count is written last, so Channel sees the new record only once all its fields are in
    // place.
    PutU16(kChannelCount, static_cast<std::uint16_t>(i + 1));
    return true;
}

SLoggerChannel CLoggerConfig::Channel(std::size_t index) const {
    SLoggerChannel c;
    // An index at or past the count yields a default-constructed channel, not an error.
    if (index >= ChannelCount()) return c;
    const std::size_t r = kChannelRecords + kChannelRecordSize * index;
    c.name = Text(r + kName, kNameField);
    c.bufferOffset = block_[r + kBufferOffset];
    c.bufferLength = block_[r + kBufferLength];
    // Any nonzero stored byte reads back as "1", so a channel written with "-" is returned as "1".
    c.signedText.assign(1, block_[r + kSigned] != 0
                               ? '1'
                               : '0');  // a char: GCC 12 misreads "1"/"0" as overlapping copies (-Wrestrict)
    c.longName = Text(r + kLongName, kLongNameField);
    c.frequency = U16(r + kFrequency);
    c.decimals = block_[r + kDecimals];
    c.topAlarm = Float(r + kTopAlarm);
    c.lowAlarm = Float(r + kLowAlarm);
    c.offset1 = Float(r + kOffset1);
    c.gain1 = Float(r + kGain1);
    c.offset2 = Float(r + kOffset2);
    c.gain2 = Float(r + kGain2);
    c.topRange = Float(r + kTopRange);
    c.bottomRange = Float(r + kBottomRange);
    c.unit = Text(r + kUnit, kUnitField);
    c.tableId = static_cast<std::int32_t>(U32(kTableIds + 4 * index));
    return c;
}

// Only the count is zeroed; old records stay in the block until AddChannel overwrites them, and
// Channel never reads past the count.
void CLoggerConfig::ClearChannels() { PutU16(kChannelCount, 0); }

// Negative codes and codes past the table give an empty string; e.g. code 16 yields "LOGGING".
std::string CLoggerConfig::StatusName(std::int32_t code) {
    if (code < 0 || static_cast<std::size_t>(code) >= std::size(kStatusNames)) return {};
    return kStatusNames[code];
}

}  // namespace vantor::ecu
