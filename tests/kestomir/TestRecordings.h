#pragma once
// Small recordings written by the tests with the recording library, in a private temporary folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "recording/RecordingWriter.h"

namespace kestomir::testing {

struct SRecordingSpec {
    std::string event = "Practice", place = "Oldtown", vehicle = "V1", driver = "Ann";
    std::int32_t dateTime = 1700000000;
    std::vector<std::int32_t> lapTicks = {6000, 5800, 6100};
};

// Channels: "RPM" (long name "Engine speed", 10/s) and "SPD" (long name "Vehicle speed", 5/s). Each raw
// sample encodes its lap (thousands) so a loaded value tells which lap it came from.
inline std::vector<recording::SChannelDescriptor> TestChannels() {
    recording::SChannelDescriptor rpm, spd;
    rpm.id = "RPM";
    rpm.longName = "Engine speed";
    rpm.rate = 10;
    rpm.unit = "Rpm.";
    rpm.max = 10000;
    spd.id = "SPD";
    spd.longName = "Vehicle speed";
    spd.rate = 5;
    spd.unit = "Km/h";
    spd.max = 300;
    return {rpm, spd};
}

inline bool WriteRecording(const std::filesystem::path& base, const SRecordingSpec& spec = {}) {
    recording::SHeaderInfo header;
    header.identification = "TEST ";
    header.event = spec.event;
    header.place = spec.place;
    header.vehicle = spec.vehicle;
    header.driver = spec.driver;
    header.dateTime = spec.dateTime;
    const auto channels = TestChannels();
    recording::CRecordingWriter writer(1, header, channels);
    std::vector<std::uint8_t> data;
    for (std::size_t lap = 0; lap < spec.lapTicks.size(); ++lap) {
        const int blocks = (spec.lapTicks[lap] + 99) / 100;
        std::vector<std::vector<std::uint16_t>> samples(channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (int k = 0; k < blocks * channels[c].rate; ++k)
                samples[c].push_back(static_cast<std::uint16_t>(1000 * (lap + 1) + k % 1000));
        const auto bytes = writer.EncodeLap(spec.lapTicks[lap], samples);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return writer.Save(base, data, nullptr);
}

}  // namespace kestomir::testing
