#include "vantor/app/SettingsPageHost.h"

#include <QFont>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "vantor/app/MainFrame.h"
#include "vantor/pages/EcuPane.h"
#include "vantor/pages/PageWindow.h"  // the controller header needs the complete page type
#include "vantor/pages/PagesController.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::app {

bool CSettingsPageHost::IsConnected() const { return frame_.IsOnline(); }

void CSettingsPageHost::CloseSession() { frame_.GoOffline(true); }

bool CSettingsPageHost::BindLinkLibrary() {
    const std::string name = settings_.ReadText(common::kVantorKey, session::kDllNameValue);
    if (name.empty()) {
        // Unbound: the program goes on offline-only; no file dialog here.
        iface_.SetLinkFunctions(ecu::SLinkFunctions{});
        return false;
    }
    return session::LoadLinkLibraryFile(iface_, name).loaded;
}

std::string CSettingsPageHost::LinkLibraryFilter() const { return session::LinkLibraryFilter(); }

void CSettingsPageHost::ChangeScriptFolder(const std::string& folder, EFolderChoice choice) {
    // The page goes with the rebuilt tree or the restart: act once its handler has returned.
    QTimer::singleShot(0, &frame_,
                       [frame = &frame_, folder, choice] { frame->ChangeScriptFolder(folder, choice); });
}

void CSettingsPageHost::ApplyTreeFontSize(int pixels) {
    QFont font = pages_.OptionsView().Tree().font();
    font.setPixelSize(std::max(1, pixels));
    pages_.OptionsView().Tree().setFont(font);
}

void CSettingsPageHost::ApplyHelpFontSize(int pixels) {
    QFont font = pages_.OptionsView().HelpView().font();
    font.setPixelSize(std::max(1, pixels));
    pages_.OptionsView().HelpView().setFont(font);
}

void CSettingsPageHost::SetTimerInterval(std::uint32_t milliseconds) {
    pages_.SetTimerInterval(
        static_cast<int>(std::min<std::uint32_t>(milliseconds, std::numeric_limits<int>::max())));
}

}  // namespace vantor::app
