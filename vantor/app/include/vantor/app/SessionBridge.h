#pragma once
// Connects the main window to the ECU session when this build has one: the connect command and the
// "Online" box call it, and what it shows (titles, connect state, save-to-ECU indicator) comes back
// to the window. Without a session the window stays offline.
#include <memory>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {

class CMainFrame;

class CSessionBridge {
  public:
    CSessionBridge(CMainFrame& frame, ecu::CInterface& iface, common::ISettingsStore& settings,
                   common::IUserInteraction& ui);
    ~CSessionBridge();
    CSessionBridge(const CSessionBridge&) = delete;
    CSessionBridge& operator=(const CSessionBridge&) = delete;

    // False when this build has no ECU session.
    static bool Available();

    // Each returns false when there is no session (the caller then does the offline-only thing).
    bool IsOnline(bool& online) const;
    bool SetOnline(bool online);
    bool GoOffline(bool stopLink);
    bool RefreshSaveIndicator();
    // The connect/disconnect command.
    void ToggleConnection();
    // The save-to-ECU indicator was clicked.
    void SaveIndicatorClicked();
    // Online "Save Cal to File As..." belongs to the calibration transfer; false: not handled here.
    bool SaveCalibration();
    // At exit.
    void Close();

  private:
    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace vantor::app
