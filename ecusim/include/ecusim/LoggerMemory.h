// The ECU's logger memory: what a host reads to rebuild the logger's recordings.
//
// Control block: four big-endian ECU addresses (ring start, read position, write position, ring end).
// Channel records: 22 records of 84 bytes; a record whose rate code (byte 74) is 0 is unused.
//   0-5 ID (NUL-padded), 6-33 long name, 40-47 unit, 48 decimal places, 49 signed flag,
//   50-73 six big-endian floats (min, max, offset, gain, offset 2, gain 2), 74 rate code
//   (1 = 100 Hz, 2 = 50, 4 = 20, 8 = 10, 16 = 5, 32 = 2, 64 = 1), 75-83 the sample size as text ("1", "2").
// Header block: the recording's texts at 0 (event, 19), 20 (track, 7), 27 (vehicle, 4), 33 (driver, 11),
//   45 (place, 34) and 80 (notes, 59).
// Ring: the samples of each 1/100 s in turn (the channels due in that slot, in channel order, big-endian),
//   and a 16-byte lap marker (0xAAAAAAAA, a stamp, 0xAAAAAAAA) where each lap starts; the slots count
//   from 0 again after a marker. When the ring is full the oldest bytes go (the read position moves on).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ecusim/EcuMemory.h"

namespace ecusim {

namespace logmem {
inline constexpr std::uint32_t kControlBlock = 0x00048200;
inline constexpr std::uint32_t kControlBlockSize = 16;
inline constexpr std::uint32_t kChannelRecords = 0x00048400;
inline constexpr std::uint32_t kChannelRecordSize = 84;
inline constexpr std::uint32_t kChannelCount = 22;
inline constexpr std::uint32_t kHeaderBlock = 0x00048C00;
inline constexpr std::uint32_t kHeaderBlockSize = 0x100;
inline constexpr std::uint32_t kRingStart = 0x00049000;
inline constexpr std::uint32_t kRingSize = 0x00030000;
inline constexpr std::uint32_t kLapMarkerSize = 16;
}  // namespace logmem

// One recorded channel: where its value sits among the live values and how it is described.
struct SLoggerChannel {
    std::string id;        // up to 6 characters
    std::string longName;  // up to 28
    std::string unit;      // up to 8
    std::uint32_t liveOffset = 0;
    int size = 2;  // bytes, 1 or 2
    int rateHz = 10;
    int decimals = 0;
    bool isSigned = false;
    float min = 0, max = 0, offset = 0, gain = 1, off2 = 0, gain2 = 0;
};

struct SLoggerHeader {
    std::string event, track, vehicle, driver, place, notes;
};

// The example ECU's own set: its live values at the rates a data engineer would pick.
std::vector<SLoggerChannel> DefaultLoggerChannels();
SLoggerHeader DefaultLoggerHeader();

// The rate code of a rate in Hz (the highest code not above it); 0 below 1 Hz.
std::uint8_t LoggerRateCode(int rateHz);

// Writes the logger's memory as the ECU's firmware does.
class CLoggerMemory {
  public:
    explicit CLoggerMemory(CEcuMemory& memory, std::uint32_t ringStart = logmem::kRingStart,
                           std::uint32_t ringSize = logmem::kRingSize);

    // A new set-up: channel records (at most 22 are kept; rates rounded down to one the logger has),
    // header block, and an empty ring.
    void Configure(const std::vector<SLoggerChannel>& channels, const SLoggerHeader& header);
    const std::vector<SLoggerChannel>& Channels() const { return channels_; }

    // A lap starts here: a marker, and the next sample is slot 0 of a row.
    void MarkLap(std::uint32_t lapNumber);
    // One 1/100 s: the values due in the current slot, taken from the live values.
    void Sample();

    std::uint32_t ReadPosition() const;
    std::uint32_t WritePosition() const;
    // Bytes ever written into the ring (so tests can tell it wrapped).
    std::uint64_t BytesWritten() const { return written_; }
    // Bytes of one second of samples.
    std::uint32_t RowBytes() const { return rowBytes_; }

  private:
    void Append(const std::uint8_t* bytes, std::uint32_t count);
    void WriteControl();

    CEcuMemory& memory_;
    std::uint32_t ringStart_;
    std::uint32_t ringSize_;
    std::uint32_t read_ = 0;  // offsets from ringStart_
    std::uint32_t write_ = 0;
    std::uint64_t written_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t rowBytes_ = 0;
    std::vector<SLoggerChannel> channels_;
};

}  // namespace ecusim
