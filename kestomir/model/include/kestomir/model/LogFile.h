#pragma once
// "Kestomir32.log" in the working folder, written only when the log setting is on: one line per event
// (start, recordings opened and edited, charts opened, end), each with its local time.
#include <filesystem>
#include <fstream>
#include <string>

namespace kestomir::model {

inline constexpr const char* kLogFileName = "Kestomir32.log";

class CLogFile {
  public:
    // Creates (truncates) the file in folder; false when it cannot be written.
    bool Open(const std::filesystem::path& folder);
    bool IsOpen() const { return out_.is_open(); }
    void Write(const std::string& line);
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::ofstream out_;
    std::filesystem::path path_;
};

}  // namespace kestomir::model
