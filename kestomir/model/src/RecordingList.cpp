#include "kestomir/model/RecordingList.h"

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
    // A folder that is missing or not a folder fails the iterator's opening; no separate check is needed.
    std::error_code ec;
    const bool all = filter.empty() || filter == "*";
    const QRegularExpression pattern(
        all ? QString() : QRegularExpression::wildcardToRegularExpression(QString::fromStdString(filter)),
        QRegularExpression::CaseInsensitiveOption);
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path path = it->path();
        if (!HasExtension(path, ".dtt") || !it->is_regular_file(ec)) continue;
        if (!all && !pattern.match(QString::fromStdString(path.stem().string())).hasMatch()) continue;
        std::filesystem::path base = path;
        base.replace_extension();
        auto owned = std::make_unique<recording::CDataFile>(nullptr);
        recording::CDataFile& file = *owned;
        if (!file.Open(base, true) || !file.LoadLapTable()) continue;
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
        row.fileName = path.filename().string();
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
