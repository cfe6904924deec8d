// vantor-cli check-update: the program's update check without windows, for administrators and
// tests. It prints the result code and the installer command it runs (or would run).
#include <cstring>
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/update/InstallerLauncher.h"
#include "vantor/update/PrivateFolder.h"
#include "vantor/update/UpdateCheck.h"
#include "vantor/update/UpdateSettings.h"
#include "vantor/update/VersionText.h"

namespace {

namespace update = vantor::update;

const char* const kUsage =
    "usage: vantor-cli check-update [--url BASE] [--own-version V] [--yes|--no]\n"
    "Runs the program's update check: reads BASE/update.txt (BASE defaults to the UpdateURL\n"
    "setting), compares it with the program's version (or V) and, with --yes, downloads\n"
    "BASE/Vantor_Setup.exe into the private download folder, checks its signature\n"
    "BASE/Vantor_Setup.exe.sig against the UpdatePublisherKey setting and starts it.\n"
    "Without --yes the offer is declined (as with --no) and the command is shown, not run.\n"
    "Prints \"server version: TEXT\", \"own version: TEXT\", \"result: CODE NAME\" and, when an\n"
    "update is offered, \"run: COMMAND\" (started) or \"would run: COMMAND\".\n"
    "Result codes: 0 installer started, 1 no internet connection, 2 request failed, 3 no version\n"
    "data, 4 download failed or not trusted, 5 own version unreadable, 6 no newer version,\n"
    "7 declined. Exit status: 0 for results 0, 6 and 7, 1 for the others, 2 usage error.\n";

// Prints the problem and the usage to standard error and returns the usage status 2, so callers
// can return its value directly.
int Usage(const std::string& problem) {
    std::cerr << "check-update: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

// Starts from the stored update settings and the build's version text, and lets the options
// override them. It runs the check with a console that answers the offer as --yes or --no chose,
// starts a ready installer itself, then maps the outcome to an exit status.
int RunCheckUpdateCommand(int argc, char** argv) {
    if (vantor::cli::AsksForHelp(argc - 1, argv + 1)) {
        std::cout << kUsage;
        return 0;
    }
    // The stored settings are read before parsing, so --url and --own-version replace the stored
    // URL and the build version.
    common::CQtSettingsStore settings;
    const update::SUpdateSettings stored = update::ReadUpdateSettings(settings);
    update::SUpdateOptions options;
    options.baseUrl = stored.url;
    options.publisherKey = stored.publisherKey;
    options.ownVersion = update::BuildVersionText();
    options.downloadFolder = update::DefaultDownloadFolder();
    bool accept = false;
    bool answered = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value option that is the last argument has no value and falls through to the "needs a
        // value" branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--url" && hasValue) {
            options.baseUrl = argv[++i];
        } else if (arg == "--own-version" && hasValue) {
            options.ownVersion = argv[++i];
        } else if (arg == "--yes" || arg == "--no") {
            // Giving both --yes and --no, or either one twice, is a usage error.
            if (answered) return Usage("give one of --yes and --no");
            answered = true;
            accept = arg == "--yes";
        } else if (arg == "--url" || arg == "--own-version") {
            return Usage(arg + " needs a value");
        } else {
            return Usage("unknown argument \"" + arg + "\"");
        }
    }

    common::CConsoleInteraction ui;
    // Without --yes the answer is No, so the offer is declined.
    ui.answer = accept ? common::EAnswer::Yes : common::EAnswer::No;
    update::CSilentUpdateView view;
    update::CUpdateCheck check(ui, view);
    update::SUpdateOutcome outcome = check.Run(options);

    if (!outcome.serverVersion.empty()) std::cout << "server version: " << outcome.serverVersion << "\n";
    std::cout << "own version: " << outcome.ownVersion << "\n";
    // The check only makes the installer ready; starting it here means "run:" is printed only for
    // a start that succeeded.
    if (outcome.result == update::EUpdateResult::InstallerReady && outcome.installer) {
        std::string error;
        if (update::StartInstaller(*outcome.installer, &error)) {
            std::cout << "run: " << update::CommandLineText(*outcome.installer) << "\n";
            std::cout << "result: 0 installer started\n";
            return 0;
        }
        // A failed start is reported as the download-failed result, with the start error kept for
        // the message below.
        outcome.result = update::EUpdateResult::DownloadFailed;
        outcome.detail = update::EUpdateDetail::StartFailed;
        outcome.error = error;
    }
    if (outcome.result == update::EUpdateResult::Declined) {
        // Shows the command a declined offer would run, built from the download folder and the
        // installer file name.
        const auto command =
            update::InstallerCommand(options.downloadFolder.string() + "/" + update::kInstallerFileName);
        std::cout << "would run: " << update::CommandLineText(command) << "\n";
    }
    std::cout << "result: " << static_cast<int>(outcome.result) << " " << update::ResultName(outcome.result)
              << "\n";
    // Only messages whose icon is not Information go to standard error, with the error text in
    // brackets when there is one.
    if (const auto message = update::ResultMessage(outcome);
        message && message->icon != common::EIcon::Information) {
        std::cerr << "check-update: " << message->text;
        if (!outcome.error.empty()) std::cerr << " (" << outcome.error << ")";
        std::cerr << "\n";
    }
    // A ready installer returns 0 only above, after a successful start. Every other result except
    // these two, a failed start included, gives 1.
    const bool fine = outcome.result == update::EUpdateResult::NoNewerVersion ||
                      outcome.result == update::EUpdateResult::Declined;
    return fine ? 0 : 1;
}
