// Memory map and identity of the example ECU and its interface box.
#pragma once

#include <cstdint>
#include <string_view>

namespace ecusim {

// Memory map of the example ECU (ECU addresses).
inline constexpr std::uint32_t kMemorySize = 0x00080000;
inline constexpr std::uint32_t kFlashStart = 0x00000000;
inline constexpr std::uint32_t kFlashSize = 0x00040000;
inline constexpr std::uint32_t kFlashCalibrationCopy = 0x00030000;  // flash copy of the calibration
inline constexpr std::uint32_t kRamCalibration = 0x00040000;
inline constexpr std::uint32_t kCalibrationSize = 0x4000;
inline constexpr std::uint32_t kLiveValues = 0x00048000;
inline constexpr std::uint32_t kLiveValuesSize = 0x0100;
inline constexpr std::uint32_t kControlRegisters = 0x000480F0;
inline constexpr std::uint32_t kControlRegistersSize = 0x0010;
inline constexpr std::uint32_t kSaveRegister = 0x000480F0;
inline constexpr std::uint8_t kSaveCommand = 0x5A;
inline constexpr std::uint32_t kStaticTableOffset = 0x0003F000;  // in flash, 6-byte entries
inline constexpr std::uint32_t kStaticTableEntries = 16;

// The 31-character identity the box answers to "q" unless configured otherwise.
inline constexpr std::string_view kDefaultIdentity = "VTR CAN INTERFACE V2.70 SN00417";

inline constexpr int kAnalogueChannels = 4;

// Live values (offsets from kLiveValues), big-endian.
namespace live {
inline constexpr std::uint32_t kEngineRpm = 0x00;        // u16 rpm
inline constexpr std::uint32_t kThrottle = 0x02;         // u16 % x10
inline constexpr std::uint32_t kVehicleSpeed = 0x04;     // u16 km/h x10
inline constexpr std::uint32_t kWaterTemp = 0x06;        // s16 degC x10
inline constexpr std::uint32_t kOilTemp = 0x08;          // s16 degC x10
inline constexpr std::uint32_t kBattery = 0x0A;          // u16 mV
inline constexpr std::uint32_t kGear = 0x0C;             // u8
inline constexpr std::uint32_t kLateralAcc = 0x0E;       // s16 milli-g
inline constexpr std::uint32_t kLongitudinalAcc = 0x10;  // s16 milli-g
inline constexpr std::uint32_t kLambda = 0x12;           // u16 x1000
inline constexpr std::uint32_t kManifold = 0x14;         // u16 kPa x10
inline constexpr std::uint32_t kIgnition = 0x16;         // s16 deg x10
inline constexpr std::uint32_t kInjection = 0x18;        // u16 microseconds
// Battery in steps of 25 mV (u16), the item the generated live pages poll with the "b" selector 64 to
// tell an ECU with ignition on (above 284, 7.1 V) from one without.
inline constexpr std::uint32_t kBatterySteps = 0x40;
}  // namespace live

}  // namespace ecusim
