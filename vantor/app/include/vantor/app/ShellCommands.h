#pragma once
// The main window's own commands that are not file or session commands: full screen, the window
// list, the nine looks, "Lock Trace Cell", help, and the shared message window that the ModalBox
// script functions drive during a long operation.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/PowerEvents.h"

class QAction;
class QActionGroup;

class QLabel;

namespace vantor::app {

class CMainFrame;

inline constexpr const char* kFullScreenText = "Full screen";
inline constexpr const char* kWindowsText = "&Windows...";
inline constexpr const char* kLockTraceCellText = "Lock Trace Cell";
inline constexpr const char* kLaunchHelpText = "&Launch Help";

class CShellCommands : public QObject {
    Q_OBJECT
  public:
    CShellCommands(CMainFrame& frame, common::ISettingsStore& settings, common::IUserInteraction& ui);
    ~CShellCommands() override;

    // Opens an address in the desktop's browser; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    void ToggleFullScreen();
    // The look 0..8 for the rest of the run (not stored).
    void SelectLook(int look);
    int Look() const { return look_; }
    void LaunchHelp();
    // The window list; returns when it closes.
    void ShowWindowList();

    // Long operations mark the program busy; the message window lives only while one runs.
    CBusyState& Busy() { return busy_; }
    void MessageWindowShow(bool show);
    void MessageWindowTitle(const std::string& title);
    void MessageWindowText(const std::string& text);
    QDialog* MessageWindow() const { return messageWindow_; }

  private:
    void CreateCommands();
    void EnsureMessageWindow();

    CMainFrame& frame_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    UrlOpener openUrl_;
    QActionGroup* looks_ = nullptr;
    int look_ = 0;
    bool wasMaximized_ = false;
    CBusyState busy_;
    QPointer<QDialog> messageWindow_;
    QLabel* messageText_ = nullptr;
    QString messageTitle_;
    QString messageBody_;
};

}  // namespace vantor::app
