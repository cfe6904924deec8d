#pragma once
// Connects the main window to the ECU session: the connect command and the "Online" box call it,
// and what it shows (titles, connect state, save-to-ECU indicator) comes back to the window.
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

    // The session's state and its changes.
    bool IsOnline() const;
    void SetOnline(bool online);
    void GoOffline(bool stopLink);
    void RefreshSaveIndicator();
    // The connect/disconnect command.
    void ToggleConnection();
    // Connecting and disconnecting as such (sleep and wake).
    void Connect();
    void Disconnect();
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
