/*
 * Turns a host's logger configuration block into channel and header descriptions, and runs the
 * simulated car in ticks of kTick seconds while the logger runs. Advance either hands the time
 * straight to the step callback when the logger is off, or reconfigures the logger memory when the
 * block's channel records differ from the last ones used. It then marks a lap at each start of
 * logging and passes the time to Log. Log cuts time into whole ticks, keeps the remainder in
 * carry_ for the next call, and samples the memory after every tick. PreFill does the same on the
 * default channel set before any host configuration arrives.
 */
#include "LoggerRecorder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ecusim {

namespace {

// Each sample is taken after one step of this length, so one second of model time gives 100
// samples.
constexpr double kTick = 0.01;
// Configuration block layout (little-endian).
constexpr std::size_t kChannelCountAt = 291;
constexpr std::size_t kRecordsAt = 1315;
constexpr std::size_t kRecordSize = 210;
constexpr std::size_t kMaxConfigured = 71;

// Reads at most width bytes from at and stops at the first NUL or at the end of the block; a field
// starting past the end gives an empty string.
std::string Text(const std::vector<std::uint8_t>& block, std::size_t at, std::size_t width) {
    std::string text;
    for (std::size_t i = at; i < at + width && i < block.size() && block[i] != 0; ++i)
        text.push_back(static_cast<char>(block[i]));
    return text;
}

// Builds the value from the highest byte down, so bytes 0x34 0x12 with bytes = 2 give 0x1234;
// bytes past the end of the block count as zero instead of failing.
std::uint32_t Le(const std::vector<std::uint8_t>& block, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | (at + static_cast<std::size_t>(i) < block.size() ? block[at + i] : 0);
    return value;
}

// The four bytes are taken as the float's bit pattern; memcpy moves the bits without converting
// the value.
float LeFloat(const std::vector<std::uint8_t>& block, std::size_t at) {
    const std::uint32_t bits = Le(block, at, 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Both the parser and Advance take the channel count from here, so the records parsed and the
// bytes compared for change cover the same range.
std::size_t ConfiguredCount(const std::vector<std::uint8_t>& block) {
    return std::min<std::size_t>(Le(block, kChannelCountAt, 2), kMaxConfigured);
}

}  // namespace

std::vector<SLoggerChannel> ChannelsFromConfiguration(const std::vector<std::uint8_t>& block) {
    std::vector<SLoggerChannel> channels;
    // The count is capped again by the logger memory's channel capacity, and a record that does
    // not fit wholly inside the block ends the loop.
    const std::size_t count = std::min<std::size_t>(ConfiguredCount(block), logmem::kChannelCount);
    for (std::size_t i = 0; i < count; ++i) {
        // Records sit back to back, so channel 2 starts at 1315 + 2 * 210 = 1735.
        const std::size_t at = kRecordsAt + kRecordSize * i;
        if (at + kRecordSize > block.size()) break;
        SLoggerChannel c;
        c.id = Text(block, at, 6);
        c.longName = Text(block, at + 21, 28);
        c.unit = Text(block, at + 200, 8);
        // Every field is forced into range: liveOffset at most 127, size 1 only for a stored 1 and
        // 2 for anything else, rate 1..100 Hz, decimals at most 7.
        c.liveOffset = std::min<std::uint32_t>(block[at + 18], 127);
        c.size = block[at + 19] == 1 ? 1 : 2;
        c.isSigned = block[at + 20] != 0;
        c.rateHz = std::clamp<int>(static_cast<int>(Le(block, at + 57, 2)), 1, 100);
        c.decimals = std::min<int>(block[at + 59], 7);
        c.offset = LeFloat(block, at + 174);
        c.gain = LeFloat(block, at + 178);
        c.off2 = LeFloat(block, at + 182);
        c.gain2 = LeFloat(block, at + 186);
        c.max = LeFloat(block, at + 190);
        c.min = LeFloat(block, at + 194);
        channels.push_back(std::move(c));
    }
    return channels;
}

// Six fixed-width, NUL-ended texts at fixed offsets, all ending before the channel count field.
SLoggerHeader HeaderFromConfiguration(const std::vector<std::uint8_t>& block) {
    return {Text(block, 151, 19), Text(block, 171, 7),  Text(block, 179, 4),
            Text(block, 184, 11), Text(block, 196, 34), Text(block, 231, 59)};
}

CLoggerRecorder::CLoggerRecorder(CEcuMemory& memory) : memory_(memory) {}

void CLoggerRecorder::Advance(double seconds, bool logging, const std::vector<std::uint8_t>& configBlock,
                              const Step& step) {
    // With the logger off, the time and any leftover tick fraction go to the model in one step.
    // Clearing logging_ makes the next start mark a lap.
    if (!logging) {
        logging_ = false;
        if (seconds > 0) step(seconds + std::exchange(carry_, 0.0));
        return;
    }
    // A new configuration is a new recording set-up (even one sent while the logger ran); the same one
    // goes on filling the ring.
    const std::size_t end = kRecordsAt + kRecordSize * ConfiguredCount(configBlock);
    // Only the bytes up to the end of the last configured record count, capped at the block size;
    // with 3 channels that is 1315 + 630 = 1945. Changes past that point do not reconfigure the
    // memory.
    const std::size_t length = std::min(end, configBlock.size());
    const bool changed = !configured_ || channelPart_.size() != length ||
                         !std::equal(channelPart_.begin(), channelPart_.end(), configBlock.begin());
    if (changed) {
        memory_.Configure(ChannelsFromConfiguration(configBlock), HeaderFromConfiguration(configBlock));
        channelPart_.assign(configBlock.begin(), configBlock.begin() + static_cast<std::ptrdiff_t>(length));
        configured_ = true;
    }
    // step(0) reads the current lap count without moving the car, so Log only marks a lap when a
    // start line is crossed after this point.
    if (!logging_ || changed) {
        logging_ = true;
        lap_ = step(0);
        memory_.MarkLap(lapsMarked_++);
    }
    Log(seconds, step);
}

// configured_ is cleared so that the first host block always counts as changed, even one matching
// a stored channelPart_.
void CLoggerRecorder::PreFill(double seconds, const Step& step) {
    memory_.Configure(DefaultLoggerChannels(), DefaultLoggerHeader());
    configured_ = false;  // a host's configuration replaces the ECU's own set
    lap_ = step(0);
    memory_.MarkLap(lapsMarked_++);
    Log(seconds, step);
    // The pre-fill's leftover tick fraction is dropped so it does not shift the first live tick.
    carry_ = 0;
}

// The negated test also rejects NaN. In each tick the lap marker is written before the sample, so
// the first sample of a new lap follows its marker.
void CLoggerRecorder::Log(double seconds, const Step& step) {
    if (!(seconds > 0)) return;
    carry_ += seconds;
    // Within a hair of a tick counts as one: steps of 0.25 s must give 25 ticks, not 24.
    while (carry_ >= kTick - 1e-9) {
        // Because of the tolerance, carry_ can dip a hair below zero; that deficit is taken from
        // the next call's time.
        carry_ -= kTick;
        const int lap = step(kTick);
        if (lap != lap_) {
            lap_ = lap;
            memory_.MarkLap(lapsMarked_++);
        }
        memory_.Sample();
    }
}

}  // namespace ecusim
