#pragma once
// A small recording for the numbers' tests, written with the recording library.
#include <filesystem>
#include <vector>

#include "recording/RecordingWriter.h"

namespace kestomir::testing {

// Two channels at 100 per second: "RPM" counts 0, 1, 2 ... and "TPS" (gain 0.25, 2 decimals) a quarter of
// that. Lap 1 lasts 8345 ticks, lap 2 three ticks.
inline bool WriteSmallRecording(const std::filesystem::path& base) {
    recording::SHeaderInfo header;
    header.identification = "TEST ";
    header.event = "Practice";
    header.place = "Oldtown Ring";
    header.trackName = "OLDTWN";
    header.vehicle = "V1";
    header.driver = "Ann";
    header.dateTime = 1700000000;  // 14 Nov 23 22:13 UTC
    recording::SChannelDescriptor rpm, tps;
    rpm.id = "RPM";
    rpm.longName = "Engine speed";
    rpm.rate = 100;
    tps.id = "TPS";
    tps.longName = "Throttle";
    tps.rate = 100;
    tps.gain = 0.25f;
    tps.decimals = 2;
    const std::vector<recording::SChannelDescriptor> channels = {rpm, tps};
    recording::CRecordingWriter writer(1, header, channels);
    std::vector<std::uint8_t> data;
    for (const std::int32_t ticks : {8345, 3}) {
        const int blocks = (ticks + 99) / 100;
        std::vector<std::vector<std::uint16_t>> samples(2);
        for (int k = 0; k < blocks * 100; ++k) {
            samples[0].push_back(static_cast<std::uint16_t>(k));
            samples[1].push_back(static_cast<std::uint16_t>(k));
        }
        const auto bytes = writer.EncodeLap(ticks, samples);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return writer.Save(base, data, nullptr);
}

}  // namespace kestomir::testing
