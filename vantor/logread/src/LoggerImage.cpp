/*
 * Turns a logger's byte image into recording data. ChannelFromRecord reads channel records, and
 * PlanRows lays them out as one second's row of interleaved samples. RingExtent reads the ring's
 * control words, and Unwrap copies the live bytes out in order. FindLaps cuts those bytes at lap
 * markers, and EncodeLaps reads each lap by the row plan and passes per-channel samples to the
 * recording writer. HeaderFromBlock and Descriptors fill the header and channel descriptions. A
 * plan therefore needs its channels first, and laps need the unwrapped data.
 */
#include "vantor/logread/LoggerImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vantor::logread {
namespace {

// Reads a big-endian word, giving 0 when fewer than four bytes remain; for example, bytes 00 00 01
// 02 give 258.
std::uint32_t BigU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return 0;
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Copies the word's bits into a float rather than converting the number, so the record's IEEE bits
// stand as they are; an out-of-range read gives 0.0f.
float BigFloat(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint32_t bits = BigU32(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A fixed field of a record or block: its bytes up to the first NUL.
std::string Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::string text;
    for (std::size_t i = at; i < at + width && i < bytes.size() && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

// Empty text counts as printable; control bytes and DEL fail, while bytes from 0x80 up pass.
bool Printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u != 0x7F;
    });
}

// Unlike BigU32 it has no bounds check, so callers must keep at + 4 within data.
std::uint32_t LapMarkerWord(std::span<const std::uint8_t> data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

}  // namespace

// Each code is one bit; any other value, combined bits included, gives 0, which PlanRows rejects.
int RateForCode(std::uint8_t code) {
    switch (code) {
        case 1:
            return 100;
        case 2:
            return 50;
        case 4:
            return 20;
        case 8:
            return 10;
        case 16:
            return 5;
        case 32:
            return 2;
        case 64:
            return 1;
        default:
            return 0;
    }
}

std::optional<SLogChannel> ChannelFromRecord(std::span<const std::uint8_t> bytes) {
    SLogChannel channel;
    // A short record fills only its first bytesRead bytes; longer input is cut at
    // kChannelRecordMax.
    channel.bytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), kChannelRecordMax));
    std::copy_n(bytes.begin(), channel.bytesRead, channel.record.begin());
    channel.rateCode = channel.record[kRecordRateCode];
    // Rate code 0 marks a record with no channel.
    if (channel.rateCode == 0) return std::nullopt;
    channel.rateHz = RateForCode(channel.rateCode);
    // The size is a number text after the rate code ("0x" hexadecimal, a leading 0 octal), read
    // only within the bytes the record has; 2 means two bytes, anything else one.
    const std::size_t width = channel.bytesRead > kRecordSizeText ? channel.bytesRead - kRecordSizeText : 0;
    const std::string text = Field(channel.record, kRecordSizeText, width);
    char* end = nullptr;
    // Base 0 lets strtol take the prefix: "0x2", "02" and "2" all give 2 and two-byte samples,
    // while "0x10" gives 16 and one byte.
    const long size = text.empty() ? 0 : std::strtol(text.c_str(), &end, 0);
    channel.sampleSize = size == 2 ? 2 : 1;
    return channel;
}

std::optional<SRingExtent> RingExtent(std::span<const std::uint8_t> control, std::uint32_t ringBytesRead) {
    const std::uint32_t start = BigU32(control, 0);
    const std::uint32_t read = BigU32(control, 4);
    const std::uint32_t write = BigU32(control, 8);
    const std::uint32_t end = BigU32(control, 12);
    // The control words are start, read, write and end; the ring must be non-empty, fit in the
    // bytes read, and hold both pointers inside it.
    if (start >= end || end - start > ringBytesRead) return std::nullopt;
    if (read < start || read > end || write < start || write > end) return std::nullopt;
    SRingExtent extent;
    extent.size = end - start;
    // The modulo maps a pointer equal to end to offset 0. Example: start 100, end 200, read 180,
    // write 120 give size 100, readOffset 80, writeOffset 20 and count 20 + 100 - 80 = 40; equal
    // offsets give count 0.
    extent.readOffset = (read - start) % extent.size;
    const std::uint32_t writeOffset = (write - start) % extent.size;
    extent.count = writeOffset >= extent.readOffset ? writeOffset - extent.readOffset
                                                    : writeOffset + extent.size - extent.readOffset;
    return extent;
}

