// The engine as the calibration in the ECU's RAM makes it run: the rev limiter holds the engine
// speed, and the mixture it reports follows the fuel map and the lambda target. So programming or
// editing a calibration changes what the live pages show. A calibration that holds no usable
// value for a part (a blank image) leaves that part as the driving model has it.
#pragma once

#include <optional>

#include "common/DrivingModel.h"
#include "ecusim/EcuMemory.h"

namespace ecusim {

// Offsets in the calibration (from the RAM calibration's start), as the example scripts name them.
namespace calibration {
inline constexpr std::uint32_t kRevLimit = 0x0100;     // u16 rpm, big-endian
inline constexpr std::uint32_t kFuelMap = 0x1000;      // 16 x 16 u16 (0.01 ms), rows kPa, columns rpm
inline constexpr std::uint32_t kFuelRpmAxis = 0x1200;  // 16 x u16 rpm
inline constexpr std::uint32_t kFuelKpaAxis = 0x1220;  // 16 x u16 kPa x10
inline constexpr std::uint32_t kLambdaMap = 0x1500;    // 12 x 12 u16 little-endian (x1000), rows throttle
}  // namespace calibration

class CEngineCalibration {
  public:
    // Reads the calibration at base in memory.
    CEngineCalibration(const CEcuMemory& memory, std::uint32_t base);

    // The state the ECU reports for what the driving model did.
    common::SDriveState Apply(const common::SDriveState& model) const;

    std::optional<double> RevLimit() const;
    // Injection time (ms) of the fuel map at a load and speed; nullopt without a usable map.
    std::optional<double> FuelMs(double kpa, double rpm) const;
    // Lambda target at a speed and throttle; nullopt without a usable table.
    std::optional<double> LambdaTarget(double rpm, double throttlePct) const;
    // The fuel the engine needs for a stoichiometric mixture (ms, without the injector dead time).
    static double NeededFuelMs(double kpa, double rpm);

  private:
    const CEcuMemory& memory_;
    std::uint32_t base_;
};

}  // namespace ecusim
