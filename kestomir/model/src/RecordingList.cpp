#include "kestomir/model/RecordingList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <ctime>

#include "common/Latin1.h"
#include "kestomir/model/LapText.h"
#include "recording/DataFile.h"

namespace kestomir::model {

namespace {

bool HasExtension(const std::filesystem::path& p, const char* lower) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == lower;
}

// "NAME.dtt" in any letter case, with a name before the point (".dtt" alone is a hidden file's name).
bool IsHeaderName(std::string_view name) {
    if (name.size() <= 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 't' && (ext[3] | 0x20) == 't';
}

// The names of the regular files (links followed) in folder whose extension is ".dtt" in any letter case,
// sorted. One read of the folder: the entries' types come with the names, and only links and file systems
// that give no type are asked with a stat.
std::vector<std::string> HeaderFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // A folder that is missing or not a folder fails here; no separate check is needed.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!IsHeaderName(name)) continue;
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

const std::vector<std::string>& CRecordingList::Columns() {
    static const std::vector<std::string> columns = {"Date",   "Event", "Place",      "Vehicle",
                                                     "Driver", "Laps",  "Total time", "Filename"};
    return columns;
}

std::string CRecordingList::DateText(std::int32_t seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // Month names in English whatever the locale, as the format's "%b" gives in the C locale.
    std::snprintf(text, sizeof text, "%02d %s %02d %02d:%02d", tm.tm_mday, months[tm.tm_mon % 12],
                  (tm.tm_year + 1900) % 100, tm.tm_hour, tm.tm_min);
    return text;
}

std::vector<SRecordingRow> CRecordingList::Scan(
    const std::filesystem::path& folder, const std::string& filter,
    std::map<std::filesystem::path, std::unique_ptr<recording::CDataFile>>* opened) {
    std::vector<SRecordingRow> rows;
    if (opened != nullptr) opened->clear();
    const bool all = filter.empty() || filter == "*";
    const QRegularExpression pattern(
        all ? QString() : QRegularExpression::wildcardToRegularExpression(QString::fromStdString(filter)),
        QRegularExpression::CaseInsensitiveOption);
    const std::vector<std::string> names = HeaderFilesIn(folder);
    const auto listed = [&names](const std::string& name) {
        return std::binary_search(names.begin(), names.end(), name);
    };
    for (const std::string& name : names) {
        const std::string stem = name.substr(0, name.size() - 4);
        if (!all && !pattern.match(QString::fromStdString(stem)).hasMatch()) continue;
        // The header file the recording library would look for ("NAME.dtt", then "NAME.DTT"), taken from
        // the listing instead of asking the file system again.
        std::string header;
        if (listed(stem + ".dtt"))
            header = stem + ".dtt";
        else if (listed(stem + ".DTT"))
            header = stem + ".DTT";
        else
            continue;
        const std::filesystem::path base = folder / stem;
        auto owned = std::make_unique<recording::CDataFile>(nullptr);
        recording::CDataFile& file = *owned;
        if (!file.OpenHeader(base, folder / header, true) || !file.LoadLapTable()) continue;
        const recording::SHeaderInfo info = file.HeaderInfo();
        SRecordingRow row;
        row.basePath = base;
        row.date = DateText(info.dateTime);
        row.event = common::Latin1ToUtf8(info.event);
        row.place = common::Latin1ToUtf8(info.place);
        row.vehicle = common::Latin1ToUtf8(info.vehicle);
        row.driver = common::Latin1ToUtf8(info.driver);
        row.laps = file.LapCount();
        for (const auto& lap : file.Laps()) row.totalTicks += lap.ticks;
        row.totalTime = TotalTimeText(row.totalTicks);
        row.fileName = name;
        if (opened != nullptr) (*opened)[base] = std::move(owned);
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(),
              [](const SRecordingRow& a, const SRecordingRow& b) { return a.fileName < b.fileName; });
    return rows;
}

std::vector<std::filesystem::path> CRecordingList::FilesOf(const std::filesystem::path& basePath) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    const std::string stem = basePath.filename().string();
    const std::filesystem::path folder = basePath.parent_path().empty() ? "." : basePath.parent_path();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path p = it->path();
        if (p.stem().string() != stem) continue;
        if (HasExtension(p, ".dtt") || HasExtension(p, ".dtd") || HasExtension(p, ".dtl")) out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace kestomir::model
