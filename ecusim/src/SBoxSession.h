// The box's own state, shared by its command families.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ecusim/EcuMap.h"

namespace ecusim {

struct SBoxSession {
    bool relaying = false;   // after "G", until "S"
    bool ecuRunning = true;  // the ECU is powered and its program runs (not off, not in its boot loader)
    bool requireGo = true;
    int canBitRateCode = 2;
    int ecuCanBitRateCode = -1;
    std::string identity;
    bool echoIdentity = false;
    std::array<std::uint16_t, kAnalogueChannels> analogue{};
    std::array<bool, kAnalogueChannels> analogueFixed{};  // set from outside, not from the model

    // The box passes traffic between the line and the CAN bus at its bit rate.
    bool Relays() const {
        if (requireGo && !relaying) return false;
        return ecuCanBitRateCode < 0 || ecuCanBitRateCode == canBitRateCode;
    }
    // A relayed request reaches the ECU and the ECU can answer it.
    bool EcuAnswers() const { return ecuRunning && Relays(); }
};

}  // namespace ecusim
