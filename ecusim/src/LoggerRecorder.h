// The ECU side of the data logger: while the box's logger runs, the car is driven in steps of 1/100 s
// and every step's live values go into the logger memory, with a lap marker at each start of logging
// and each crossing of the start line.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ecusim/LoggerMemory.h"

namespace ecusim {

class CLoggerRecorder {
  public:
    // Moves the car on by seconds, refreshes the live values and returns the laps completed so far.
    using Step = std::function<int(double seconds)>;

    explicit CLoggerRecorder(CEcuMemory& memory);

    // The driving model's time passes; logging says whether the box's logger runs, configBlock is the
    // configuration the host sent (its channels become the logger's at each start when they changed).
    void Advance(double seconds, bool logging, const std::vector<std::uint8_t>& configBlock,
                 const Step& step);
    // Logs this many seconds on the ECU's own channel set, as if a session had run before the host came.
    void PreFill(double seconds, const Step& step);

    CLoggerMemory& Memory() { return memory_; }

  private:
    void Log(double seconds, const Step& step);

    CLoggerMemory memory_;
    bool logging_ = false;
    bool configured_ = false;
    std::vector<std::uint8_t> channelPart_;  // the configuration's channels the memory was set up from
    double carry_ = 0;
    int lap_ = 0;
    std::uint32_t lapsMarked_ = 0;
};

// The channels and texts of a logger configuration block (its first 22 channels).
std::vector<SLoggerChannel> ChannelsFromConfiguration(const std::vector<std::uint8_t>& block);
SLoggerHeader HeaderFromConfiguration(const std::vector<std::uint8_t>& block);

}  // namespace ecusim
