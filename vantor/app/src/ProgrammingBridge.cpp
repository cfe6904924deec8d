/*
 * Hooks ECU programming into the main window. It builds the programming windows, the host adapter
 * and the program and save-calibration commands, wires the Program ECU and Save Cal As actions to
 * them, and installs a close guard. Each run is wrapped in a busy scope, so a sleep waits until
 * the run ends.
 */
#include "vantor/app/ProgrammingBridge.h"

#include <QAction>

#include "vantor/app/CommandIds.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/PowerEvents.h"
#include "vantor/app/ShellCommands.h"
#include "vantor/programming/ProgramEcuCommand.h"
#include "vantor/programming/ProgrammingWindows.h"
#include "vantor/programming/SaveCalAsCommand.h"

namespace vantor::app {

namespace {

// The session and the pages as the main window's own commands drive them.
class CFrameProgrammingHost final : public programming::IProgrammingHost {
  public:
    explicit CFrameProgrammingHost(CMainFrame& frame) : frame_(frame) {}
    bool IsOnline() const override { return frame_.IsOnline(); }
    // OnConnect is called for both directions here, so the online check picks which way it goes;
    // success is read back from the frame afterwards.
    bool Connect() override {
        if (!frame_.IsOnline()) frame_.OnConnect();
        return frame_.IsOnline();
    }
    void Disconnect() override {
        if (frame_.IsOnline()) frame_.OnConnect();
    }
    void PausePages() override { frame_.PauseOpenPages(); }
    void ResumePages() override { frame_.ResumeOpenPages(); }

  private:
    CMainFrame& frame_;
};

}  // namespace

// host is declared before program and save, so it is built before they are given it in the
// initialiser list.
struct CProgrammingBridge::SImpl {
    SImpl(CMainFrame& frame, ecu::CInterface& iface, common::IUserInteraction& ui)
        : frame(frame),
          iface(iface),
          windows(ui, &frame),
          host(frame),
          program(iface, host),
          save(iface, host) {}

    CMainFrame& frame;
    ecu::CInterface& iface;
    programming::CProgrammingWindows windows;
    CFrameProgrammingHost host;
    programming::CProgramEcuCommand program;
    programming::CSaveCalAsCommand save;
};

CProgrammingBridge::CProgrammingBridge(CMainFrame& frame, ecu::CInterface& iface,
                                       common::IUserInteraction& ui)
    : impl_(std::make_unique<SImpl>(frame, iface, ui)) {
    // The transfer uses these windows until the destructor hands it nullptr.
    iface.Transfer().SetWindows(&impl_->windows);
    if (QAction* program = frame.Action(kCmdProgramEcu)) {
        program->setEnabled(true);
        QObject::connect(program, &QAction::triggered, program, [this] { ProgramEcu(); });
    }
    // Offline the window's own handler saves the image; online there is none, and this saves
    // the ECU's calibration instead.
    if (QAction* saveAs = frame.Action(kCmdSaveCalAs))
        QObject::connect(saveAs, &QAction::triggered, saveAs, [this] { SaveCalibrationOnline(); });
    // The frame consults this guard on close; it reports busy while either command or the transfer
    // is running.
    frame.SetCloseGuard([this] { return IsBusy(); });
}

CProgrammingBridge::~CProgrammingBridge() {
    // Both hooks are cleared first, so neither the frame nor the transfer calls into the freed
    // impl.
    impl_->frame.SetCloseGuard({});
    impl_->iface.Transfer().SetWindows(nullptr);
}

bool CProgrammingBridge::IsBusy() const {
    return impl_->program.IsRunning() || impl_->save.IsRunning() || impl_->iface.Transfer().IsProgramming();
}

// A sleep that comes while the ECU is being written waits for the end before it disconnects.
void CProgrammingBridge::ProgramEcu() {
    // The scope leaves when Run returns, which runs the busy state's idle callbacks.
    CBusyScope busy(impl_->frame.Shell()->Busy());
    impl_->program.Run();
}

void CProgrammingBridge::SaveCalibrationOnline() {
    // Offline this command does nothing, and no busy scope is entered.
    if (!impl_->host.IsOnline()) return;
    CBusyScope busy(impl_->frame.Shell()->Busy());
    impl_->save.Run();
}

}  // namespace vantor::app
