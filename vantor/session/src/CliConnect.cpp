#include "vantor/session/CliConnect.h"

#include <iostream>

#include "CliPrompts.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::session {

int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options) {
    return ConnectForCli(session, options, std::cerr);
}

int ConnectForCli(CEcuSession& session, const SCliConnectOptions& options, std::ostream& err) {
    ecu::CInterface& iface = session.Interface();
    std::string path = options.linkPath;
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
    CCliPrompts prompts(iface.Ui(), err, options.acceptIdMismatch, options.password);
    if (!session.Connect(&prompts)) {
        if (!prompts.identityRefused && !prompts.passwordMissing) err << "not connected to the ECU\n";
        return kCliConnectRefused;
    }
    return kCliConnected;
}

}  // namespace vantor::session
