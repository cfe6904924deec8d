/*
 * Programs a chosen file into the ECU: Run asks for a file and hands it to RunWithFile, which
 * reads the programming globals from a fresh constants.lua run to pick the address. A calibration
 * goes to RAM when the caller asks for RAM or LOADCALRAM is set, and that needs a live connection.
 * Otherwise the file is flashed with the pages paused, the session dropped before and reconnected
 * after a successful flash. running_, held by CRunningFlag while RunWithFile works, makes a nested
 * call return Busy.
 */
#include "vantor/programming/ProgramEcuCommand.h"

#include "ConstantsRun.h"
#include "vantor/programming/ProgrammingConstants.h"

namespace vantor::programming {

CProgramEcuCommand::CProgramEcuCommand(ecu::CInterface& iface, IProgrammingHost& host)
    : iface_(iface), host_(host) {}

CProgramEcuCommand::EOutcome CProgramEcuCommand::Run() {
    // The check comes before the file dialog, so a busy command asks nothing.
    if (running_) return EOutcome::Busy;
    const std::string file = iface_.Ui().OpenFile(kChooseFileTitle, iface_.ImagePath(), kProgramFileFilter);
    if (file.empty()) return EOutcome::Cancelled;
    return RunWithFile(file);
}

CProgramEcuCommand::EOutcome CProgramEcuCommand::RunWithFile(const std::string& file, ETarget target) {
    if (running_) return EOutcome::Busy;
    CRunningFlag running(running_);
    CConstantsRun constants(iface_);
    const SProgrammingConstants c = ReadProgrammingConstants(constants.L());
    ecu::CCalTransfer& transfer = iface_.Transfer();
    const bool firmware = IsFirmwareFile(file);

    // A .bin file is always flashed, whatever target says; for a calibration, target Ram or the
    // script's LOADCALRAM sends it to RAM.
    if (!firmware && (target == ETarget::Ram || c.loadCalRam)) {
        // A RAM write needs the link up: when offline, a failed Connect returns Failed before any
        // address is chosen.
        if (!host_.IsOnline() && !host_.Connect()) return EOutcome::Failed;
        lastAddress_ = c.loadCalRamStart.value_or(kDefaultProgramAddress);
        return transfer.WriteRamFromFile(file, lastAddress_) ? EOutcome::WrittenToRam : EOutcome::Failed;
    }
    // A missing start global falls back to kDefaultProgramAddress; lastAddress_ keeps the address
    // used.
    lastAddress_ = (firmware ? c.progFwStart : c.progCalStart).value_or(kDefaultProgramAddress);

    host_.PausePages();
    // Flashing runs without a session, so an online one is dropped and followed by a pause before
    // the transfer starts.
    if (host_.IsOnline()) {
        host_.Disconnect();
        iface_.Sleep(1000);
    }
    const bool ok = transfer.ProgramFlashFromFile(file, lastAddress_);
    if (ok) {
        // The session starts again against the program that now runs.
        iface_.Sleep(1000);
        if (host_.IsOnline()) {
            host_.Disconnect();
            iface_.Sleep(1000);
        }
        host_.Connect();
    }
    // Pages resume after success and failure alike, pairing with PausePages above.
    host_.ResumePages();
    return ok ? EOutcome::Programmed : EOutcome::Failed;
}

}  // namespace vantor::programming
