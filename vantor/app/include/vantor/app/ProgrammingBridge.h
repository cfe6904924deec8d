#pragma once
// Wires the programming commands into the main window: "Program ECU from File" (its command is
// created disabled by the window and enabled here), the online half of "Save Cal to File As..."
// (offline the window saves the image itself), the progress window of programming and transfers,
// and the window's refusal to close while programming runs.
#include <memory>

#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {

class CMainFrame;

class CProgrammingBridge {
  public:
    CProgrammingBridge(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui);
    ~CProgrammingBridge();
    CProgrammingBridge(const CProgrammingBridge&) = delete;
    CProgrammingBridge& operator=(const CProgrammingBridge&) = delete;

    // True while flash programming (the command or a script's LoadCAL) or an online save runs.
    bool IsBusy() const;
    // The commands, as their actions run them.
    void ProgramEcu();
    void SaveCalibrationOnline();

  private:
    struct SImpl;
    std::unique_ptr<SImpl> impl_;
};

}  // namespace vantor::app
