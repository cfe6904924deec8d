/*
 * Converts between the raw bytes of a recording's fixed-size file header, its channel descriptors
 * and its lap records and the structures the program works with. Header texts sit at fixed offsets
 * and widths, and writing keeps each field's last byte for a NUL. The Update functions write into
 * existing bytes and leave a text alone while it still reads the same, so the file's own padding
 * survives. The Encode functions build fresh bytes from zeros. Version codes map to layouts and to
 * "d.dd" text, and small helpers compare names without regard to case and check sample rates.
 */
#include "recording/Format.h"

#include <algorithm>

#include "recording/ByteReader.h"
#include "recording/ByteWriter.h"

namespace recording {
namespace {

// A text field's byte offset in the file header and its width, counting the byte kept for the
// terminating NUL.
struct STextField {
    std::size_t offset, width;
};
// The header's text fields; the last byte of each is forced to NUL on reading.
constexpr STextField kIdentification{0, 40}, kHidden{40, 100}, kEvent{151, 20}, kTrack{171, 8},
    kVehicle{179, 5}, kDriver{184, 12}, kPlace{196, 35}, kNotes{231, 60};
// The order CleanFileHeader walks; the binary date at kDateOffset lies between kHidden's end (40 +
// 100 = 140) and kEvent (151), so it is not listed.
constexpr STextField kAllTextFields[] = {kIdentification, kHidden, kEvent, kTrack,
                                         kVehicle,        kDriver, kPlace, kNotes};
constexpr std::size_t kDateOffset = 140;

// Header-wide variant that reads by offset through CByteReader; the span overload below trims a
// field that is held on its own.
std::string FieldText(const FileHeaderBytes& header, STextField f) {
    CByteReader reader(header);
    return reader.Text(f.offset, f.width);
}

}  // namespace

// Only codes 0 and 1 have a layout; any other code gives nullopt, so a caller can refuse the file.
std::optional<SLayout> LayoutForVersionCode(int versionCode) {
    switch (versionCode) {
        case 0:
            return SLayout{0, 1315, 16384, 71};
        case 1:
            return SLayout{1, 1507, 22666, 100};
        default:
            return std::nullopt;
    }
}

// Clamps to 0..999 and writes the code as d.dd. For example, 107 gives "1.07", 1234 clamps to 999
// and gives "9.99", and a negative code gives "0.00".
std::string VersionText(int versionCode) {
    const int v = std::clamp(versionCode, 0, 999);
    std::string text = "0.00";
    text[0] = static_cast<char>('0' + v / 100);
    text[2] = static_cast<char>('0' + (v / 10) % 10);
    text[3] = static_cast<char>('0' + v % 10);
    return text;
}

// The forced NUL bounds the scan, then trailing spaces before the first NUL become NULs. For
// example, "Day  " keeps "Day" and zeroes both spaces; bytes after the first NUL are left as they
// are.
void CleanFileHeader(FileHeaderBytes& header) {
    for (const STextField& f : kAllTextFields) {
        header[f.offset + f.width - 1] = 0;
        std::size_t n = 0;
        while (n < f.width && header[f.offset + n] != 0) ++n;
        while (n > 0 && header[f.offset + n - 1] == ' ') header[f.offset + --n] = 0;
    }
}

// Reads every text plus the binary date and leaves the bytes as given, so any stripping of padding
// is up to CleanFileHeader beforehand.
SHeaderInfo DecodeFileHeader(const FileHeaderBytes& header) {
    SHeaderInfo info;
    info.identification = FieldText(header, kIdentification);
    info.hiddenText = FieldText(header, kHidden);
    CByteReader reader(header);
    info.dateTime = reader.I32(kDateOffset);
    info.event = FieldText(header, kEvent);
    info.trackName = FieldText(header, kTrack);
    info.vehicle = FieldText(header, kVehicle);
    info.driver = FieldText(header, kDriver);
    info.place = FieldText(header, kPlace);
    info.notes = FieldText(header, kNotes);
    return info;
}

// Builds from zeros, so every byte the writes below skip stays zero, such as the gap from the
// date's end at 144 up to the event at 151.
FileHeaderBytes EncodeFileHeader(const SHeaderInfo& info) {
    std::vector<std::uint8_t> bytes(kFileHeaderSize, 0);
    CByteWriter writer(bytes);
    // Each text keeps its last byte for the terminating NUL the reader forces there.
    const auto put = [&](STextField f, const std::string& text) {
        writer.Text(f.offset, f.width - 1, text);
        writer.U8(f.offset + f.width - 1, 0);
    };
    put(kIdentification, info.identification);
    put(kHidden, info.hiddenText);
    writer.I32(kDateOffset, info.dateTime);
    put(kEvent, info.event);
    put(kTrack, info.trackName);
    put(kVehicle, info.vehicle);
    put(kDriver, info.driver);
    put(kPlace, info.place);
    put(kNotes, info.notes);
    FileHeaderBytes out{};
    std::copy(bytes.begin(), bytes.begin() + kFileHeaderSize, out.begin());
    return out;
}

// Returns a message for the first editable text, in the order listed, that is longer than width -
// 1, or an empty string when all fit. For example, Vehicle has width 5, so it allows 4 characters
// and "K0123" is refused. Identification, hidden text and track are not checked.
std::string EditableFieldTooLong(const SHeaderInfo& info) {
    const std::pair<const char*, std::pair<STextField, const std::string*>> fields[] = {
        {"Event", {kEvent, &info.event}},       {"Place", {kPlace, &info.place}},
        {"Vehicle", {kVehicle, &info.vehicle}}, {"Driver", {kDriver, &info.driver}},
        {"Notes", {kNotes, &info.notes}},
    };
    for (const auto& [name, field] : fields) {
        const std::size_t room = field.first.width - 1;
        if (field.second->size() > room)
            return std::string(name) + " holds at most " + std::to_string(room) + " characters";
    }
    return {};
}

// Rewrites the date and the editable texts of an existing header. Identification, hidden text,
// track and every byte not written here stay as the file has them; the work is done on a copy and
// lands in the span in one final copy.
void UpdateEditableFields(const SHeaderInfo& info, std::span<std::uint8_t, kFileHeaderSize> header) {
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    CByteWriter writer(bytes);
    // A field that reads as the new text keeps the file's own bytes (its padding, whatever follows its end).
    const auto put = [&](STextField f, const std::string& text) {
        // Compares only the first width - 1 bytes, trimmed by FieldText. A file holding "Test Day"
        // followed by padding spaces therefore reads as "Test Day" and is left untouched.
        if (FieldText(std::span<const std::uint8_t>(bytes).subspan(f.offset, f.width - 1)) == text) return;
        writer.Text(f.offset, f.width - 1, text);
        writer.U8(f.offset + f.width - 1, 0);
    };
    writer.I32(kDateOffset, info.dateTime);
    put(kEvent, info.event);
    put(kVehicle, info.vehicle);
    put(kDriver, info.driver);
    put(kPlace, info.place);
    put(kNotes, info.notes);
    std::copy(bytes.begin(), bytes.begin() + kFileHeaderSize, header.begin());
}

// Reads the last four characters of the identification as d.dd; for example, "... 1.07" gives 107.
// An identification shorter than four characters counts as code 0, while a longer one that breaks
// the pattern gives nullopt.
std::optional<int> VersionCodeOf(const FileHeaderBytes& header) {
    const std::string id = FieldText(header, kIdentification);
    if (id.size() < 4) return 0;
    const std::string_view v = std::string_view(id).substr(id.size() - 4);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(v[0]) || v[1] != '.' || !digit(v[2]) || !digit(v[3])) return std::nullopt;
    return 100 * (v[0] - '0') + 10 * (v[2] - '0') + (v[3] - '0');
}

