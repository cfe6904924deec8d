#pragma once
// The recordings of a data folder as the File Manager lists them: every "*.DTT" (any letter case) whose
// base name matches the filter, opened read-only with its lap table. Files that cannot be opened are left
// out. Texts are UTF-8 (the headers hold 8-bit text).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace recording {
class CDataFile;
}

namespace kestomir::model {

struct SRecordingRow {
    std::filesystem::path basePath;  // without extension
    std::string date;                // "%d %b %y %H:%M", local time
    std::string event, place, vehicle, driver;
    int laps = 0;
    std::string totalTime;  // "%d:%d:%d"
    std::string fileName;   // the header file's name
    std::int64_t totalTicks = 0;
};

class CRecordingList {
  public:
    // The column titles, in order.
    static const std::vector<std::string>& Columns();
    // filter: a wildcard for the base name ("*" for all); rows sorted by file name. When opened is given it
    // receives the recordings as they were opened for the list (lap table read), by base path, so that
    // choosing one does not read it again.
    static std::vector<SRecordingRow> Scan(
        const std::filesystem::path& folder, const std::string& filter,
        std::map<std::filesystem::path, std::unique_ptr<recording::CDataFile>>* opened = nullptr);
    // The header file, data file and companion file (".dtl") that exist for a base path, any letter case.
    static std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& basePath);
    // The date column's text for seconds since 1970.
    static std::string DateText(std::int32_t seconds);
};

}  // namespace kestomir::model
