/*
 * Connects the frame's check-for-updates commands to the update check and holds on to an installer
 * the check returns. A check from the menu reports its result in a message box, while a silent
 * check is skipped when no update URL is stored. When a check ends with a ready installer, the
 * installer is kept in pending_ and the end-program callback runs. RunInstallerAfterExit then
 * starts that installer once the program has ended.
 */
#include "vantor/app/UpdateBridge.h"

#include <QAction>
#include <cstdio>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/update/InstallerLauncher.h"
#include "vantor/update/PrivateFolder.h"
#include "vantor/update/QtUpdateView.h"
#include "vantor/update/UpdateCheck.h"
#include "vantor/update/UpdateSettings.h"
#include "vantor/update/VersionText.h"

namespace vantor::app {

CUpdateBridge::CUpdateBridge(CMainFrame& frame, common::ISettingsStore& settings,
                             common::IUserInteraction& ui, std::function<void()> endProgram)
    : frame_(frame),
      settings_(settings),
      ui_(ui),
      endProgram_(std::move(endProgram)),
      ownVersion_(update::BuildVersionText()),
      downloadFolder_(update::DefaultDownloadFolder()) {
    // Both command ids run the same menu check; an id the frame has no action for is skipped.
    for (const int id : {kCmdCheckForUpdates, kCmdCheckForUpdatesAlt}) {
        if (QAction* action = frame_.Action(id)) {
            QObject::connect(action, &QAction::triggered, action, [this] { CheckFromMenu(); });
            action->setEnabled(true);
        }
    }
}

CUpdateBridge::~CUpdateBridge() = default;

void CUpdateBridge::CheckSilently() { Check(true); }

void CUpdateBridge::CheckFromMenu() {
    const auto outcome = Check(false);
    // A skipped check shows nothing. Otherwise a message appears only if ResultMessage supplies
    // one for the outcome.
    if (!outcome) return;
    if (const auto message = update::ResultMessage(*outcome))
        ui_.Message(message->text, update::kResultCaption, common::EButtons::Ok, message->icon);
}

std::optional<update::SUpdateOutcome> CUpdateBridge::Check(bool silent) {
    // The check pumps window events while it downloads; a second check must not start meanwhile,
    // nor one after the user took an update and the program is ending.
    if (running_ || pending_) return std::nullopt;
    const update::SUpdateSettings stored = update::ReadUpdateSettings(settings_);
    // A silent check with no stored URL does nothing, whereas a menu check still runs with the
    // empty base URL.
    if (silent && stored.url.empty()) return std::nullopt;
    running_ = true;

    update::SUpdateOptions options;
    options.baseUrl = stored.url;
    options.publisherKey = stored.publisherKey;
    options.ownVersion = ownVersion_;
    options.downloadFolder = downloadFolder_;
    // The view's callback resets the frame's progress bar to a range of 0 to 20, at 0.
    update::CQtUpdateView view(&frame_, [this] {
        frame_.SetProgressRange(0, 20);
        frame_.SetProgressValue(0);
    });
    update::CUpdateCheck check(ui_, view);
    update::SUpdateOutcome outcome = check.Run(options);
    running_ = false;
    last_ = outcome;

    // Only a ready result that carries an installer command ends the program, and the pending_ it
    // sets blocks any later check.
    if (outcome.result == update::EUpdateResult::InstallerReady && outcome.installer) {
        pending_ = outcome.installer;
        if (endProgram_) endProgram_();
    }
    return outcome;
}

// Returns kInstallerExitCode when the installer starts; otherwise it prints the reason to stderr
// and returns 0.
int RunInstallerAfterExit(const update::SInstallerCommand& installer) {
    std::string error;
    if (update::StartInstaller(installer, &error)) return kInstallerExitCode;
    // The program has already ended as on exit; all that is left is to say why nothing follows.
    std::fprintf(stderr, "vantor: the update could not be started: %s\n", error.c_str());
    return 0;
}

}  // namespace vantor::app
