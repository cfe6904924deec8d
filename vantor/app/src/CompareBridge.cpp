/*
 * Enables the calibration-compare command and runs the compare selection dialog modally, with the
 * open pages paused around it.
 */
#include "vantor/app/CompareBridge.h"

#include <QAction>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/compare/CompareSelectionDialog.h"

namespace vantor::app {

CCompareBridge::CCompareBridge(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui)
    : frame_(frame), iface_(iface), ui_(ui) {
    if (QAction* action = frame_.Action(kCmdCalibrationCompare)) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, &frame_, [this] { Run(); });
    }
}

void CCompareBridge::Run() {
    // running_ ignores a second trigger while the dialog's own event loop runs; the pages stay
    // paused until exec returns.
    if (running_) return;
    running_ = true;
    frame_.PauseOpenPages();
    compare::CCompareSelectionDialog dialog(iface_.ScriptFolder(), frame_.IsOnline(), &iface_, &frame_, ui_,
                                            &frame_);
    dialog.exec();
    frame_.ResumeOpenPages();
    running_ = false;
}

}  // namespace vantor::app
