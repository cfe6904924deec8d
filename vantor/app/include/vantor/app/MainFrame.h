#pragma once
// The main window: page windows as tabs in the MDI area, the "ECU" pane with the page tree, the
// file and session commands, and the status bar (text pane, progress bar, "Online" box, connection
// light and the place of the save-to-ECU indicator). It only shows and forwards: start-up, file
// and session logic live in CStartupController and the session.
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/UserInteraction.h"
#include "vantor/app/ShellView.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"

class QAction;
class QApplication;
class QCheckBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QProgressBar;
class QToolButton;
class QTimer;

namespace vantor::app {

class CLiveBridge;
class CLoggerBridge;
class CCompareBridge;
class CPagesBridge;
class CScopeBridge;
class CProgrammingBridge;
class CSessionBridge;
class CPowerBridge;
class CShellCommands;
class CUpdateBridge;

class CMainFrame final : public QMainWindow, public ecu::IHostWindow, public IShellView {
    Q_OBJECT
  public:
    inline static const char* const kEcuPaneTitle = "ECU";
    inline static const char* const kOnlineBoxText = "Online";
    inline static const char* const kOpenCalText = "&Open Cal for Offline Edit";
    inline static const char* const kSaveCalAsText = "Save Cal to File As...";
    inline static const char* const kExitText = "E&xit";
    // The Help menu's entry; there is no system menu to carry the longer "&About Vantor...".
    inline static const char* const kAboutText = "&About";
    // The tool bar of the commands a page kind adds while one of its pages is current.
    inline static const char* const kPageCommandsBarName = "PageCommands";
    // The window cannot be made lower than this.
    static constexpr int kMinimumHeight = 200;
    // A move or resize counts as ended when no other follows within this time.
    static constexpr int kResizeSettleMs = 250;

