#pragma once
// Connects the main window to the update check: the help command "&Check For Updates" (and the
// command no menu shows that runs the same handler) and the silent check after the page tree is
// built. When the user takes a trusted update, the program ends as on exit and the installer is
// started afterwards (RunInstallerAfterExit).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/update/UpdateTexts.h"

namespace vantor::app {

class CMainFrame;

// The program's exit status after it started the installer.
inline constexpr int kInstallerExitCode = 1;

class CUpdateBridge {
  public:
    // endProgram ends the program as its exit does (the main window closes; the session is saved,
    // the ECU disconnected and the save offer made on the way out).
    CUpdateBridge(CMainFrame& frame, common::ISettingsStore& settings, common::IUserInteraction& ui,
                  std::function<void()> endProgram);
    ~CUpdateBridge();
    CUpdateBridge(const CUpdateBridge&) = delete;
    CUpdateBridge& operator=(const CUpdateBridge&) = delete;

    // After the page tree was built or rebuilt: nothing is said afterwards, and without an update
    // location nothing is checked.
    void CheckSilently();
    // The help command: after the check the user learns its result (a declined update says nothing).
    void CheckFromMenu();

    // The installer to start once the program has ended; set when a trusted update was accepted.
    const std::optional<update::SInstallerCommand>& PendingInstaller() const { return pending_; }
    // The last check's outcome (for tests and diagnostics).
    const std::optional<update::SUpdateOutcome>& LastOutcome() const { return last_; }

    // The program's own version (default: the build's) and the download folder (default: the
    // user's cache folder); tests set their own.
    void SetOwnVersion(std::string version) { ownVersion_ = std::move(version); }
    void SetDownloadFolder(std::filesystem::path folder) { downloadFolder_ = std::move(folder); }

  private:
    std::optional<update::SUpdateOutcome> Check(bool silent);

    CMainFrame& frame_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    std::function<void()> endProgram_;
    std::string ownVersion_;
    std::filesystem::path downloadFolder_;
    std::optional<update::SInstallerCommand> pending_;
    std::optional<update::SUpdateOutcome> last_;
    bool running_ = false;
};

// Starts the installer after the program has ended; returns the program's exit status:
// kInstallerExitCode when it started, 0 (a plain exit) with a line on standard error when not.
int RunInstallerAfterExit(const update::SInstallerCommand& installer);

}  // namespace vantor::app
