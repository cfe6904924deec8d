/*
 * Saves and loads the bytes of a map page's memory range as a .map file. Range takes the span from
 * the breakpoint list's address to the end of the table. Save reads that span from the interface
 * byte by byte and writes it after a header of one version byte and four little-endian length
 * bytes. Load checks the header against the present range before queueing the bytes for writing
 * and reloading the table. The command methods only choose a path and hand over to Save or Load.
 */
#include "vantor/pages/map/MapFile.h"

#include <cmath>
#include <filesystem>

#include "common/FileNames.h"
#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::pages {

// Appends .map unless the title contains .map anywhere, not only at its end.
std::string CMapFile::ProposedFileName(const std::string& title) {
    std::string name = common::FileNameFromTitle(title);
    if (title.find(".map") == std::string::npos) name += ".map";
    return name;
}

std::string CMapFile::WithExtension(const std::string& path) {
    return path.find(".map") == std::string::npos ? path + ".map" : path;
}

// Example: breakpoint offset 0x1000, MapPtr 0x1040 and 64 cells of 2 bytes give address 0x1000 and
// length 128 + 0x40 = 192. The range is rejected when there are no cells or no script state, or
// when the end would pass 4 GiB or kMaxLength.
std::optional<SMapFileRange> CMapFile::Range(CMapPageModel& page) {
    const CMapTable& table = page.Table();
    const auto cells = static_cast<std::uint64_t>(table.CellCount());
    const auto element = static_cast<std::uint64_t>(table.ElementSize());
    if (cells * element == 0 || !page.HasState()) return std::nullopt;
    const auto offset = page.BreakpointOffset();
    // The script's number is outside input: it must name a 32-bit address that is not 0.
    if (!offset || !(*offset >= 1.0) || *offset > 4294967295.0) return std::nullopt;
    const auto address = static_cast<std::uint64_t>(std::trunc(*offset));
    const std::uint64_t mapPtr = table.MapPtr();
    // A breakpoint list behind the table's start would make L wrap around.
    if (address > mapPtr) return std::nullopt;
    const std::uint64_t length = cells * element + (mapPtr - address);
    if (length > kMaxLength || address + length > 0x100000000ull) return std::nullopt;
    return SMapFileRange{static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(length)};
}

std::vector<std::uint8_t> CMapFile::Encode(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kHeaderSize + data.size());
    bytes.push_back(kVersion);
    const auto length = static_cast<std::uint32_t>(data.size());
    // The length goes out least significant byte first: 300 bytes give 0x2C, 0x01, 0x00, 0x00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::optional<std::vector<std::uint8_t>> CMapFile::ReadRange(CMapPageModel& page,
                                                             const SMapFileRange& range) {
    if (page.Context().iface == nullptr) return std::nullopt;
    ecu::CInterface& iface = page.Interface();
    std::vector<std::uint8_t> data(range.length);
    for (std::uint32_t i = 0; i < range.length; ++i) {
        // The error is cleared before each byte, so only this read's failure is seen.
        iface.SetError(ecu::DEVUZUD_NO_ERROR);
        data[i] = iface.GetByte(range.address + i);
        // A read that fails part-way (the link lost, a refused range) must not give a file of
        // zeros in its place.
        if (iface.GetError() != ecu::DEVUZUD_NO_ERROR) return std::nullopt;
    }
    return data;
}

EMapFileResult CMapFile::Save(CMapPageModel& page, const std::string& path, std::string* error) {
    const auto range = Range(page);
    if (!range) return EMapFileResult::Unavailable;
    const auto data = ReadRange(page, *range);
    if (!data) return EMapFileResult::ReadFailed;
    const auto bytes = Encode(*data);
    if (!common::WriteFileAtomically(path, std::span<const std::uint8_t>(bytes), error))
        return EMapFileResult::FileError;
    return EMapFileResult::Done;
}

// Reads at most the header plus the range's length and accepts the file only if its version byte
// and stored length match the present range. A version or size mismatch is shown to the user;
// other failures return FileError quietly.
EMapFileResult CMapFile::Load(CMapPageModel& page, const std::string& path, common::IUserInteraction& ui) {
    const auto range = Range(page);
    if (!range) return EMapFileResult::Unavailable;
    // Only what a valid file can hold is read: a longer file is wrong in size anyway.
    std::vector<std::uint8_t> bytes;
    if (!common::ReadFilePrefix(path, bytes, kHeaderSize + static_cast<std::uintmax_t>(range->length)))
        return EMapFileResult::FileError;
    if (bytes.size() < kHeaderSize) return EMapFileResult::FileError;
    if (bytes[0] != kVersion) {
        ui.Message(kWrongVersionText, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return EMapFileResult::WrongVersion;
    }
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(bytes[1 + i]) << (8 * i);
    if (stored != range->length) {
        ui.Message(kWrongSizeText, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return EMapFileResult::WrongSize;
    }
    if (bytes.size() < kHeaderSize + range->length) return EMapFileResult::FileError;
    page.StopTimer();
    page.QueueBlock(range->address, std::vector<std::uint8_t>(bytes.begin() + kHeaderSize, bytes.end()));
    // The timer is stopped while the block is queued and the table read again, and it is restarted
    // at the end.
    page.RequestReloadAfterFlush();
    if (page.Context().host != nullptr) page.Context().host->SetStatusText(kLoadedText);
    page.ReadTable();
    page.NotifyTableChanged();
    page.StartTimer();
    return EMapFileResult::Done;
}

// A cancelled dialog gives FileError, the same result as a write failure.
EMapFileResult CMapFile::SaveCommand(CMapPageModel& page, common::IUserInteraction& ui) {
    const std::string path = ui.SaveFile(kSaveTitle, ProposedFileName(page.Title()), kFilter);
    if (path.empty()) return EMapFileResult::FileError;
    return Save(page, WithExtension(path));
}

EMapFileResult CMapFile::LoadCommand(CMapPageModel& page, common::IUserInteraction& ui) {
    const std::string path = ui.OpenFile(kLoadTitle, ProposedFileName(page.Title()), kFilter);
    if (path.empty()) return EMapFileResult::FileError;
    return Load(page, WithExtension(path), ui);
}

EMapFileResult CMapFile::GroupSaveCommand(CMapPageModel& page, common::IUserInteraction& ui) {
    const std::string folder = ui.ChooseFolder(kGroupSaveTitle, {});
    if (folder.empty()) return EMapFileResult::FileError;
    // The name comes from the page title: it must stay inside the chosen folder.
    const auto path = common::SafeJoin(folder, ProposedFileName(page.Title()));
    if (path.empty()) return EMapFileResult::FileError;
    return Save(page, path.string());
}

EMapFileResult CMapFile::GroupLoadCommand(CMapPageModel& page, common::IUserInteraction& ui) {
    const std::string folder = ui.ChooseFolder(kGroupLoadTitle, {});
    if (folder.empty()) return EMapFileResult::FileError;
    const auto path = common::SafeJoin(folder, ProposedFileName(page.Title()));
    if (path.empty()) return EMapFileResult::FileError;
    return Load(page, path.string(), ui);
}

}  // namespace vantor::pages
