// The calibration program: start-up in the order the rest of the program relies on, the main
// window's event loop, then the exit save offer and, after a change of script folder, the restart.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/NumericLocale.h"
#include "common/QtUserInteraction.h"
#include "common/SettingsStore.h"
#include "common/TerminationSignal.h"
#include "vantor/app/CommandLine.h"
#include "vantor/app/FileAssociation.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/NamedLock.h"
#include "vantor/app/Restarter.h"
#include "vantor/app/Splash.h"
#include "vantor/app/StartupController.h"
#include "vantor/app/UpdateBridge.h"
#include "vantor/ecu/Interface.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace {

// Start-up ended because no script folder was chosen.
constexpr int kExitNoScriptFolder = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace vantor::app;
    QApplication app(argc, argv);
    common::UseCNumericLocale();
    QApplication::setApplicationName("Vantor");
    QApplication::setApplicationVersion("2.7.0");
    CMainFrame::ApplyLook(app);

    std::vector<std::string> args;
    const QStringList qargs = QCoreApplication::arguments();
    for (int i = 1; i < qargs.size(); ++i) args.push_back(qargs[i].toStdString());
    const SCommandLine commandLine = ParseCommandLine(args);
    const std::string program = QCoreApplication::applicationFilePath().toStdString();

    // Copies started together run their start-up one after the other (each waits at most a second);
    // a second copy is still allowed to run.
    CNamedLock startupLock(kStartupLockName, CNamedLock::RuntimeFolder());
    startupLock.TryLock(kStartupLockWaitMs);

    const SAssociationResult association =
        CFileAssociation::Write(CFileAssociation::DataHome(), program, true);
    if (!association.ok)
        std::fprintf(stderr, "vantor: file association not written: %s\n", association.error.c_str());

    common::CQtSettingsStore settings;
    common::CQtUserInteraction ui;
    CHostRelay host;
    vantor::ecu::CInterface iface(settings, ui, host);
    const auto link = vantor::session::LoadLinkLibrary(iface);
    if (!link.loaded && !link.error.empty()) std::fprintf(stderr, "vantor: %s\n", link.error.c_str());

    CStartupController startup(settings, ui, iface, host);
    startup.ReadSettings();
    if (!startup.EnsureScriptFolder()) {
        std::fprintf(stderr, "vantor: no script folder was chosen; nothing to do\n");
        return kExitNoScriptFolder;
    }

    ShowSplash();
    auto frame = std::make_unique<CMainFrame>(startup, iface, settings, ui);
    host.Attach(frame.get());
    ui.SetParentWindow(frame.get());
    startup.ReloadLastFile(*frame);
    frame->BuildPages();
    frame->show();
    // A logout or a service manager (SIGTERM) ends the program as closing its window does.
    common::CTerminationSignal terminate([&frame] {
        if (frame) frame->close();
    });
    startup.RunConstantsOnce();
    if (startup.Settings().restoreSession) frame->RestoreSession();
    startup.OpenCommandLineFile(commandLine, *frame);
    startupLock.Unlock();
    if (commandLine.connect) frame->OnConnect();

    // The check after the first page-tree build may already have ended the program for an update.
    int status = frame->Updates()->PendingInstaller() ? 0 : app.exec();
    const bool restart = frame->RestartRequested();
    const auto installer = frame->Updates()->PendingInstaller();

    // The window (and with it the session) goes before the save offer, as at the end of a session.
    ui.SetParentWindow(nullptr);
    host.Detach();
    frame.reset();
    startup.OfferSaveAtExit();
    // An update the user took starts once the program has ended as on exit.
    if (installer) return RunInstallerAfterExit(*installer);

    if (restart) {
        CRestarter restarter(CNamedLock::RuntimeFolder());
        const ERestartResult result = restarter.Restart(program);
        if (result == ERestartResult::StartFailed)
            std::fprintf(stderr, "vantor: could not start a new copy\n");
        return kRestartExitCode;
    }
    return status;
}
