#include "vantor/session/LinkLibraryLoader.h"

#include "vantor/session/LinkLibrary.h"

namespace vantor::session {

std::string LinkLibraryFilter() {
    return std::string("Supported Files Types(*.") + kSharedLibrarySuffix + ")";
}

SLinkLoadResult LoadLinkLibraryFile(ecu::CInterface& iface, const std::string& path) {
    SLinkLoadResult result;
    // Empty the slots before the old module may go, so no slot ever points into unloaded code.
    iface.SetLinkFunctions(ecu::SLinkFunctions{});
    if (path.empty()) {
        result.error = "no link library chosen";
        return result;
    }
    CLinkLibrary library;
    if (!library.Load(path)) {
        result.error = library.ErrorText();
        return result;
    }
    const ecu::SLinkFunctions functions =
        ecu::BindLinkFunctions([&library](const char* name) { return library.Symbol(name); });
    iface.SetLinkFunctions(functions, library.Module());
    result.loaded = true;
    result.path = path;
    result.boundCount = ecu::CountBoundLinkFunctions(functions);
    return result;
}

SLinkLoadResult LoadLinkLibrary(ecu::CInterface& iface) {
    common::ISettingsStore& settings = iface.Settings();
    std::string name = settings.ReadText(common::kVantorKey, kDllNameValue);
    if (name.empty()) {
        ecu::IHostWindow& host = iface.Host();
        host.HideForDialog();
        name = iface.Ui().OpenFile(kChooseLinkLibraryTitle, std::string(), LinkLibraryFilter());
        host.RestoreAfterDialog();
        // An empty text on cancel, so the question comes again at the next start.
        settings.WriteText(common::kVantorKey, kDllNameValue, name);
    }
    return LoadLinkLibraryFile(iface, name);
}

}  // namespace vantor::session
