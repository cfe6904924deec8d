// The log analysis program: one copy per session (a second start hands its file to the first), the settings
// and colour maps read at start, the main window, and everything written back at the end, whether the user
// chose Exit or the session sent SIGTERM.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "common/NumericLocale.h"
#include "common/QtUserInteraction.h"
#include "common/SettingsStore.h"
#include "common/TerminationSignal.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/app/SingleInstance.h"
#include "kestomir/model/ApplicationState.h"

int main(int argc, char** argv) {
    using namespace kestomir;
    QApplication application(argc, argv);
    // Made absolute so that a copy which hands its file to another copy still names the same file
    // from that copy's working folder.
    common::UseCNumericLocale();
    QApplication::setApplicationName("Kestomir");
    QApplication::setApplicationVersion("2.7.0");

    const QStringList args = QCoreApplication::arguments();
    // More than one argument is a usage error and exits with 2. A single -h or --help prints the
    // same usage line and exits with 0.
    if (args.size() > 2 || (args.size() == 2 && (args[1] == "--help" || args[1] == "-h"))) {
        std::fprintf(stderr, "usage: kestomir [RECORDING.dtt | DATA-FOLDER]\n");
        return args.size() > 2 ? 2 : 0;
    }
    const QString path = args.size() == 2 ? QFileInfo(args[1]).absoluteFilePath() : QString();

    app::CSingleInstance single(app::CSingleInstance::ServerNameForUser());
    // HandedOver means another copy of this session took the path, so this copy ends at once.
    // Failed still runs a full window, but this copy receives no hand-overs.
    switch (single.Start(path)) {
        case app::CSingleInstance::ERole::HandedOver:
            return 0;
        case app::CSingleInstance::ERole::Failed:
            std::fprintf(stderr, "kestomir: cannot listen for a second copy; going on alone\n");
            break;
        case app::CSingleInstance::ERole::Primary:
            break;
    }

    common::CQtSettingsStore store;
    common::CQtUserInteraction ui;
    model::CApplicationState state(store, model::SDefaultFolders::FromEnvironment());
    // Start reports problems as texts instead of failing; each one is printed and the program goes
    // on with what it could read.
    for (const std::string& problem : state.Start()) std::fprintf(stderr, "kestomir: %s\n", problem.c_str());

    int status = 0;
    {
        // The frame lives only in this block, so it is destroyed before Shutdown runs. The
        // hand-over callback and the termination handler both hold it by reference.
        app::CMainFrame frame(state, ui);
        ui.SetParentWindow(&frame);
        single.onHandOver = [&frame](const QString& file) { frame.HandOver(file); };
        common::CTerminationSignal terminate([&frame] { frame.EndSession(); });
        frame.show();
        // A path given on the command line takes precedence over the autoOpenFileManager setting.
        if (!path.isEmpty())
            frame.OpenFileManager(path.toStdString());
        else if (state.Settings().autoOpenFileManager)
            frame.OpenFileManager();
        status = QApplication::exec();
        // Cleared before the frame is destroyed, so a hand-over arriving late cannot reach a
        // window that is gone. The termination handler is destroyed before the frame for the same
        // reason.
        single.onHandOver = nullptr;
        ui.SetParentWindow(nullptr);
    }
    std::vector<std::string> problems;
    // Reached after Exit and after SIGTERM alike. Shutdown problems only go to stderr and never
    // change the exit status.
    if (!state.Shutdown(&problems))
        for (const std::string& problem : problems) std::fprintf(stderr, "kestomir: %s\n", problem.c_str());
    return status;
}
