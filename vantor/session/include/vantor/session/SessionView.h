#pragma once
// What the ECU session shows: the main window implements this; tests and the command-line
// tool use CRecordingSessionView.
#include <optional>
#include <string>
#include <vector>

namespace vantor::session {

inline constexpr const char* kConnectCaption = "&Connect to ECU";
inline constexpr const char* kDisconnectCaption = "&Disconnect from ECU";
// Icon resources of the connect button (connected state at 16 and 32 pixels).
inline constexpr int kConnectedIconResource = 187;
inline constexpr int kDisconnectedIconResource = 180;

inline constexpr const char* kTitleNotConnected = "Vantor - Not Connected";
inline constexpr const char* kTitleOffline = "Vantor offline";
inline constexpr const char* kTitleConnectedPrefix = "Vantor - Connected : ";
inline constexpr const char* kTitleFileLoadedPrefix = "Vantor - File Loaded : ";

struct SConnectButtonState {
    bool online = false;  // also the pressed state of the connect command
    std::string caption = kConnectCaption;
    int iconResource = kDisconnectedIconResource;
    bool operator==(const SConnectButtonState&) const = default;
};

struct SSaveIndicatorState {
    bool visible = false;
    bool unsaved = false;  // the ECU's RAM holds writes not yet kept by SaveECU
    bool operator==(const SSaveIndicatorState&) const = default;
};

// Status-bar rectangle of the save-to-ECU indicator (right and bottom exclusive).
struct SIndicatorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const SIndicatorRect&) const = default;
};

// Where the indicator sits in a status bar of the given width; nullopt when the bar is too
// narrow to place it.
std::optional<SIndicatorRect> SaveIndicatorRect(int statusBarWidth);

class ISessionView {
  public:
    virtual ~ISessionView() = default;
    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void ShowConnectState(const SConnectButtonState& state) = 0;
    virtual void ShowSaveIndicator(const SSaveIndicatorState& state) = 0;
    // The save-calibration command becomes available.
    virtual void EnableSaveCalibration() = 0;
    // The main progress bar goes to its end position.
    virtual void SetProgressToEnd() = 0;
    // The open pages read their values again (the session changed or a file was loaded).
    virtual void RefreshPages() = 0;
};

// Keeps the latest state and the history of titles; for tests and the command-line tool.
class CRecordingSessionView final : public ISessionView {
  public:
    void SetWindowTitle(const std::string& title) override { titles.push_back(title); }
    void ShowConnectState(const SConnectButtonState& state) override { connect = state; }
    void ShowSaveIndicator(const SSaveIndicatorState& state) override { indicator = state; }
    void EnableSaveCalibration() override { saveCalibrationEnabled = true; }
    void SetProgressToEnd() override { ++progressToEndCount; }
    void RefreshPages() override { ++refreshCount; }

    std::string Title() const { return titles.empty() ? std::string() : titles.back(); }

    std::vector<std::string> titles;
    SConnectButtonState connect;
    SSaveIndicatorState indicator;
    bool saveCalibrationEnabled = false;
    int progressToEndCount = 0;
    int refreshCount = 0;
};

}  // namespace vantor::session