bool SChannelDescriptor::IsGpsPosition() const {
    // Asked for every channel of every recording opened: the length rules out nearly all of them at once.
    const auto position = [](const std::string& s) {
        return s.size() == 6 && (s == "gpslat" || s == "gpslon");
    };
    // Either the descriptor's own id or its table id may match. The match is exact, so "GPSLAT" in
    // capitals is not a position channel.
    return position(id) || position(tableId);
}

// DecodeDescriptor calls this after reading, so these values replace whatever the file held for a
// position channel.
void SChannelDescriptor::ApplyGpsForcedValues() {
    decimals = 7;
    signedByte = 1;
    attribute172 = 7;
}

// The length runs to the first NUL or to the span's end, then trailing spaces are dropped. For
// example, "Rpm.  " then NUL gives "Rpm."; leading spaces are kept.
std::string FieldText(std::span<const std::uint8_t> field) {
    std::size_t n = 0;
    while (n < field.size() && field[n] != 0) ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(field.data()), n);
}

// The span may be shorter than kDescriptorSize; any text that would run past its end comes back
// empty.
void DecodeDescriptor(std::span<const std::uint8_t> bytes, SChannelDescriptor& d) {
    CByteReader r(bytes);
    // Each text is built once at its trimmed length: a recording's header holds hundreds of them.
    const auto text = [&bytes](std::size_t offset, std::size_t width) {
        return offset + width <= bytes.size() ? FieldText(bytes.subspan(offset, width)) : std::string();
    };
    d.id = text(0, 8);
    d.signedByte = r.U8(20);
    d.longName = text(21, 28);
    d.attribute50 = r.I32(50);
    d.rate = r.I16(57);
    // A stored value such as 12 reads as 7.
    d.decimals = std::min<int>(r.U8(59), 7);
    d.upper = r.F32(60);
    d.lower = r.F32(64);
    d.attribute68 = r.F32(68);
    d.attribute172 = r.U8(172);
    d.offset = r.F32(174);
    d.gain = r.F32(178);
    d.off2 = r.F32(182);
    d.gain2 = r.F32(186);
    d.max = r.F32(190);
    d.min = r.F32(194);
    d.attribute198 = r.I16(198);
    d.unit = text(200, 10);
    if (d.IsGpsPosition()) d.ApplyGpsForcedValues();
}

