/*
 * Saves a calibration to a .cal file. Offline, Run saves the loaded image through the interface.
 * Online, it first runs constants.lua for the calibration length and base pointer, then asks for a
 * file and reads that many bytes from the ECU with the pages paused. SaveOnline does the same read
 * without the dialog. Run and SaveOnline return Busy while either is under way.
 */
#include "vantor/programming/SaveCalAsCommand.h"

#include "ConstantsRun.h"
#include "vantor/programming/ProgrammingConstants.h"

namespace vantor::programming {

CSaveCalAsCommand::CSaveCalAsCommand(ecu::CInterface& iface, IProgrammingHost& host)
    : iface_(iface), host_(host) {}

CSaveCalAsCommand::EOutcome CSaveCalAsCommand::Run() {
    if (running_) return EOutcome::Busy;
    if (!host_.IsOnline()) {
        CRunningFlag running(running_);
        // The offline branch needs no script run and no dialog here.
        return iface_.SaveImage() ? EOutcome::Saved : EOutcome::Failed;
    }
    CRunningFlag running(running_);
    // constants.lua runs once per save: its ECUCALLENGTH may itself ask the ECU or the user.
    const std::uint32_t length = PrepareOnline();
    // The length is fixed before the dialog, so a cancelled dialog has still run the script.
    const std::string file = iface_.Ui().SaveFile(kSaveCalTitle, iface_.ImagePath(), kSaveCalFilter);
    if (file.empty()) return EOutcome::Cancelled;
    return SaveFromEcuTo(file, length);
}

std::uint32_t CSaveCalAsCommand::PrepareOnline() {
    CConstantsRun constants(iface_);
    std::string error;
    // The bound keeps a script's length within what one transfer moves; a script error goes to the
    // status bar, and the default length is still used.
    lastLength_ = EcuCalLength(constants.L(), ecu::CCalTransfer::kMaxTransferLength, &error);
    if (!error.empty()) iface_.Host().SetStatusText(ecu::lua::ScriptErrorText("ECUCALLENGTH", error));
    const SProgrammingConstants c = ReadProgrammingConstants(constants.L());
    // Only a set CALTABLE moves the base pointer; otherwise the earlier one stays.
    if (c.calTable) iface_.SetBasePtr(*c.calTable);
    return lastLength_;
}

CSaveCalAsCommand::EOutcome CSaveCalAsCommand::SaveOnline(std::string file) {
    if (running_) return EOutcome::Busy;
    CRunningFlag running(running_);
    return SaveFromEcuTo(std::move(file), PrepareOnline());
}

CSaveCalAsCommand::EOutcome CSaveCalAsCommand::SaveFromEcuTo(std::string file, std::uint32_t length) {
    // Only a path with no ".cal" anywhere gets the suffix: "a.cal.bak" stays as it is, "a" becomes
    // "a.cal".
    if (file.find(".cal") == std::string::npos) file += ".cal";
    host_.PausePages();
    // Address 0 is the start of the calibration: the base pointer takes it to the ECU's copy.
    const bool ok = iface_.Transfer().SaveFromEcu(file, 0, length);
    // Pages resume whether or not the read succeeded.
    host_.ResumePages();
    return ok ? EOutcome::Saved : EOutcome::Failed;
}

}  // namespace vantor::programming
