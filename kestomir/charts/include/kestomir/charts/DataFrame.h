#pragma once
// One frame of a history chart: lap channels sharing one value axis, with the fields a layout keeps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recording/LapData.h"

namespace kestomir::charts {

class CDataFrame {
  public:
    // The fields in the order a layout writes them.
    std::string key;         // channel key of the first lap channel
    std::int32_t index = 0;  // position in the chart when created
    bool visible = false;
    double top = 0.0;     // value at the top of the axis
    double bottom = 0.0;  // value at the bottom of the axis
    std::uint8_t flag = 0;
    std::string text;         // group name
    double topPercent = 0.0;  // band within the plot height, overlaid mode
    double bottomPercent = 100.0;
    std::array<std::int32_t, 4> rectangle{};  // last drawing rectangle: left, top, right, bottom
    // Beside them.
    bool autorange = false;

    const std::vector<recording::CLapData*>& Channels() const { return channels_; }
    // Adds a lap channel (once); the axis then spans the largest Max and the smallest Min of the
    // descriptors of all its lap channels.
    void AddChannel(recording::CLapData* lap);
    void RemoveChannel(const recording::CLapData* lap);

  private:
    std::vector<recording::CLapData*> channels_;
};

}  // namespace kestomir::charts
