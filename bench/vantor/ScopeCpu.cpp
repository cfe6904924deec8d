// CPU of a scope page with 32 channels ticking every 10 ms against the simulator, through the real
// link library on a pseudo-terminal: the page's Periodic reads the live values with ReceiveData and
// the page draws as the program does (offscreen). Prints the process's CPU time over the wall time
// (the limit is 10 % of one core) and the ticks it managed.
//   vantor_scope_cpu ECUSIM LIBECUTALK EXAMPLES_DIR [SECONDS]
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "EcusimProcess.h"
#include "common/NumericLocale.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/scope/ScopePageWindow.h"
#include "vantor/session/CliConnect.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionHostWindow.h"
#include "vantor/session/SessionView.h"

namespace {

// Four live values read per tick (with the battery check of generated pages), spread over 32
// channels so that every channel gets a sample each tick.
const char* const kScript = R"(
function setup()
    for c = 0, 31 do
        scope.SetName(c, "ch" .. c)
        scope.SetRange(0, 10000, 0, c)
    end
end
function Periodic()
    valBatt = ReceiveData(64, 2)
    if valBatt > 284 then
        local v = { ReceiveData(0, 2), ReceiveData(2, 2), ReceiveData(4, 2), ReceiveData(14, 2) }
        for c = 0, 31 do scope.Append(v[c % 4 + 1] + c, c) end
    end
end
)";

// User plus system time of the whole process, in seconds, with the two microsecond fields added
// before dividing. For example, 1 s 500000 µs user plus 0 s 250000 µs system gives 1.75.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vantor_scope_cpu ECUSIM LIBECUTALK EXAMPLES_DIR [SECONDS]\n");
        return 2;
    }
    const std::string ecusim = argv[1], ecutalk = argv[2];
    const std::filesystem::path examples = argv[3];
    // Defaults to 10 seconds. A value given is at least 1, so a non-number, which atoi turns into
    // 0, runs 1 second.
    const int seconds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
    QTemporaryDir temp;
    // Config and runtime paths point into the temporary folder, so this run's settings stay there.
    // The runtime folder is created with owner-only permissions before the application starts.
    qputenv("XDG_CONFIG_HOME", (temp.path() + "/config").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (temp.path() + "/run").toUtf8());
    std::filesystem::create_directories(temp.path().toStdString() + "/run");
    std::filesystem::permissions(temp.path().toStdString() + "/run", std::filesystem::perms::owner_all);
    // Set before QApplication is constructed, so the page draws without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    // The simulator is started on this pseudo-terminal path. A non-empty string returned by Start
    // is the error that is printed.
    const std::string port = temp.path().toStdString() + "/ecu.pty";
    testsupport::CEcusimProcess simulator;
    const std::string started =
        simulator.Start(ecusim, port, {"--cal", (examples / "calibrations" / "example.cal").string()});
    if (!started.empty()) {
        std::fprintf(stderr, "vantor_scope_cpu: %s\n", started.c_str());
        return 1;
    }

    QApplication app(argc, argv);
    common::UseCNumericLocale();
    common::CQtSettingsStore settings;
    common::CConsoleInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::session::CSessionHostWindow sessionHost(host);
    vantor::ecu::CInterface iface(settings, ui, sessionHost);
    const std::string scripts = (examples / "scripts").string();
    iface.SetScriptFolder(scripts);
    vantor::session::CRecordingSessionView view;
    vantor::session::CEcuSession session(iface, view);
    sessionHost.AttachSession(&session);
    {
        // The port override lives for the whole block, through connecting and the timed run, and
        // ends after the session is closed.
        const vantor::session::CComPortOverride override(settings, port);
        if (vantor::session::ConnectForCli(session, {ecutalk, std::nullopt, false, port}) !=
            vantor::session::kCliConnected) {
            std::fprintf(stderr, "vantor_scope_cpu: cannot connect to the simulator\n");
            return 1;
        }

        const std::string script = temp.path().toStdString() + "/scope_cpu.lua";
        std::ofstream(script) << kScript;
        vantor::ecu::SScriptContext context{&iface, &settings, &ui, &sessionHost, scripts};
        vantor::live::CScopePageWindow page(context, nullptr);
        page.SetPageTitle("CPU");
        page.SetScriptPath(script);
        page.resize(1200, 800);
        page.show();
        page.LoadScript();
        // The page timer is set to 10 ms before it is started.
        page.SetTimerPeriod(10);
        page.StartPageTimer(0);

        // Measurement starts after connecting and loading, so that setup is not counted.
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        // The event loop runs the page's ticks and drawing until this single shot quits it after
        // the given number of seconds.
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        app.exec();
        const double cpu = CpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        // Read before the timer is stopped. At 10 ms, a run that keeps up records about 100 frames
        // per second.
        const int frames = page.Scope().Recorder().Position();
        page.StopPageTimer();
        std::printf(
            "scope page, 32 channels, 10 ms timer, %d s against ecusim: CPU %.1f %% of one core "
            "(limit 10 %%), %d frames recorded (%.0f per second), online at the end: %s\n",
            seconds, 100.0 * cpu / wall, frames, frames / wall, session.IsOnline() ? "yes" : "no");
        // The session is closed while the page and the port override are still alive.
        session.Close();
    }
    return 0;
}
