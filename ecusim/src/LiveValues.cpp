/*
 * Scales the drive state into fixed-point integers: live values written into ECU memory and four
 * 10-bit converter readings. Non-finite inputs become 0; the rest are rounded and then clamped to
 * the target type's range.
 */
#include "LiveValues.h"

#include <algorithm>
#include <cmath>

namespace ecusim {

namespace {
std::uint16_t U16(double value) {
    if (!std::isfinite(value)) return 0;
    // Rounding happens before clamping, so out-of-range values saturate: 70000.4 rpm gives 65535,
    // and -3 gives 0.
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L));
}
std::int16_t S16(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}
// The fraction is clamped to 0..1 first, so readings always lie in 0..1023.
std::uint16_t Adc(double fraction) { return U16(std::clamp(fraction, 0.0, 1.0) * 1023.0); }
}  // namespace

void WriteLiveValues(const common::SDriveState& s, CEcuMemory& memory) {
    memory.SetLiveU16(live::kEngineRpm, U16(s.engineRpm));
    // Tenths of a percent: 45.67 % becomes 457.
    memory.SetLiveU16(live::kThrottle, U16(s.throttlePct * 10));
    memory.SetLiveU16(live::kVehicleSpeed, U16(s.speedKmh * 10));
    memory.SetLiveS16(live::kWaterTemp, S16(s.waterTempC * 10));
    memory.SetLiveS16(live::kOilTemp, S16(s.oilTempC * 10));
    memory.SetLiveU16(live::kBattery, U16(s.batteryV * 1000));
    memory.SetLiveU8(live::kGear, static_cast<std::uint8_t>(std::clamp(s.gear, 0, 255)));
    memory.SetLiveS16(live::kLateralAcc, S16(s.latAccG * 1000));
    memory.SetLiveS16(live::kLongitudinalAcc, S16(s.lonAccG * 1000));
    memory.SetLiveU16(live::kLambda, U16(s.lambda * 1000));
    memory.SetLiveU16(live::kManifold, U16(s.manifoldKPa * 10));
    memory.SetLiveS16(live::kIgnition, S16(s.ignitionDeg * 10));
    memory.SetLiveU16(live::kInjection, U16(s.injectionUs));
    // The battery voltage again, in steps of 0.025 V: 12.5 V gives 500.
    memory.SetLiveU16(live::kBatterySteps, U16(s.batteryV / 0.025));
}

std::array<std::uint16_t, kAnalogueChannels> AnalogueInputs(const common::SDriveState& s) {
    // Each sensor maps a fixed span onto the converter: 0..100 % throttle, 0..20 V battery,
    // -40..150 degC water and 0..300 kPa manifold. For example, 55 degC gives 95/190 * 1023 =
    // 511.5, which rounds to 512.
    return {Adc(s.throttlePct / 100.0), Adc(s.batteryV / 20.0), Adc((s.waterTempC + 40.0) / 190.0),
            Adc(s.manifoldKPa / 300.0)};
}

}  // namespace ecusim
