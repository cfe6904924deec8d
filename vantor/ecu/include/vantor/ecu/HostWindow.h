#pragma once
// What memory access and scripts need from the main window. The real main window implements
// it; headless tools and tests use CHeadlessHost.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace vantor::ecu {

class IHostWindow {
  public:
    virtual ~IHostWindow() = default;

    // True while a link session is open (the main window's online flag).
    virtual bool IsOnline() const = 0;
    // The fallback to offline: the link library's Stop (when stopLink), then the online flag
    // cleared with everything the main window shows for the offline state.
    virtual void GoOffline(bool stopLink) = 0;

    // The status bar's text pane.
    virtual void SetStatusText(const std::string& text) = 0;
    // The ECU pane of the status bar (e.g. "Online: " and the CAN bit-rate text).
    virtual void SetEcuPaneText(const std::string& text) = 0;
    // The main window's progress bar.
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void SetProgressValue(int value) = 0;
    // Help text of the page that is active in the main window.
    virtual void SetPageHelpText(const std::string& text) = 0;
    // Redraws the save-to-ECU indicator (the ECU-written flag changed or may have).
    virtual void RefreshSaveIndicator() = 0;
    // Lets pending window events run during a long operation.
    virtual void PumpMessages() = 0;

    // Recent-file list of the main window.
    virtual void AddRecentFile(const std::string& path) = 0;
    // The main window is hidden while a file dialog is up and restored afterwards
    // (maximised again if it was).
    virtual void HideForDialog() = 0;
    virtual void RestoreAfterDialog() = 0;

    // The message window of the long operation in progress; each call does nothing when no
    // such window is open.
    virtual void ModalBoxShow(bool show) = 0;
    virtual void ModalBoxTitle(const std::string& title) = 0;
    virtual void ModalBoxText(const std::string& text) = 0;

    // The record flag of the live pages.
    virtual bool IsRecording() const = 0;

    // The logger channel-selection dialog for the page whose script state called it (a window of
    // the program); hosts without windows have none.
    virtual void SelectLoggerChannels(lua_State* caller) { (void)caller; }
};

// For tests and command-line tools: records what was shown; the online flag is settable. A script
// may show texts and progress for as long as its bounds let it run, so the records keep the newest
// kKeptRecords entries at least and never many more.
class CHeadlessHost final : public IHostWindow {
  public:
    static constexpr std::size_t kKeptRecords = 4096;

    bool IsOnline() const override { return online; }
    void GoOffline(bool stopLink) override;
    void SetStatusText(const std::string& text) override { Record(statusTexts, text); }
    void SetEcuPaneText(const std::string& text) override { ecuPaneText = text; }
    void SetProgressRange(int low, int high) override {
        progressLow = low;
        progressHigh = high;
    }
    void SetProgressValue(int value) override {
        progressValue = value;
        Record(progressValues, value);
    }
    void SetPageHelpText(const std::string& text) override { pageHelpText = text; }
    void RefreshSaveIndicator() override { ++saveIndicatorRefreshes; }
    void PumpMessages() override { ++pumpCount; }
    void AddRecentFile(const std::string& path) override { recentFiles.push_back(path); }
    void HideForDialog() override { ++hiddenForDialog; }
    void RestoreAfterDialog() override { ++restoredAfterDialog; }
    void ModalBoxShow(bool show) override;
    void ModalBoxTitle(const std::string& title) override;
    void ModalBoxText(const std::string& text) override;
    bool IsRecording() const override { return recording; }
    void SelectLoggerChannels(lua_State* caller) override {
        ++selectLoggerChannelsCount;
        selectLoggerChannelsCaller = caller;
    }

    // The last status text, or empty.
    std::string LastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    bool online = false;
    bool recording = false;
    // Called by GoOffline(true) before the flag is cleared (e.g. the link library's Stop).
    std::function<void()> onStopLink;
    int goOfflineCount = 0;
    int stopLinkCount = 0;

    std::vector<std::string> statusTexts;
    std::string ecuPaneText;
    int progressLow = 0;
    int progressHigh = 0;
    int progressValue = 0;
    std::vector<int> progressValues;
    std::string pageHelpText;
    int saveIndicatorRefreshes = 0;
    int pumpCount = 0;
    std::vector<std::string> recentFiles;
    int selectLoggerChannelsCount = 0;
    lua_State* selectLoggerChannelsCaller = nullptr;
    int hiddenForDialog = 0;
    int restoredAfterDialog = 0;

    // The long operation's message window; calls while it is closed change nothing.
    bool modalBoxOpen = false;
    bool modalBoxVisible = false;
    std::string modalBoxTitle;
    std::string modalBoxText;

  private:
    // Drops the oldest entries once there are twice as many as kept, so recording stays cheap.
    template <typename T>
    static void Record(std::vector<T>& records, const T& value) {
        records.push_back(value);
        if (records.size() > 2 * kKeptRecords)
            records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kKeptRecords));
    }
};

}  // namespace vantor::ecu
