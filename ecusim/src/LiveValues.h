// The one place where the driving model's state becomes the ECU's live values and the box's inputs.
#pragma once

#include <array>
#include <cstdint>

#include "common/DrivingModel.h"
#include "ecusim/EcuMap.h"
#include "ecusim/EcuMemory.h"

namespace ecusim {

void WriteLiveValues(const common::SDriveState& state, CEcuMemory& memory);

// The box's analogue inputs (10-bit converter readings): throttle sensor, battery, water temperature
// sensor, manifold pressure sensor.
std::array<std::uint16_t, kAnalogueChannels> AnalogueInputs(const common::SDriveState& state);

}  // namespace ecusim
