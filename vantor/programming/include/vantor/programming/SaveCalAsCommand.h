#pragma once
// "Save Cal to File As...": offline it saves the calibration image; online it saves the ECU's
// calibration area (ECUCALLENGTH bytes from the CALTABLE base) to a file.
#include <cstdint>
#include <string>

#include "vantor/ecu/Interface.h"
#include "vantor/programming/ProgrammingHost.h"

namespace vantor::programming {

inline constexpr const char* kSaveCalTitle = "Choose Cal file to Save";
inline constexpr const char* kSaveCalFilter = "Supported Files Types(*.cal)";

class CSaveCalAsCommand {
  public:
    enum class EOutcome { Cancelled, Busy, Saved, Failed };

    CSaveCalAsCommand(ecu::CInterface& iface, IProgrammingHost& host);

    // The menu command.
    EOutcome Run();
    // Online: saves the ECU's calibration to file (".cal" appended when the name lacks it).
    EOutcome SaveOnline(std::string file);

    bool IsRunning() const { return running_; }
    // Bytes the last online save asked for.
    std::uint32_t LastLength() const { return lastLength_; }

    // The ECU's calibration length by constants.lua (ECUCALLENGTH), with its CALTABLE applied as
    // the base pointer: what an online save (or a comparison with the ECU) reads from address 0.
    std::uint32_t PrepareOnline();

  private:
    // The save itself, with the length PrepareOnline gave.
    EOutcome SaveFromEcuTo(std::string file, std::uint32_t length);

    ecu::CInterface& iface_;
    IProgrammingHost& host_;
    bool running_ = false;
    std::uint32_t lastLength_ = 0;
};

}  // namespace vantor::programming
