#pragma once
// Realistic recordings from the driving model: a car lapping a closed circuit, logged channel by channel
// at rates from 1 to 100 per second, GPS position included. Makes the small example recordings and the
// large ones benchmarks need.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/Format.h"

namespace recording {

struct SGeneratorOptions {
    int laps = 6;         // complete laps, the first one from a standing start
    int versionCode = 1;  // layout 0 (71 channels) or 1 (100 channels)
    double hours = 0;     // when positive: drive this long instead (the last lap may be cut short)
    int channels =
        0;  // 0: the standard set; more adds wheel speeds and auxiliary sensors; fewer keeps the first
    std::uint32_t seed = 1;
};

class CRecordingGenerator {
  public:
    explicit CRecordingGenerator(SGeneratorOptions options);

    // The standard set: speed, engine speed, throttle, gear, accelerations, temperatures, battery, engine
    // management values and the GPS channels.
    static std::vector<SChannelDescriptor> StandardChannels();
    std::vector<SChannelDescriptor> Channels() const;
    SHeaderInfo Header() const;

    // Writes basePath + ".dtt" and ".dtd"; false with a message on bad options or a failed write.
    bool Generate(const std::filesystem::path& basePath, std::string* error) const;

  private:
    SGeneratorOptions options_;
};

}  // namespace recording
