// ecusim: the interface box and example ECU on a pseudo-terminal.
#include <signal.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "BoxServer.h"
#include "ProgramOptions.h"
#include "PseudoTerminal.h"
#include "PublishedLink.h"
#include "common/NumericLocale.h"
#include "common/ProgrammingGuard.h"
#include "common/SettingsStore.h"
#include "ecusim/Box.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
// Ignition switched by signal: each signal counts, so an off and an on in quick succession are
// both seen (the server applies an off before an on).
ecusim::CBoxServer::SIgnitionSignals g_ignition;

void OnStopSignal(int) { g_stop = 1; }
void OnIgnitionOff(int) { g_ignition.offs = g_ignition.offs + 1; }
void OnIgnitionOn(int) { g_ignition.ons = g_ignition.ons + 1; }

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnIgnitionOff;
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = OnIgnitionOn;
    sigaction(SIGUSR2, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}
}  // namespace

int main(int argc, char** argv) {
    common::UseCNumericLocale();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ecusim::SProgramOptions options;
    {
        // The guard the link library sends, from the settings both read.
        const common::CQtSettingsStore settings;
        options.box.programmingGuard = common::ReadProgrammingGuard(settings);
    }
    std::string error;
    if (!ecusim::ParseProgramOptions(arguments, ECUSIM_DEFAULT_CALIBRATION, options, error)) {
        std::cerr << "ecusim: " << error << "\n(ecusim --help lists the options)\n";
        return 2;
    }
    if (options.help) {
        std::cout << ecusim::ProgramHelp();
        return 0;
    }
    InstallSignalHandlers();

    ecusim::CBox box(options.box);
    box.Faults() = options.faults;

    ecusim::CPseudoTerminal terminal;
    if (!terminal.Open()) {
        std::cerr << "ecusim: " << terminal.Error() << "\n";
        return 1;
    }
    ecusim::CPublishedLink link;
    if (!link.Publish(terminal.SlavePath(), options.linkPath)) {
        std::cerr << "ecusim: " << link.Error() << "\n";
        return 1;
    }
    if (options.verbose) {
        std::cerr << "ecusim: " << terminal.SlavePath() << " as " << options.linkPath << ", calibration "
                  << (options.box.calibrationPath.empty() ? std::string("(blank)")
                                                          : options.box.calibrationPath)
                  << "\n";
    }
    std::cout << "ready " << options.linkPath << std::endl;

    const auto gone = [&] {
        link.Remove();
        terminal.Close();
    };
    // A box plugged back in is a new device: a fresh terminal behind the same link, as a
    // re-enumerated adapter gets a new device node under the same name.
    const auto back = [&]() -> int {
        if (!terminal.Open() || !link.Publish(terminal.SlavePath(), options.linkPath)) {
            std::cerr << "ecusim: cannot come back: " << terminal.Error() << link.Error() << "\n";
            terminal.Close();
            return -1;
        }
        std::cout << "ready " << options.linkPath << std::endl;
        return terminal.MasterFd();
    };
    ecusim::CBoxServer server(box, terminal.MasterFd(), options.box.serialBaud,
                              options.verbose ? &std::cerr : nullptr, gone, back);
    server.Run(g_stop, &g_ignition);
    link.Remove();
    terminal.Close();
    if (options.verbose) std::cerr << "ecusim: stopped\n";
    return 0;
}
