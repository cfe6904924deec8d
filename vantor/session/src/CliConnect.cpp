/*
 * Connects a session from the command line. The link library comes from --link or the DLLName
 * setting and is loaded without changing the settings. Connect then runs with CCliPrompts
 * answering the identity and password questions. Each failure gives a one-line reason on err and
 * its exit code. CComPortOverride swaps the COMPort setting for its own lifetime.
 */
#include "vantor/session/CliConnect.h"

#include <iostream>

#include "CliPrompts.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::session {

namespace {
// The settings value the link library takes its port from.
constexpr const char* kComPortValue = "COMPort";
}  // namespace

int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options) {
    return ConnectForCli(session, options, std::cerr);
}

int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options, std::ostream& err) {
    ecu::CInterface& iface = session.Interface();
    std::string path = options.linkPath;
    // --link wins over DLLName; with neither there is no library, and no dialog is opened.
    if (path.empty()) path = iface.Settings().ReadText(common::kVantorKey, kDllNameValue);
    if (path.empty()) {
        err << "no link library: give --link FILE or set " << kDllNameValue << '\n';
        return kCliNoLinkLibrary;
    }
    const SLinkLoadResult loaded = LoadLinkLibraryFile(iface, path);
    if (!loaded.loaded) {
        err << "cannot load the link library " << path << ": " << loaded.error << '\n';
        return kCliNoLinkLibrary;
    }
    // Read before connecting: the library's search for the box rewrites the setting as it goes.
    const std::string port =
        options.port.empty() ? iface.Settings().ReadText(common::kVantorKey, kComPortValue) : options.port;
    CCliPrompts prompts(iface.Ui(), err, options.acceptIdMismatch, options.password);
    if (!session.Connect(&prompts)) {
        // There are three failure cases. When the link never started, the message names the port.
        // When the prompts refused, they have already explained why, so nothing more is written.
        // Any other refusal gets a generic line.
        if (session.LinkStartFailed()) {
            err << "not connected: no interface box with an ECU answered on "
                << (port.empty() ? std::string("(no port set)") : "\"" + port + "\"") << " (the port is the "
                << kComPortValue << " setting; --port PATH uses another one for this run)\n";
        } else if (!prompts.identityRefused && !prompts.passwordMissing) {
            err << "not connected to the ECU\n";
        }
        return kCliConnectRefused;
    }
    return kCliConnected;
}

CComPortOverride::CComPortOverride(common::ISettingsStore& settings, std::string port) : settings_(settings) {
    if (port.empty()) return;
    active_ = true;
    // Whether the value existed decides between restoring by write and by delete, so a machine
    // that had no COMPort is left without one.
    hadValue_ = settings_.HasValue(common::kVantorKey, kComPortValue);
    previous_ = settings_.ReadText(common::kVantorKey, kComPortValue);
    settings_.WriteText(common::kVantorKey, kComPortValue, port);
}

CComPortOverride::~CComPortOverride() {
    // An empty port changed nothing, so there is nothing to undo.
    if (!active_) return;
    if (hadValue_)
        settings_.WriteText(common::kVantorKey, kComPortValue, previous_);
    else
        settings_.DeleteValue(common::kVantorKey, kComPortValue);
}

}  // namespace vantor::session
