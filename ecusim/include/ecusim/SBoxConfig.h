// How a simulated box and its ECU are set up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ProgrammingGuard.h"
#include "ecusim/EcuMap.h"

namespace ecusim {

struct SBoxConfig {
    // Calibration image loaded into RAM calibration (and its flash copy) at start; at most 16384 bytes are
    // taken, a shorter file leaves the rest zero. Empty, missing or unreadable: a blank image holding only
    // the example title, an erased password (0xFF) and the software identity.
    std::string calibrationPath;
    // Where the calibration image lives in ECU memory.
    std::uint32_t baseAddress = kRamCalibration;
    std::string identity = std::string(kDefaultIdentity);
    bool echoIdentity = false;          // answer "q" with the line "q" first, then the identity
    std::uint32_t serialBaud = 234000;  // the serial line's bit rate (8N1); the program paces by it
    int canBitRateCode = 0;             // 0 = 1 Mb/s, 1 = 500 kb/s, 2 = 250 kb/s
    // The ECU answers only at this CAN bit rate code; -1 answers at every rate.
    int ecuCanBitRateCode = -1;
    // Requests for the ECU (memory commands, live data) are relayed only after "G" and until "S", as the
    // link library expects of the box. Off: relayed at any time.
    bool requireGo = true;
    std::uint32_t seed = 1;            // driving model and garbling
    std::size_t maxLineLength = 1024;  // longer input lines are dropped whole
    // The value the boot loader takes before a programming header (the link library's setting).
    // The folder of the box's log file storage (recordings the host lists, reads and deletes; the
    // logger writes one there each time it stops). Empty: a box without storage.
    std::string logFilesPath;
    std::uint64_t programmingGuard = common::kDefaultProgrammingGuard;
    // Seconds of driving the ECU's logger memory holds at start, on the ECU's own channel set (0: empty).
    double loggerPrefillSeconds = 0;
};

}  // namespace ecusim
