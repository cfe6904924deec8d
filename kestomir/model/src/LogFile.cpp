/*
 * Opens a log in a folder, emptying any earlier one, and writes lines prefixed with local date and
 * time. Each line is flushed at once.
 */
#include "kestomir/model/LogFile.h"

#include <ctime>

namespace kestomir::model {

bool CLogFile::Open(const std::filesystem::path& folder) {
    path_ = folder / kLogFileName;
    out_.open(path_, std::ios::out | std::ios::trunc);
    return out_.is_open();
}

void CLogFile::Write(const std::string& line) {
    // Writes before a successful Open are dropped.
    if (!out_.is_open()) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    out_ << stamp << ' ' << line << '\n';
    out_.flush();
}

}  // namespace kestomir::model
