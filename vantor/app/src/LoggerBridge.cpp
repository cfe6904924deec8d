/*
 * Opens the logger channel-selection dialog when a Lua script asks for it, passing the script of
 * the page whose state made the call. Nothing opens without a pages bridge or when the selection
 * cannot be opened. When hook_ is set it receives the dialog and exec() is not called.
 */
#include "vantor/app/LoggerBridge.h"

#include "vantor/app/MainFrame.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/logger/ChannelSelectionDialog.h"
#include "vantor/pages/PageModel.h"
#include "vantor/pages/PageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::app {

CLoggerBridge::CLoggerBridge(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui)
    : frame_(frame), iface_(iface), ui_(ui) {}

std::string CLoggerBridge::CallerScript(lua_State* caller) const {
    // The page that owns the calling state; a state of no page (constants.lua) falls back to the page
    // the user works on.
    if (const pages::CPageModel* page = pages::CPageModel::FromState(caller)) return page->ScriptPath();
    if (CPagesBridge* pages = frame_.Pages()) {
        if (const pages::CPageWindow* current = pages->Controller().CurrentPage())
            return current->ScriptPath();
    }
    // Empty when the state belongs to no page and no page is current.
    return {};
}

void CLoggerBridge::SelectChannels(lua_State* caller) {
    CPagesBridge* pages = frame_.Pages();
    if (pages == nullptr) return;
    const std::string folder = pages->Controller().Context().scriptFolder;
    auto selection = logger::CChannelSelection::Open(folder, iface_.LoggerConfig(), ui_);
    // Open returns nothing when the selection cannot be built from the script folder; then no
    // dialog is shown.
    if (!selection) return;
    logger::CChannelSelectionDialog dialog(std::move(selection), CallerScript(caller), iface_.LoggerConfig(),
                                           ui_, &frame_);
    // The hook takes the place of the modal exec(), so the dialog can be driven without a nested
    // event loop.
    if (hook_) {
        hook_(dialog);
    } else {
        dialog.exec();
    }
}

}  // namespace vantor::app
