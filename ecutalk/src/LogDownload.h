#pragma once
// Copying the log files the box keeps on its own storage into the log analysis program's data
// folder, byte for byte, and deleting them from the box once every one has arrived whole.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EcuProtocol.h"
#include "IClock.h"
#include "LogDownloadFiles.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace ecutalk {

class CLogDownload {
  public:
    static constexpr std::size_t kChunkBytes = 4096;
    static constexpr std::size_t kMaxListLines = 500;
    static constexpr int kListWaitMs = 5000;
    static constexpr int kOpenWaitMs = 2000;
    static constexpr int kChunkWaitMs = 3000;
    static constexpr int kFinishWaitMs = 1000;
    static constexpr const char* kEndOfList = "END_OF_FILES";
    static constexpr const char* kTitle = "Downloading log files...";

    // defaultFolder: the data folder when the Data setting is not set.
    CLogDownload(CEcuProtocol& protocol, CSerialLink& link, IClock& clock, common::ISettingsStore& settings,
                 common::IUserInteraction& ui, std::string defaultFolder);

    bool DownloadAll();
    // One listed file into folder. showProgress: the download's progress window is open and
    // follows the session's bytes (total, done before this file, since start).
    bool DownloadFile(const std::string& name, std::uint64_t size, const std::filesystem::path& folder,
                      bool showProgress, std::uint64_t total, std::uint64_t done, IClock::TimePoint start);
    bool DeleteAll();

    // "Downloading log files.. P%, Time remaining: S seconds" (no remaining time at 0 %).
    static std::string ProgressText(std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs,
                                    int* percent = nullptr);

  private:
    void ShowProgress(std::uint64_t done, std::uint64_t total, IClock::TimePoint start);
    // Gives up the file on the box: "c" then "f", and whatever answers them.
    void CancelOnBox();
    bool NoAnswer(const char* text);
    bool Fail(const std::string& text, const std::string& caption);
    bool PrepareFolder(std::filesystem::path& folder);
    bool MoveAside(const std::filesystem::path& path, std::uint64_t size);

    CEcuProtocol& protocol_;
    CSerialLink& link_;
    IClock& clock_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    std::string defaultFolder_;
    std::vector<char> chunk_;
};

}  // namespace ecutalk
