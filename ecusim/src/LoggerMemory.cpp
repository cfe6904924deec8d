/*
 * Lays the logger out in ECU memory. Configure writes channel records and a header block, then
 * resets the ring. Sample copies live-value bytes into a ring buffer at each channel's rate, and
 * MarkLap inserts lap markers into the same ring. After every append the control block is
 * rewritten with four addresses: ring start, read position, write position and ring end. Configure
 * must run before Sample, since it sets the channel list, the ring positions and the slot counter.
 */
#include "ecusim/LoggerMemory.h"

#include <algorithm>
#include <cstring>

namespace ecusim {

namespace {

// Rates and codes pair by position; a requested rate is rounded down to the largest listed rate
// not above it.
constexpr int kRates[] = {100, 50, 20, 10, 5, 2, 1};
constexpr std::uint8_t kCodes[] = {1, 2, 4, 8, 16, 32, 64};
constexpr std::uint32_t kMarkerWord = 0xAAAAAAAAu;

// The text is cut or zero-padded to exactly width bytes; no terminator is added when the text
// fills the width.
void PokeText(CEcuMemory& memory, std::uint32_t address, const std::string& text, std::size_t width) {
    std::vector<std::uint8_t> bytes(width, 0);
    std::memcpy(bytes.data(), text.data(), std::min(width, text.size()));
    memory.Poke(address, bytes.data(), static_cast<std::uint32_t>(width));
}

// The float's bit pattern is stored as a doubleword, in whatever byte order PokeDWord uses.
void PokeFloat(CEcuMemory& memory, std::uint32_t address, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    memory.PokeDWord(address, bits);
}

SLoggerChannel Channel(const char* id, const char* longName, const char* unit, std::uint32_t offset, int size,
                       int rate, int decimals, bool isSigned, float gain, float min, float max) {
    SLoggerChannel c;
    c.id = id;
    c.longName = longName;
    c.unit = unit;
    c.liveOffset = offset;
    c.size = size;
    c.rateHz = rate;
    c.decimals = decimals;
    c.isSigned = isSigned;
    c.gain = gain;
    c.min = min;
    c.max = max;
    return c;
}

}  // namespace

std::vector<SLoggerChannel> DefaultLoggerChannels() {
    using namespace live;
    return {
        Channel("RPM", "Engine speed", "rpm", kEngineRpm, 2, 20, 0, false, 1.0f, 0, 12000),
        Channel("THROT", "Throttle", "%", kThrottle, 2, 20, 1, false, 0.1f, 0, 100),
        Channel("SPEED", "Vehicle speed", "km/h", kVehicleSpeed, 2, 10, 1, false, 0.1f, 0, 300),
        Channel("GEAR", "Gear", "", kGear, 1, 10, 0, false, 1.0f, 0, 6),
        Channel("WATER", "Water temperature", "degC", kWaterTemp, 2, 1, 1, true, 0.1f, 0, 120),
        Channel("OIL", "Oil temperature", "degC", kOilTemp, 2, 1, 1, true, 0.1f, 0, 140),
        Channel("BATT", "Battery", "V", kBattery, 2, 2, 2, false, 0.001f, 10, 15),
        Channel("LATACC", "Lateral acceleration", "g", kLateralAcc, 2, 50, 2, true, 0.001f, -3, 3),
        Channel("LONACC", "Longitudinal acceleration", "g", kLongitudinalAcc, 2, 50, 2, true, 0.001f, -3, 3),
        Channel("LAMBDA", "Lambda", "", kLambda, 2, 10, 3, false, 0.001f, 0.7f, 1.3f),
        Channel("MAP", "Manifold pressure", "kPa", kManifold, 2, 20, 1, false, 0.1f, 0, 300),
        Channel("IGN", "Ignition advance", "deg", kIgnition, 2, 10, 1, true, 0.1f, -10, 50),
    };
}

SLoggerHeader DefaultLoggerHeader() {
    return {"Simulated test day",
            "DEMO",
            "VTR1",
            "Sim Driver",
            "Vantor demo circuit",
            "Recorded by the simulated ECU's logger"};
}

std::uint8_t LoggerRateCode(int rateHz) {
    for (std::size_t i = 0; i < std::size(kRates); ++i)
        if (rateHz >= kRates[i]) return kCodes[i];
    return 0;
}

CLoggerMemory::CLoggerMemory(CEcuMemory& memory, std::uint32_t ringStart, std::uint32_t ringSize)
    : memory_(memory),
      ringStart_(ringStart),
      ringSize_(std::max<std::uint32_t>(ringSize, 2 * logmem::kLapMarkerSize)) {}

void CLoggerMemory::Configure(const std::vector<SLoggerChannel>& channels, const SLoggerHeader& header) {
    channels_.clear();
    // Every record slot is cleared first, so no records from an earlier, longer list remain.
    std::vector<std::uint8_t> zeros(logmem::kChannelRecordSize * logmem::kChannelCount, 0);
    memory_.Poke(logmem::kChannelRecords, zeros.data(), static_cast<std::uint32_t>(zeros.size()));
    rowBytes_ = 0;
    for (const SLoggerChannel& in : channels) {
        // Channels past kChannelCount are ignored, and a skipped channel (code 0) does not use a
        // slot.
        if (channels_.size() == logmem::kChannelCount) break;
        const std::uint8_t code = LoggerRateCode(in.rateHz);
        if (code == 0) continue;
        SLoggerChannel c = in;
        // Any size other than 1 is treated as 2 bytes.
        c.size = c.size == 1 ? 1 : 2;
        // The rate becomes its code's table rate, so rowBytes_ matches what Sample actually takes.
        for (std::size_t i = 0; i < std::size(kCodes); ++i)
            if (kCodes[i] == code) c.rateHz = kRates[i];
        const std::uint32_t at = logmem::kChannelRecords +
                                 logmem::kChannelRecordSize * static_cast<std::uint32_t>(channels_.size());
        // Record layout: id at 0..5, long name at 6..33, unit at 40..47, decimals at 48,
        // signedness at 49, six floats at 50..73, rate code at 74 and size text at 75..83; bytes
        // 34..39 stay zero.
        PokeText(memory_, at, c.id, 6);
        PokeText(memory_, at + 6, c.longName, 28);
        PokeText(memory_, at + 40, c.unit, 8);
        memory_.PokeByte(at + 48, static_cast<std::uint8_t>(std::clamp(c.decimals, 0, 7)));
        memory_.PokeByte(at + 49, c.isSigned ? 1 : 0);
        const float values[] = {c.min, c.max, c.offset, c.gain, c.off2, c.gain2};
        for (std::size_t i = 0; i < std::size(values); ++i)
            PokeFloat(memory_, at + 50 + 4 * static_cast<std::uint32_t>(i), values[i]);
        memory_.PokeByte(at + 74, code);
        PokeText(memory_, at + 75, c.size == 2 ? "2" : "1", 9);
        // Bytes per second summed over the channels: RPM at 20 Hz with 2 bytes adds 40.
        rowBytes_ += static_cast<std::uint32_t>(c.rateHz * c.size);
        channels_.push_back(std::move(c));
    }
    const std::uint32_t h = logmem::kHeaderBlock;
    std::vector<std::uint8_t> blank(logmem::kHeaderBlockSize, 0);
    // The whole block is blanked first, so shorter texts leave zeros after their fields.
    memory_.Poke(h, blank.data(), logmem::kHeaderBlockSize);
    PokeText(memory_, h, header.event, 19);
    PokeText(memory_, h + 20, header.track, 7);
    PokeText(memory_, h + 27, header.vehicle, 4);
    PokeText(memory_, h + 33, header.driver, 11);
    PokeText(memory_, h + 45, header.place, 34);
    PokeText(memory_, h + 80, header.notes, 59);
    // Reconfiguring empties the ring and restarts the byte count and the slot counter.
    read_ = write_ = 0;
    written_ = 0;
    slot_ = 0;
    WriteControl();
}

void CLoggerMemory::MarkLap(std::uint32_t lapNumber) {
    // Marker layout: the marker word at 0..3 and again at 12..15, the lap number big-endian at
    // 4..7, the low 16 bits of written_ big-endian at 8..9, byte 10 zero and byte 11 set to 1.
    std::uint8_t marker[logmem::kLapMarkerSize] = {};
    for (int i = 0; i < 4; ++i) {
        marker[i] = static_cast<std::uint8_t>(kMarkerWord >> (24 - 8 * i));
        marker[12 + i] = marker[i];
    }
    // The stamp: the lap number and how far into the ring the lap starts.
    for (int i = 0; i < 4; ++i) marker[4 + i] = static_cast<std::uint8_t>(lapNumber >> (24 - 8 * i));
    marker[8] = static_cast<std::uint8_t>(written_ >> 8);
    marker[9] = static_cast<std::uint8_t>(written_);
    marker[11] = 0x01;
    Append(marker, logmem::kLapMarkerSize);
    // Slot 0 is a multiple of every step, so the first row after a marker holds every channel.
    slot_ = 0;
}

void CLoggerMemory::Sample() {
    // Sized for every channel at 2 bytes, the most a row can hold.
    std::uint8_t row[2 * logmem::kChannelCount];
    std::uint32_t count = 0;
    for (const SLoggerChannel& c : channels_) {
        // Calls are counted modulo 100: 50 Hz gives step 2 and 1 Hz gives step 100, so slot 10
        // takes the channels at 10 Hz and faster.
        const auto step = static_cast<std::uint32_t>(100 / c.rateHz);
        if (slot_ % step != 0) continue;
        for (int i = 0; i < c.size; ++i)
            row[count++] =
                memory_.ReadByte(kLiveValues + c.liveOffset + static_cast<std::uint32_t>(i)).value_or(0);
    }
    // A slot where no channel is due appends nothing and leaves the control block unchanged.
    if (count > 0) Append(row, count);
    slot_ = (slot_ + 1) % 100;
}

std::uint32_t CLoggerMemory::ReadPosition() const { return ringStart_ + read_; }
std::uint32_t CLoggerMemory::WritePosition() const { return ringStart_ + write_; }

void CLoggerMemory::Append(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        memory_.PokeByte(ringStart_ + write_, bytes[i]);
        // The write position wraps: in a 32-byte ring, position 31 moves on to 0.
        write_ = (write_ + 1) % ringSize_;
        // Full: the oldest byte goes, so the read position never meets the write position.
        if (write_ == read_) read_ = (read_ + 1) % ringSize_;
    }
    // The count covers every byte appended since Configure, overwritten ones included; markers
    // stamp its low 16 bits.
    written_ += count;
    WriteControl();
}

void CLoggerMemory::WriteControl() {
    memory_.PokeDWord(logmem::kControlBlock, ringStart_);
    memory_.PokeDWord(logmem::kControlBlock + 4, ringStart_ + read_);
    memory_.PokeDWord(logmem::kControlBlock + 8, ringStart_ + write_);
    // The fourth word is the address one past the end of the ring.
    memory_.PokeDWord(logmem::kControlBlock + 12, ringStart_ + ringSize_);
}

}  // namespace ecusim