    CMainFrame(CStartupController& startup, ecu::CInterface& iface, common::ISettingsStore& settings,
               common::IUserInteraction& ui, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The program's look (style, palette); call once after the application object exists.
    static void ApplyLook(QApplication& app);

    // The widget the "ECU" pane shows (the page tree); the frame takes ownership.
    void SetEcuPaneWidget(QWidget* widget);
    QWidget* EcuPaneWidget() const;
    QDockWidget* EcuPane() const { return ecuDock_; }
    QMdiArea* MdiArea() const { return mdi_; }
    // The page machinery (tree, open pages); null only while the window is being destroyed.
    CPagesBridge* Pages() const { return pages_.get(); }
    // Full screen, window list, looks, help and the message window of long operations.
    CShellCommands* Shell() const { return shell_; }
    CPowerBridge* Power() const { return power_; }
    // Connecting and disconnecting without the command's toggle (sleep and wake).
    void Connect();
    void Disconnect();

    // Command table: the action of a command number, and whether it is enabled.
    QAction* AddCommand(int commandId, const QString& text, const QIcon& icon = QIcon());
    QAction* Action(int commandId) const;
    bool IsCommandEnabled(int commandId) const;

    // The single place that changes the online flag and what shows it.
    void SetOnline(bool online);
    void SetRecording(bool recording) { recording_ = recording; }
    QString StatusText() const;
    QCheckBox* OnlineBox() const { return onlineBox_; }
    QToolButton* SaveIndicator() const { return saveIndicator_; }
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
    const std::string& PageHelpText() const { return pageHelpText_; }

    std::uint32_t TimerInterval() const { return startup_.Settings().timerInterval; }
    bool LockTraceCell() const { return lockTraceCell_; }
    // Toggled from the map page's tool bar; written back at once.
    void SetLockTraceCell(bool on);

    // A new script folder (settings page). Picking it from the recent list restarts the program:
    // the window closes and RestartRequested() tells main() to start a fresh copy.
    void ChangeScriptFolder(const std::string& folder, EFolderChoice choice);
    bool RestartRequested() const { return restartRequested_; }

    // The four page operations around script callbacks and long ECU operations.
    void PauseOpenPages();
    void ResumeOpenPages();
    void RefreshActivePage();

    // Builds the page tree and pages controller for the script folder.
    void BuildPages();
    // Reopens the pages of the last session and gives the page tree the focus.
    void RestoreSession();
    // The update check (its commands, the check after the page tree is built, a pending installer).
    CUpdateBridge* Updates() const { return update_.get(); }

    // ecu::IHostWindow
    bool IsOnline() const override;
    void GoOffline(bool stopLink) override;
    void SetStatusText(const std::string& text) override;
    void SetEcuPaneText(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressValue(int value) override;
    void SetPageHelpText(const std::string& text) override;
    void RefreshSaveIndicator() override;
    void PumpMessages() override;
    void AddRecentFile(const std::string& path) override;
    void HideForDialog() override;
    void RestoreAfterDialog() override;
    void ModalBoxShow(bool show) override;
    void ModalBoxTitle(const std::string& title) override;
    void ModalBoxText(const std::string& text) override;
    bool IsRecording() const override { return recording_; }
    void SelectLoggerChannels(lua_State* caller) override;
    CLoggerBridge* Logger() const { return logger_.get(); }

    // IShellView
    void SetWindowTitle(const std::string& title) override;
    void SetCommandEnabled(int commandId, bool enabled) override;
    void ShowNotConnected() override;
    void ReloadOpenPages() override;
    void RebuildPageTree(const std::string& folder) override;

    // What the session shows (used by the session bridge).
    void ShowConnectState(bool online, const std::string& caption);
    void ShowSaveIndicatorState(bool visible, bool unsaved);
    void ProgressToEnd();

    // While busy answers true the window refuses to close (programming must not be cut off).
    void SetCloseGuard(std::function<bool()> busy) { closeGuard_ = std::move(busy); }

  public slots:
    void OnOpenCalibration();
    void OnSaveCalibrationAs();
    void OnConnect();
    void OnAbout();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // A key-down as the main window routes it: keys of the page tree stay with the tree, F2 and F3
    // step through Recent Pages, any other key is offered to the current page first. True when
    // consumed.
    bool RouteKey(int key, Qt::KeyboardModifiers modifiers, QWidget* focus);
    void CreateActions();
    void CreateMenusAndToolBar();
    void CreateStatusBar();
    void CreateEcuPane();
    void ApplyMdiBackground();
    void UpdateConnectionLight();

    CStartupController& startup_;
    ecu::CInterface& iface_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;

    QMdiArea* mdi_ = nullptr;
    QDockWidget* ecuDock_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* ecuPaneText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* onlineBox_ = nullptr;
    QLabel* connectionLight_ = nullptr;
    QToolButton* saveIndicator_ = nullptr;
    QPixmap lightOff_;
    QPixmap lightOn_;

    std::map<int, QAction*> actions_;
    bool online_ = false;
    bool recording_ = false;
    bool lockTraceCell_ = false;
    bool restartRequested_ = false;
    bool wasMaximized_ = false;
    std::vector<std::string> recentFiles_;
    std::string pageHelpText_;

    // The key whose shortcut check asked the pages, and their answer, for its key-down to follow.
    struct SRoutedKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
    };
    std::optional<SRoutedKey> routed_;

    std::unique_ptr<CPagesBridge> pages_;
    std::unique_ptr<CSessionBridge> session_;
    CShellCommands* shell_ = nullptr;
    std::unique_ptr<CLiveBridge> live_;
    std::unique_ptr<CCompareBridge> compare_;
    std::unique_ptr<CUpdateBridge> update_;
    std::unique_ptr<CScopeBridge> scope_;
    CPowerBridge* power_ = nullptr;
    // Restarted by every move and resize of the window; fires once they have ended.
    QTimer* resizeEnded_ = nullptr;
    std::unique_ptr<CProgrammingBridge> programming_;
    std::unique_ptr<CLoggerBridge> logger_;
    std::function<bool()> closeGuard_;
};

}  // namespace vantor::app
