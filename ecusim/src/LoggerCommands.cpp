/*
 * Serves the logger's host commands through the dispatcher. Configuration items fill a byte block,
 * and the last item sets the status from the block's marker. ST and SP switch between logging and
 * stopped, summing elapsed time from the injected clock. The l queries answer with the status or
 * the logged time as eight hex digits. A handler returning nullopt declines the line, while
 * Silent() accepts it with a default answer.
 */
#include "LoggerCommands.h"

#include <string>

#include "HexText.h"

namespace ecusim {

namespace {
CBox::SAnswer Answer(std::string line) { return CBox::SAnswer{true, std::move(line), false}; }
CBox::SAnswer Silent() { return CBox::SAnswer{}; }
// For example, "c" + "05" + "10" + "11223344" makes 13 characters.
constexpr std::size_t kItemLineLength = 1 + 2 + 2 + 8;  // "c", index low, index high, four bytes
constexpr std::size_t kQueryLineLength = 1 + 2;         // "l", character code
constexpr std::uint64_t kStatusQuery = 's';
constexpr std::uint64_t kTimeQuery = 't';
}  // namespace

CLoggerCommands::CLoggerCommands(std::function<TimePoint()> clock)
    : clock_(std::move(clock)), block_(kBlockSize, 0) {}

void CLoggerCommands::Register(CCommandDispatcher& dispatcher) {
    dispatcher.Add("c", [this](std::string_view line) { return Item(line); });
    dispatcher.Add("ST", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        // Only an exact match is taken; "ST" followed by more text is declined.
        if (line != "ST") return std::nullopt;
        // Only a configured (or stopped) logger can start.
        if (status_ == kConfigured || status_ == kStopped) {
            status_ = kLogging;
            loggingSince_ = clock_();
        }
        return Silent();
    });
    dispatcher.Add("SP", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
        if (line != "SP") return std::nullopt;
        if (status_ == kLogging) {
            // Each run is added to the total, so the logged time spans repeated ST/SP pairs until
            // the next configuration.
            loggedBefore_ += clock_() - loggingSince_;
            status_ = kStopped;
        }
        return Silent();
    });
    dispatcher.Add("l", [this](std::string_view line) { return Query(line); });
}

std::optional<CBox::SAnswer> CLoggerCommands::Item(std::string_view line) {
    if (line.size() != kItemLineLength) return std::nullopt;  // the bit-rate commands are shorter
    const auto low = ParseHex(line.substr(1, 2));
    const auto high = ParseHex(line.substr(3, 2));
    const auto bytes = ParseHex(line.substr(5, 8));
    // The length already matches, so malformed hex is consumed silently rather than declined.
    if (!low || !high || !bytes) return Silent();
    // The low byte comes first: low "05" and high "10" give index 0x1005 = 4101.
    const auto index = static_cast<std::uint32_t>(*low | (*high << 8));
    if (index >= kItems) return Silent();
    for (std::uint32_t i = 0; i < 4; ++i)
        block_[4 * index + i] = static_cast<std::uint8_t>(*bytes >> (24 - 8 * i));
    ++itemsReceived_;
    // Only the last index triggers evaluation, whether or not the other items arrived;
    // itemsReceived_ counts every accepted item, repeats included.
    if (index == kItems - 1) {
        // The last item completes the block: a block with its marker configures the logger (a
        // running one stops first).
        std::uint32_t marker = 0;
        for (std::uint32_t i = 0; i < 4; ++i)
            marker |= static_cast<std::uint32_t>(block_[kMarkerOffset + i]) << (8 * i);
        status_ = marker == kMarker ? kConfigured : kNotConfigured;
        // A completed block resets the logged time and replaces any status, including kLogging.
        loggedBefore_ = {};
    }
    return Silent();
}

std::uint32_t CLoggerCommands::LoggedTicks() const {
    auto logged = loggedBefore_;
    if (status_ == kLogging) logged += clock_() - loggingSince_;
    // Hundredths of a second via whole milliseconds: 1234 ms gives 123; a negative span reports 0.
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(logged).count() / 10;
    return static_cast<std::uint32_t>(ticks < 0 ? 0 : ticks);
}

std::optional<CBox::SAnswer> CLoggerCommands::Query(std::string_view line) {
    if (line.size() != kQueryLineLength) return std::nullopt;
    const auto code = ParseHex(line.substr(1, 2));
    if (!code) return std::nullopt;
    // Eight hex digits: while logging, the answer is "00000010".
    if (*code == kStatusQuery) return Answer(FormatHex(status_, 8));
    if (*code == kTimeQuery) return Answer(FormatHex(LoggedTicks(), 8));
    return std::nullopt;  // no such query (nor a file command of this length)
}

}  // namespace ecusim
