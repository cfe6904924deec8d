#pragma once
// Wires "Calibration Compare" into the main window: the command opens the "Compare Maps" dialog
// over the current script folder; the program's own image and open pages are left as they are.
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {

class CMainFrame;

class CCompareBridge {
  public:
    CCompareBridge(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui);
    CCompareBridge(const CCompareBridge&) = delete;
    CCompareBridge& operator=(const CCompareBridge&) = delete;

    // The command: runs the dialog modally (re-entry is refused while one runs).
    void Run();

  private:
    CMainFrame& frame_;
    ecu::CInterface& iface_;
    common::IUserInteraction& ui_;
    bool running_ = false;
};

}  // namespace vantor::app