std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> ring, const SRingExtent& extent) {
    std::vector<std::uint8_t> data;
    // An inconsistent extent yields empty data rather than a read outside the ring.
    if (extent.size == 0 || extent.size > ring.size() || extent.readOffset >= extent.size ||
        extent.count > extent.size)
        return data;
    data.reserve(extent.count);
    // Copies from readOffset to the ring's end, then wraps to its start. With readOffset 80, count
    // 40 and size 100, bytes 80–99 come first, then bytes 0–19.
    const std::size_t first = std::min<std::size_t>(extent.count, extent.size - extent.readOffset);
    data.insert(data.end(), ring.begin() + extent.readOffset, ring.begin() + extent.readOffset + first);
    data.insert(data.end(), ring.begin(), ring.begin() + (extent.count - first));
    return data;
}

std::vector<SLapSpan> FindLaps(std::span<const std::uint8_t> data) {
    std::vector<std::size_t> markers;
    // memchr jumps to each 0xAA byte; the search length stops where a marker starting there would
    // no longer fit.
    for (std::size_t at = 0; at + kLapMarkerSize <= data.size();) {
        const auto* hit = static_cast<const std::uint8_t*>(
            std::memchr(data.data() + at, 0xAA, data.size() - kLapMarkerSize + 1 - at));
        if (hit == nullptr) break;
        at = static_cast<std::size_t>(hit - data.data());
        if (LapMarkerWord(data, at) == kLapMarkerWord && LapMarkerWord(data, at + 12) == kLapMarkerWord) {
            markers.push_back(at);
            at += kLapMarkerSize;  // a marker's own bytes never start another
        } else {
            ++at;
        }
    }
    std::vector<SLapSpan> laps;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const std::size_t begin = markers[i] + kLapMarkerSize;
        // A lap runs from just after its marker to the next marker or the data's end. Bytes before
        // the first marker belong to no lap, and empty laps are dropped.
        const std::size_t end = i + 1 < markers.size() ? markers[i + 1] : data.size();
        if (end > begin) laps.push_back({begin, end});
    }
    return laps;
}

// Walks every tick slot of one second, giving each channel a sample in channel order whenever its
// step divides the slot. Each sample's byte offset within the row is stored per channel.
std::optional<SRowPlan> PlanRows(const std::vector<SLogChannel>& channels) {
    SRowPlan plan;
    plan.channels.resize(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // One channel with an unknown rate fails the whole plan.
        if (channels[c].rateHz <= 0) return std::nullopt;
        plan.channels[c].size = channels[c].sampleSize;
        plan.channels[c].step = recording::kTicksPerSecond / channels[c].rateHz;
        plan.channels[c].offsets.reserve(static_cast<std::size_t>(channels[c].rateHz));
    }
    std::size_t offset = 0;
    for (int slot = 0; slot < recording::kTicksPerSecond; ++slot) {
        for (SRowPlan::SChannelSlots& channel : plan.channels) {
            if (slot % channel.step != 0) continue;
            channel.offsets.push_back(static_cast<std::uint32_t>(offset));
            offset += static_cast<std::size_t>(channel.size);
        }
    }
    // A row's size is the sum over channels of sample size times sample count.
    plan.rowBytes = offset;
    return plan;
}

recording::SHeaderInfo HeaderFromBlock(std::span<const std::uint8_t> header, std::int32_t dateTime) {
    // Each text goes into the header file byte for byte, whatever follows its end: readers stop at the
    // first NUL, and the header stays the block's own.
    const auto bytes = [header](std::size_t at, std::size_t width) {
        std::string text(width, '\0');
        // Past the block's end, the field's remaining bytes stay NUL.
        for (std::size_t i = 0; i < width && at + i < header.size(); ++i)
            text[i] = static_cast<char>(header[at + i]);
        return text;
    };
    recording::SHeaderInfo info;
    info.dateTime = dateTime;
    info.event = bytes(0, 19);
    info.trackName = bytes(20, 7);
    info.vehicle = bytes(27, 4);
    info.driver = bytes(33, 11);
    info.place = bytes(45, 34);
    info.notes = bytes(80, 59);
    return info;
}

