// The memory an example ECU starts with: firmware, static table, calibration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecusim/EcuMemory.h"
#include "ecusim/SBoxConfig.h"

namespace ecusim {

// Title, erased password and software identity of the example calibration, zeros elsewhere.
std::vector<std::uint8_t> DefaultCalibration();

// At most kCalibrationSize bytes of the file; a shorter file leaves the rest zero. nullopt when the file
// cannot be read.
std::optional<std::vector<std::uint8_t>> LoadCalibrationFile(const std::string& path);

// Fills memory: a firmware pattern and erased flash, the static table, the calibration in RAM at the
// configured base and in its flash copy.
void BuildEcuImage(const SBoxConfig& config, CEcuMemory& memory);

}  // namespace ecusim
