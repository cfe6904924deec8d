#pragma once
// One channel over one lap, held at 100 values per second once loaded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/Format.h"

namespace recording {

class CLapData {
  public:
    static constexpr float kMinimumNotComputed = 999999.0f;
    static constexpr float kMaximumNotComputed = -999999.0f;
    static constexpr std::size_t kMaxKeyLength = 15;

    FileHeaderBytes header{};       // the cleaned 291-byte header of its recording
    SChannelDescriptor descriptor;  // ID, long name, U.M., Decimals, Signed, calibration, rate, chunk offset

    std::vector<float> values;            // blocks x 100 values; the first Count() belong to the lap
    int step = 1;                         // ticks per value; 1 once loaded
    std::vector<std::uint16_t> distance;  // whole metres per value, empty without distance
    std::uint32_t lapDistance = 0;
    float minimum = kMinimumNotComputed;
    float maximum = kMaximumNotComputed;
    std::uint32_t colour = 0x00FFFFFF;  // 0x00BBGGRR
    std::uint32_t secondColour = 0x00FFFFFF;
    int lapId = 0;
    std::int32_t lapTicks = 0;
    std::string key;  // channel ID, "@" + function name, or "#ACC"
    std::filesystem::path basePath;

    // The lap's values: its ticks, bounded by the array.
    std::size_t Count() const;
    void SetKey(const std::string& k) { key = k.substr(0, kMaxKeyLength); }
    // Minimum and maximum over the lap's values.
    void ComputeMinMax();
    // A copy without the distance array, for derived channels that recompute it.
    CLapData CopyWithoutDistance() const;
};

}  // namespace recording
