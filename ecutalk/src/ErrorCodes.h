#pragma once
// The error codes the calibration program and the scripts share with the library: the library
// records one for each operation, and the program reads it back to decide whether to go offline.
#include <cstdint>

namespace ecutalk {

inline constexpr std::int32_t kErrorNone = 0;
inline constexpr std::int32_t kErrorFailedConnect = 1;
inline constexpr std::int32_t kErrorFailedRead = 2;
inline constexpr std::int32_t kErrorFailedWrite = 3;
inline constexpr std::int32_t kErrorFailedProgram = 4;
inline constexpr std::int32_t kErrorFailedBounds = 5;
inline constexpr std::int32_t kErrorNotConnected = 6;
inline constexpr std::int32_t kErrorVerifyOff = 7;

}  // namespace ecutalk
