#pragma once
// SelectLoggerChannels of the script API: "Select Logging Channels From Library" for the page whose
// script called it, over the main window. The dialog rewrites that page's script and the logger
// configuration block of the memory access.
#include <functional>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

struct lua_State;

namespace vantor::logger {
class CChannelSelectionDialog;
}

namespace vantor::app {

class CMainFrame;

class CLoggerBridge {
  public:
    CLoggerBridge(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui);

    // Opens the dialog for the calling script's page (the current page when the caller is no page).
    void SelectChannels(lua_State* caller);
    // The page script the dialog rewrites for this caller ("" when there is none).
    std::string CallerScript(lua_State* caller) const;

    // Tests answer the dialog: with a hook set, the hook gets the dialog instead of the user.
    void SetDialogHook(std::function<void(logger::CChannelSelectionDialog&)> hook) {
        hook_ = std::move(hook);
    }

  private:
    CMainFrame& frame_;
    ecu::CInterface& iface_;
    common::IUserInteraction& ui_;
    std::function<void(logger::CChannelSelectionDialog&)> hook_;
};

}  // namespace vantor::app