std::vector<recording::SChannelDescriptor> Descriptors(const std::vector<SLogChannel>& channels) {
    std::vector<recording::SChannelDescriptor> out;
    out.reserve(channels.size());
    for (const SLogChannel& channel : channels) {
        const std::span<const std::uint8_t> r(channel.record);
        recording::SChannelDescriptor d;
        // The record's decimals byte feeds both the table attributes and decimals.
        d.tableAttributes = {0, 0, static_cast<std::uint8_t>(channel.sampleSize), r[kRecordDecimals]};
        d.id = Field(r, 0, kRecordIdSize);
        d.tableId = d.id;
        d.rate = channel.rateHz;
        d.tableRate = channel.rateHz;
        d.decimals = r[kRecordDecimals];
        d.signedByte = r[kRecordSigned] != 0 ? 1 : 0;
        // Every window of the log analysis program names a channel by its long name, so a record
        // without a readable one is named by its ID.
        const std::string longName = Field(r, kRecordLongName, kRecordLongNameSize);
        d.longName = !longName.empty() && Printable(longName) ? longName : d.id;
        // Six big-endian floats follow each other from kRecordMin: min, max, offset, gain, off2
        // and gain2.
        d.min = BigFloat(r, kRecordMin);
        d.max = BigFloat(r, kRecordMin + 4);
        d.offset = BigFloat(r, kRecordMin + 8);
        d.gain = BigFloat(r, kRecordMin + 12);
        d.off2 = BigFloat(r, kRecordMin + 16);
        d.gain2 = BigFloat(r, kRecordMin + 20);
        d.unit = Field(r, kRecordUnit, kRecordUnitSize);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<std::uint8_t> EncodeLaps(recording::CRecordingWriter& writer, std::span<const std::uint8_t> data,
                                     const std::vector<SLapSpan>& laps, const SRowPlan& plan) {
    std::vector<std::uint8_t> out;
    // A zero-byte row has nothing to read and would divide by zero below.
    if (plan.rowBytes == 0) return out;
    std::size_t blockBytes = 0;
    for (const SRowPlan::SChannelSlots& channel : plan.channels)
        blockBytes += recording::kChunkHeaderSize + 2 * channel.offsets.size();
    std::size_t total = 0;
    for (const SLapSpan& lap : laps)
        if (lap.end > lap.begin) total += ((lap.end - lap.begin) / plan.rowBytes + 1) * blockBytes;
    out.reserve(total);
    std::vector<std::vector<std::uint16_t>> samples(plan.channels.size());
    for (const SLapSpan& lap : laps) {
        if (lap.end > data.size() || lap.begin >= lap.end) continue;
        const std::span<const std::uint8_t> bytes = data.subspan(lap.begin, lap.end - lap.begin);
        const std::uint64_t length = bytes.size();
        const std::uint64_t rows = length / plan.rowBytes;
        // Ticks scale the lap length to seconds of rows. With rowBytes 300 and a 750-byte lap,
        // rows is 2 and ticks is 2.5 seconds' worth, so row 2 is read only up to its half-second.
        const std::uint64_t ticks = length * recording::kTicksPerSecond / plan.rowBytes;
        for (std::size_t c = 0; c < plan.channels.size(); ++c) {
            const SRowPlan::SChannelSlots& channel = plan.channels[c];
            std::vector<std::uint16_t>& own = samples[c];
            // Slots that are never read, past the ticks or the lap's bytes, stay 0.
            own.assign((rows + 1) * channel.offsets.size(), 0);
            for (std::uint64_t r = 0; r <= rows; ++r) {
                const std::uint64_t rowStart = r * plan.rowBytes;
                for (std::size_t j = 0; j < channel.offsets.size(); ++j) {
                    // Samples are in time order within a row, so the first one at or past the
                    // lap's tick count ends the row.
                    if (r * recording::kTicksPerSecond + j * static_cast<std::uint64_t>(channel.step) >=
                        ticks)
                        break;
                    const std::uint64_t at = rowStart + channel.offsets[j];
                    // A sample that would run past the lap's bytes ends the row as well.
                    if (at + static_cast<std::uint64_t>(channel.size) > length) break;
                    own[r * channel.offsets.size() + j] =
                        channel.size == 2
                            ? static_cast<std::uint16_t>((std::uint16_t{bytes[at]} << 8) | bytes[at + 1])
                            : bytes[at];
                }
            }
        }
        // Rows 0 to rows: one block more than the lap's whole rows, even when its ticks end on a second.
        writer.EncodeLapInto(out, static_cast<std::int32_t>(std::min<std::uint64_t>(ticks, INT32_MAX)),
                             static_cast<std::int32_t>(std::min<std::uint64_t>(rows + 1, INT32_MAX)),
                             samples);
    }
    return out;
}

}  // namespace vantor::logread
