#pragma once
// What the settings page changes in the running program, done by the main window, the session, the
// link binding and the page tree.
#include "vantor/app/SettingsPageModel.h"

namespace vantor::pages {
class CPagesController;
}

namespace vantor::app {

class CMainFrame;

class CSettingsPageHost final : public ISettingsPageHost {
  public:
    CSettingsPageHost(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore& settings,
                      pages::CPagesController& pages)
        : frame_(frame), iface_(iface), settings_(settings), pages_(pages) {}

    bool IsConnected() const override;
    void CloseSession() override;
    bool BindLinkLibrary() override;
    std::string LinkLibraryFilter() const override;
    void ChangeScriptFolder(const std::string& folder, EFolderChoice choice) override;
    void ApplyTreeFontSize(int pixels) override;
    void ApplyHelpFontSize(int pixels) override;
    void SetTimerInterval(std::uint32_t milliseconds) override;

  private:
    CMainFrame& frame_;
    ecu::CInterface& iface_;
    common::ISettingsStore& settings_;
    pages::CPagesController& pages_;
};

}  // namespace vantor::app