// Writes the editable values into existing bytes. Offsets not written here, such as the rate at 57
// and the attributes at 68 and 172, keep the file's values.
void UpdateDescriptorBytes(const SChannelDescriptor& d, std::span<std::uint8_t, kDescriptorSize> bytes) {
    std::vector<std::uint8_t> buf(bytes.begin(), bytes.end());
    CByteWriter w(buf);
    // A text that reads as it stands keeps the file's own bytes (its padding, whatever follows its end).
    const auto text = [&](std::size_t offset, std::size_t width, const std::string& value, char pad) {
        if (FieldText(std::span<const std::uint8_t>(buf).subspan(offset, width)) != value)
            w.Text(offset, width, value, pad);
    };
    // The id and long name are padded with NUL, and the unit at 200 with spaces.
    text(0, 8, d.id, '\0');
    // Keep the file's own non-zero marker when the channel stays signed.
    if (!(d.IsSigned() && buf[20] != 0)) w.U8(20, d.IsSigned() ? 1 : 0);
    text(21, 28, d.longName, '\0');
    w.I32(50, d.attribute50);
    // Clamped into 0..7 so that any value fits the byte.
    w.U8(59, static_cast<std::uint8_t>(std::clamp(d.decimals, 0, 7)));
    w.F32(60, d.upper);
    w.F32(64, d.lower);
    w.F32(174, d.offset);
    w.F32(178, d.gain);
    w.F32(182, d.off2);
    w.F32(186, d.gain2);
    w.F32(190, d.max);
    w.F32(194, d.min);
    w.I16(198, d.attribute198);
    text(200, 10, d.unit, ' ');
    std::copy(buf.begin(), buf.begin() + kDescriptorSize, bytes.begin());
}

// Builds a new descriptor. The fields the update pass never writes (rate, attributes at 68 and
// 172) and the unit padding go into zeros first, then UpdateDescriptorBytes fills the rest.
std::array<std::uint8_t, kDescriptorSize> EncodeDescriptor(const SChannelDescriptor& d) {
    std::array<std::uint8_t, kDescriptorSize> out{};
    std::vector<std::uint8_t> buf(kDescriptorSize, 0);
    CByteWriter w(buf);
    w.I16(57, static_cast<std::int16_t>(d.rate));
    w.F32(68, d.attribute68);
    w.U8(172, d.attribute172);
    w.Text(200, 10, "", ' ');  // the unit is space-padded, even when empty
    std::copy(buf.begin(), buf.end(), out.begin());
    // With zeros in place, an empty id or long name matches and is skipped, so it stays zero; an
    // empty unit stays spaces. The signed marker becomes exactly 1 or 0.
    UpdateDescriptorBytes(d, out);
    // A new recording keeps the decimal places as its source gives them; readers show at most 7.
    out[59] = static_cast<std::uint8_t>(std::clamp(d.decimals, 0, 255));
    return out;
}

// Keeps up to kLapRecordSize bytes in raw, so EncodeLapRecord can write back the bytes it does not
// decode. With a shorter input, the rest of raw is left untouched.
SLapRecord DecodeLapRecord(std::span<const std::uint8_t> bytes) {
    SLapRecord lap;
    std::copy_n(bytes.begin(), std::min(bytes.size(), kLapRecordSize), lap.raw.begin());
    CByteReader r(lap.raw);
    lap.blocks = r.I32(0);
    lap.lapNumber = r.I16(6);
    lap.lapNumberCopy = r.I16(8);
    lap.ticks = r.I32(14);
    lap.startWords = r.I32(115);
    return lap;
}

// Starts from raw and overwrites only the decoded fields. Offset 10 is not decoded, but it is
// always written with lapNumber, the same value as offset 6.
std::array<std::uint8_t, kLapRecordSize> EncodeLapRecord(const SLapRecord& lap) {
    std::vector<std::uint8_t> buf(lap.raw.begin(), lap.raw.end());
    CByteWriter w(buf);
    w.I32(0, lap.blocks);
    w.I16(6, lap.lapNumber);
    w.I16(8, lap.lapNumberCopy);
    w.I16(10, lap.lapNumber);
    w.I32(14, lap.ticks);
    w.I32(115, lap.startWords);
    std::array<std::uint8_t, kLapRecordSize> out{};
    std::copy(buf.begin(), buf.begin() + kLapRecordSize, out.begin());
    return out;
}

// Folds ASCII A–Z and the Latin-1 capitals 0xC0–0xDE except 0xD7 by adding 0x20. For example, 0xC9
// matches 0xE9. Strings of different byte length never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The letters of Latin-1, folded by hand: the result must not depend on the process locale.
    const auto lower = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        return upper ? static_cast<unsigned char>(c + 0x20) : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Only ASCII spaces are removed; tabs and NULs stay.
std::string TrimTrailingSpaces(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A rate is valid when it divides kTicksPerSecond evenly, so every sample falls on a whole tick.
// Zero and negative rates are refused before the modulo is taken.
bool IsValidRate(int rate) { return rate > 0 && rate <= kTicksPerSecond && kTicksPerSecond % rate == 0; }

}  // namespace recording
