#pragma once
// Map files: the ECU memory behind one map page, from the start of its first breakpoint list
// (GetBkpt1Offset) to the end of its table, as a small binary file (version byte 1, the length as
// four bytes least significant first, the bytes). Saving reads the memory, loading queues it as
// one block write; the group commands save or load one file per step in a chosen folder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace common {
class IUserInteraction;
}

namespace vantor::pages {

class CMapPageModel;

// Where a page's map file lies in memory.
struct SMapFileRange {
    std::uint32_t address = 0;  // A, GetBkpt1Offset
    std::uint32_t length = 0;   // L = E x R x C + M - A
};

enum class EMapFileResult {
    Done,
    Unavailable,  // no table, no state, no GetBkpt1Offset or it gave 0 / a bad address
    ReadFailed,   // a memory read failed: nothing written
    FileError,    // the file could not be written, opened or read whole
    WrongVersion,
    WrongSize,
};

class CMapFile {
  public:
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 5;
    // Longer ranges are refused as other transfers are.
    static constexpr std::uint32_t kMaxLength = 64u * 1024u * 1024u;

    static constexpr const char* kSaveTitle = "Choose map file to save as";
    static constexpr const char* kLoadTitle = "Choose map file to load from";
    static constexpr const char* kFilter = "Supported Files Types(*.map)";
    static constexpr const char* kWrongVersionText = ".MAP file incorrect (wrong version), can't load";
    static constexpr const char* kWrongSizeText = ".MAP file incorrect (map size wrong), can't load";
    static constexpr const char* kCaption = "Vantor";
    static constexpr const char* kLoadedText = "Loaded";
    static constexpr const char* kGroupSaveTitle = "Choose folder to save the map files in";
    static constexpr const char* kGroupLoadTitle = "Choose folder to load the map files from";

    // The page title with the characters a file name cannot hold replaced, ".map" appended unless
    // the title holds it already.
    static std::string ProposedFileName(const std::string& title);
    // ".map" appended when the name lacks it.
    static std::string WithExtension(const std::string& path);

    // The page's range, checked so that no arithmetic wraps: A must not lie past the table's start
    // and L must stay within kMaxLength. Empty when the page cannot have a map file.
    static std::optional<SMapFileRange> Range(CMapPageModel& page);
    // The file's bytes for the memory's bytes.
    static std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& data);

    // Reads the range byte by byte through the memory access; a failing read gives nothing.
    static std::optional<std::vector<std::uint8_t>> ReadRange(CMapPageModel& page,
                                                              const SMapFileRange& range);

    // Saves the page's map file at path (as given). The file is replaced atomically.
    static EMapFileResult Save(CMapPageModel& page, const std::string& path, std::string* error = nullptr);
    // Loads path into the page: version and size checked (with their messages through ui), then the
    // bytes queued as one block write, the page marked for a reload after the flush, "Loaded" in the
    // status text and the table re-read. Memory is untouched on any failure.
    static EMapFileResult Load(CMapPageModel& page, const std::string& path, common::IUserInteraction& ui);

    // Ctrl+S and Ctrl+L: ask for the file (proposed from the title), then save or load.
    static EMapFileResult SaveCommand(CMapPageModel& page, common::IUserInteraction& ui);
    static EMapFileResult LoadCommand(CMapPageModel& page, common::IUserInteraction& ui);
    // Ctrl+Y and Ctrl+T: ask for a folder, then save or load the page's file named by its title.
    static EMapFileResult GroupSaveCommand(CMapPageModel& page, common::IUserInteraction& ui);
    static EMapFileResult GroupLoadCommand(CMapPageModel& page, common::IUserInteraction& ui);
};

}  // namespace vantor::pages
