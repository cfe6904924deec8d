// The box's data logger as far as the host configures and drives it: the configuration items
// ("c" with an index and four bytes), start and stop ("ST", "SP") and the queries ("l" with a
// character code: "s" status, "t" time).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "CommandDispatcher.h"

namespace ecusim {

class CLoggerCommands {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // The configuration block: items of 4 bytes, the last of which completes it.
    static constexpr std::uint32_t kItems = 4201;
    static constexpr std::uint32_t kBlockSize = kItems * 4;
    // Marker a complete block carries (little-endian at this offset).
    static constexpr std::uint32_t kMarkerOffset = 16796;
    static constexpr std::uint32_t kMarker = 0x5555AAAA;

    // Status codes the "s" query reports.
    enum EStatus : std::uint32_t {
        kNotConfigured = 0,
        kConfigured = 6,
        kLogging = 16,
        kStopped = 18,
    };

    explicit CLoggerCommands(std::function<TimePoint()> clock);

    void Register(CCommandDispatcher& dispatcher);

    const std::vector<std::uint8_t>& Block() const { return block_; }
    std::uint32_t ItemsReceived() const { return itemsReceived_; }
    std::uint32_t Status() const { return status_; }

  private:
    std::optional<CBox::SAnswer> Item(std::string_view line);
    std::optional<CBox::SAnswer> Query(std::string_view line);
    // Logged time in hundredths of a second.
    std::uint32_t LoggedTicks() const;

    std::function<TimePoint()> clock_;
    std::vector<std::uint8_t> block_;
    std::uint32_t itemsReceived_ = 0;
    std::uint32_t status_ = kNotConfigured;
    TimePoint loggingSince_{};
    std::chrono::steady_clock::duration loggedBefore_{};
};

}  // namespace ecusim
