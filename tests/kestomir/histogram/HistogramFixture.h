#pragma once
// A small recording for the histogram and XY tests, at 100 values per second: "Rpm" rises by 10 per value,
// "Air" runs 100..149, "Fuel" is 10 and "Air/Fuel" (a channel whose name reads like a formula) is 14, 15,
// 16 in turn. The lap id is added to Rpm in thousands (lap 2 reads 1000 more), so a value tells its lap.
#include <filesystem>
#include <string>
#include <vector>

#include "../TestRecordings.h"
#include "recording/RecordingWriter.h"

namespace kestomir::testing {

inline recording::SChannelDescriptor Channel(const char* id, const char* longName, float max) {
    recording::SChannelDescriptor c;
    c.id = id;
    c.longName = longName;
    c.rate = 100;
    c.min = 0;
    c.max = max;
    c.decimals = 1;
    return c;
}

inline bool WriteHistogramRecording(const std::filesystem::path& base,
                                    std::vector<std::int32_t> lapTicks = {1000, 1000, 1000}) {
    recording::SHeaderInfo header;
    header.identification = "TEST ";
    header.event = "Practice";
    header.place = "Oldtown";
    header.dateTime = 1700000000;
    const std::vector<recording::SChannelDescriptor> channels = {
        Channel("RPM", "Rpm", 12000), Channel("AIR", "Air", 200), Channel("FUE", "Fuel", 20),
        Channel("AFR", "Air/Fuel", 20)};
    recording::CRecordingWriter writer(1, header, channels);
    std::vector<std::uint8_t> data;
    for (std::size_t lap = 0; lap < lapTicks.size(); ++lap) {
        const int n = (lapTicks[lap] + 99) / 100 * 100;
        std::vector<std::vector<std::uint16_t>> samples(channels.size());
        for (int k = 0; k < n; ++k) {
            samples[0].push_back(static_cast<std::uint16_t>(1000 * lap + 10 * (k % 1000)));
            samples[1].push_back(static_cast<std::uint16_t>(100 + k % 50));
            samples[2].push_back(10);
            samples[3].push_back(static_cast<std::uint16_t>(14 + k % 3));
        }
        const auto bytes = writer.EncodeLap(lapTicks[lap], samples);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    return writer.Save(base, data, nullptr);
}

}  // namespace kestomir::testing
