// What the box's logger records between "ST" and "SP": the driving model's values, tick by tick
// (1/100 s), split into laps where the car crosses the line, written as a recording into the box's
// file storage when logging stops.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "LogFileStore.h"
#include "common/DrivingModel.h"
#include "recording/Format.h"

namespace ecusim {

class CLogRecorder {
  public:
    // Two hours: a longer run keeps its first two hours.
    static constexpr std::int64_t kMaxTicks = 2 * 3600 * 100;

    explicit CLogRecorder(CLogFileStore& store);

    static std::vector<recording::SChannelDescriptor> Channels();

    void Start(std::int32_t dateTime);
    bool Recording() const { return recording_; }
    // The car drove for seconds ending in state.
    void Sample(const common::SDriveState& state, double seconds);
    // Ends the run and writes it; the base path written, or nullopt (nothing recorded, no storage,
    // or a failed write, with error set).
    std::optional<std::filesystem::path> Stop(std::string* error);
    std::int64_t Ticks() const { return ticks_; }

  private:
    void EndLap();

    CLogFileStore& store_;
    std::vector<recording::SChannelDescriptor> channels_;
    bool recording_ = false;
    std::int32_t dateTime_ = 0;
    double pendingSeconds_ = 0;
    std::int64_t ticks_ = 0;
    int lap_ = -1;
    std::int32_t lapTicks_ = 0;
    std::vector<std::vector<std::uint16_t>> samples_;
    std::vector<std::int32_t> lapTicksDone_;
    std::vector<std::vector<std::vector<std::uint16_t>>> laps_;
};

}  // namespace ecusim
