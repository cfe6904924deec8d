#pragma once
// The ECU's logger memory taken apart: the control block with the ring positions, the channel
// records, the data ring with its lap markers and the header block; and the recording they make.
// Everything here works on bytes already read and never indexes past them: the images come from
// an outside device and may be damaged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recording/Format.h"
#include "recording/RecordingWriter.h"

namespace vantor::logread {

// What the logger's memory holds and how much of it a download reads.
inline constexpr std::uint32_t kControlBlockMax = 128;
inline constexpr std::uint32_t kChannelRecordMax = 128;
inline constexpr std::uint32_t kChannelRecords = 22;
inline constexpr std::uint32_t kChannelRecordStride = 84;
inline constexpr std::uint32_t kRingMax = 262144;
// The header block's texts end at this byte; nothing after it is used.
inline constexpr std::uint32_t kHeaderBlockUsed = 139;
inline constexpr std::size_t kLapMarkerSize = 16;
inline constexpr std::uint32_t kLapMarkerWord = 0xAAAAAAAAu;

// Channel record fields.
inline constexpr std::size_t kRecordIdSize = 6;
inline constexpr std::size_t kRecordLongName = 6;  // 28 bytes, NUL-padded
inline constexpr std::size_t kRecordLongNameSize = 28;
inline constexpr std::size_t kRecordUnit = 40;  // 8 bytes
inline constexpr std::size_t kRecordUnitSize = 8;
inline constexpr std::size_t kRecordDecimals = 48;
inline constexpr std::size_t kRecordSigned = 49;
inline constexpr std::size_t kRecordMin = 50;  // six big-endian floats: min, max, offset, gain, off2, gain2
inline constexpr std::size_t kRecordRateCode = 74;
inline constexpr std::size_t kRecordSizeText = 75;

// Sampling rate in Hz of a rate code; 0 for a code that names none.
int RateForCode(std::uint8_t code);

struct SLogChannel {
    std::array<std::uint8_t, kChannelRecordMax> record{};  // zero past the bytes read
    std::uint32_t bytesRead = 0;
    std::uint8_t rateCode = 0;
    int rateHz = 0;  // 0: a code that names no rate
    int sampleSize = 1;
};

// A channel record as read (length bytes). Its rate code 0 means unused: nullopt.
std::optional<SLogChannel> ChannelFromRecord(std::span<const std::uint8_t> bytes);

// The part of the ring that holds data: from the read position, count bytes, wrapping at the ring's
// end. Offsets are from the ring's start (the first byte read).
struct SRingExtent {
    std::uint32_t size = 0;
    std::uint32_t readOffset = 0;
    std::uint32_t count = 0;
};
// From the control block (big-endian ring start, read position, write position, ring end). nullopt
// when the positions do not describe a ring inside the ringBytesRead bytes read from its start.
std::optional<SRingExtent> RingExtent(std::span<const std::uint8_t> control, std::uint32_t ringBytesRead);

// The count bytes from the read position, in order.
std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> ring, const SRingExtent& extent);

// A lap's bytes within the unwrapped data: [begin, end).
struct SLapSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};
// Each marker starts a lap after it that ends at the next marker (or the end of the data); laps
// without bytes are dropped, as is anything before the first marker.
std::vector<SLapSpan> FindLaps(std::span<const std::uint8_t> data);

// Where each sample of a one-second row lies: the row holds the slots 0..99 in turn, each with the
// values of the channels due in it, in channel order.
struct SRowPlan {
    std::size_t rowBytes = 0;
    struct SChannelSlots {
        int size = 1;
        int step = 1;                        // slots between samples
        std::vector<std::uint32_t> offsets;  // offset of sample j within the row
    };
    std::vector<SChannelSlots> channels;
};
// nullopt when a channel's rate code names no rate.
std::optional<SRowPlan> PlanRows(const std::vector<SLogChannel>& channels);

// The file header's texts from the header block (zero past the bytes read), each the block's bytes of
// its field including any after a NUL, and the date.
recording::SHeaderInfo HeaderFromBlock(std::span<const std::uint8_t> header, std::int32_t dateTime);
std::vector<recording::SChannelDescriptor> Descriptors(const std::vector<SLogChannel>& channels);

// The recording of the laps: appends each lap to the writer and returns the data file's bytes. A lap
// of D bytes is cut into rows 0 to D / plan.rowBytes, one block each; its time is its bytes at that
// rate in ticks; the last block is padded with zero samples, and samples outside the lap's bytes or
// ticks are zero.
std::vector<std::uint8_t> EncodeLaps(recording::CRecordingWriter& writer, std::span<const std::uint8_t> data,
                                     const std::vector<SLapSpan>& laps, const SRowPlan& plan);

}  // namespace vantor::logread
