#pragma once
// "Program ECU from File": a calibration into the ECU's flash (or, when constants.lua asks for
// it, into its RAM) or a firmware file into its flash, then a fresh session against the program
// that now runs. Headless: dialogs and windows go through the interface's interaction.
#include <cstdint>
#include <string>

#include "vantor/ecu/Interface.h"
#include "vantor/programming/ProgrammingHost.h"

namespace vantor::programming {

inline constexpr const char* kChooseFileTitle = "Choose file to Load";
// Both kinds of file are offered; which one was chosen is told by the name (IsFirmwareFile).
inline constexpr const char* kProgramFileFilter = "Calibration Files(*.cal);;Firmware Files(*.bin)";

class CProgramEcuCommand {
  public:
    enum class EOutcome { Cancelled, Busy, Programmed, WrittenToRam, Failed };
    enum class ETarget { ByConstants, Ram };

    CProgramEcuCommand(ecu::CInterface& iface, IProgrammingHost& host);

    // The menu command: asks for the file, then RunWithFile.
    EOutcome Run();
    // With the file given; Ram writes a calibration into RAM whatever constants.lua says.
    EOutcome RunWithFile(const std::string& file, ETarget target = ETarget::ByConstants);

    // While true the program must not end: the ECU would be left half written.
    bool IsRunning() const { return running_; }
    // Where the last run programmed (for reports).
    std::uint32_t LastAddress() const { return lastAddress_; }

  private:
    ecu::CInterface& iface_;
    IProgrammingHost& host_;
    bool running_ = false;
    std::uint32_t lastAddress_ = 0;
};

}  // namespace vantor::programming
