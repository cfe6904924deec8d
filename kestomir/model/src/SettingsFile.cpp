/*
 * Reads and writes channel and lap colours as one archive. A channel map object holds a count and,
 * per entry, its key, a colour object and the key again; a lap map object follows, with a count
 * and one colour object each. Decode fills fresh containers and hands them over only when the
 * whole archive parsed with nothing left over, so a bad file never leaves half its entries. Load
 * renames an unreadable file with a ".bad" suffix, and Save writes through an atomic replace.
 */
#include "kestomir/model/SettingsFile.h"

#include <system_error>

#include "common/Archive.h"
#include "common/SafeFile.h"

namespace kestomir::model {

namespace {

constexpr std::uint16_t kSchema = 1;
// A colour map is small; anything larger is not one.
constexpr std::uintmax_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxKeyText = 255;
// Fewest bytes one entry can take: a channel entry is a key, a class reference, a colour and a key; a lap
// entry a class reference and a colour.
constexpr std::size_t kMinChannelEntry = 1 + 2 + 4 + 1;
constexpr std::size_t kMinLapEntry = 2 + 4;

}  // namespace

std::vector<std::uint8_t> CSettingsFile::Encode(const CChannelColourMap& channels,
                                                const CLapColourList& laps) {
    common::CArchive out;
    out.WriteObjectStart(&channels, "CChannelColorMap", kSchema);
    out.WriteCount(static_cast<std::uint32_t>(channels.Entries().size()));
    for (const auto& [key, colour] : channels.Entries()) {
        out.WriteString(key);
        out.WriteObjectStart(&colour, "CChannelColorListOb", kSchema);
        out.WriteU32(colour);
        out.WriteString(key);
    }
    out.WriteObjectStart(&laps, "CLapColorMap", kSchema);
    out.WriteCount(static_cast<std::uint32_t>(laps.Colours().size()));
    for (const std::uint32_t& colour : laps.Colours()) {
        out.WriteObjectStart(&colour, "CLapColorListOb", kSchema);
        out.WriteU32(colour);
    }
    return out.Bytes();
}

bool CSettingsFile::Decode(std::span<const std::uint8_t> bytes, CChannelColourMap& channels,
                           CLapColourList& laps, std::string* error) {
    // Cleared first, so on failure the caller gets empty lists rather than what it passed in.
    channels.Clear();
    laps.Clear();
    common::CArchive in(bytes);
    CChannelColourMap readChannels;
    CLapColourList readLaps;
    if (in.ExpectObject("CChannelColorMap", kSchema)) {
        const std::uint32_t n = in.ReadCount(kMinChannelEntry);
        for (std::uint32_t i = 0; i < n && in.Ok(); ++i) {
            const std::string mapKey = in.ReadString(kMaxKeyText);
            if (!in.ExpectObject("CChannelColorListOb", kSchema)) break;
            const std::uint32_t colour = in.ReadU32();
            const std::string key = in.ReadString(kMaxKeyText);
            // Each entry carries its key twice, and a mismatch fails the whole decode. The entry
            // still lands in readChannels, but that map is then discarded.
            if (in.Ok() && key != mapKey)
                in.Fail("The colour entry \"" + key + "\" is filed under \"" + mapKey + "\"");
            // Only the low 24 bits are kept, so 0xFF112233 is stored as 0x112233.
            readChannels.SetColour(mapKey, colour & 0x00FFFFFF);
        }
    }
    if (in.Ok() && in.ExpectObject("CLapColorMap", kSchema)) {
        const std::uint32_t n = in.ReadCount(kMinLapEntry);
        for (std::uint32_t i = 0; i < n && in.Ok(); ++i) {
            if (!in.ExpectObject("CLapColorListOb", kSchema)) break;
            readLaps.Append(in.ReadU32() & 0x00FFFFFF);
        }
    }
    // Trailing bytes fail the decode; for example, 3 extra bytes give "3 bytes follow the lap
    // colours".
    if (in.Ok() && !in.AtEnd()) in.Fail(std::to_string(in.Remaining()) + " bytes follow the lap colours");
    if (!in.Ok()) {
        if (error) *error = in.Error();
        return false;
    }
    channels = std::move(readChannels);
    laps = std::move(readLaps);
    return true;
}

ESettingsLoad CSettingsFile::Load(const std::filesystem::path& path, CChannelColourMap& channels,
                                  CLapColourList& laps, std::string* error) {
    channels.Clear();
    laps.Clear();
    std::error_code ec;
    // A file that does not exist, or whose existence cannot be checked, is Missing, with empty
    // colours and no error text.
    if (!std::filesystem::exists(path, ec)) return ESettingsLoad::Missing;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (common::ReadWholeFile(path, bytes, kMaxFileBytes, &why) && Decode(bytes, channels, laps, &why))
        return ESettingsLoad::Loaded;
    std::filesystem::path aside = path;
    aside += ".bad";
    // The error goes to ec, so a failed move is named in the message instead of throwing.
    std::filesystem::rename(path, aside, ec);
    if (error) {
        *error = path.string() + " cannot be read (" + why + ")";
        *error += ec ? "; it could not be moved aside" : "; it was kept as " + aside.string();
    }
    return ESettingsLoad::Bad;
}

bool CSettingsFile::Save(const std::filesystem::path& path, const CChannelColourMap& channels,
                         const CLapColourList& laps, std::string* error) {
    const std::vector<std::uint8_t> bytes = Encode(channels, laps);
    return common::WriteFileAtomically(path, bytes, error);
}

}  // namespace kestomir::model
