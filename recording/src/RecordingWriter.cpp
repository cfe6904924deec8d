/*
 * Builds a two-file recording: lap samples go into blocks of per-channel chunks, and a separate
 * header file holds the file header, channel table, descriptors and lap table. The constructor
 * sets each channel's table defaults and a running chunk offset. Each Encode call appends one
 * lap's blocks to a caller's buffer and records a lap entry whose start is counted in 16-bit words
 * over all data encoded before it. HeaderFileBytes reads those entries, so every lap must be
 * encoded through this writer, in file order, before the header is built. Save runs Check, then
 * commits the data file before writing the header file.
 */
#include "recording/RecordingWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/AtomicFile.h"
#include "common/SafeFile.h"
#include "recording/ByteWriter.h"

namespace recording {

// Chunk offsets accumulate per channel: for table rates 10 and 20, the offsets are 0 and
// kChunkHeaderSize + 20.
CRecordingWriter::CRecordingWriter(int versionCode, SHeaderInfo header,
                                   std::vector<SChannelDescriptor> channels)
    : versionCode_(versionCode), header_(std::move(header)), channels_(std::move(channels)) {
    // The identification is cut to 35 characters before the version text is appended, so long
    // titles never push the version text out.
    header_.identification = header_.identification.substr(0, 35) + VersionText(versionCode);
    std::size_t offset = 0;
    for (SChannelDescriptor& c : channels_) {
        // The table ID defaults to the first 6 characters of the ID, which fits the 6-character
        // limit that Check enforces.
        if (c.tableId.empty()) c.tableId = c.id.substr(0, 6);
        // A table rate of zero or less falls back to the channel rate; Check later refuses any
        // table rate that differs from the rate.
        if (c.tableRate <= 0) c.tableRate = c.rate;
        c.chunkOffset = offset;
        // std::max keeps a negative rate from wrapping to a huge size_t in the offset sum.
        offset += kChunkHeaderSize + 2 * static_cast<std::size_t>(std::max(c.tableRate, 0));
    }
}

// This also clears the version text the constructor appended; Check accepts it only with version
// code 0.
void CRecordingWriter::LeaveIdentificationEmpty() {
    emptyIdentification_ = true;
    header_.identification.clear();
}

// Rules are tested in a fixed order, and only the first failure's message goes to error, when
// error is non-null.
bool CRecordingWriter::Check(std::string* error) const {
    const auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    const std::optional<SLayout> layout = LayoutForVersionCode(versionCode_);
    if (!layout) return fail("Unknown layout version " + std::to_string(versionCode_) + " (0 or 1)");
    if (emptyIdentification_ && versionCode_ != 0)
        return fail("Only a layout 0 recording may have an empty identification");
    if (static_cast<int>(channels_.size()) > layout->maxChannels)
        return fail("Layout " + std::to_string(versionCode_) + " holds at most " +
                    std::to_string(layout->maxChannels) + " channels, not " +
                    std::to_string(channels_.size()));
    for (const SChannelDescriptor& c : channels_)
        if (c.id.size() > 6 || c.tableId.size() > 6)
            return fail("Channel ID \"" + c.id + "\" is longer than the 6 characters of the channel table");
    // This also catches a table rate that was set explicitly to something other than the rate.
    for (const SChannelDescriptor& c : channels_)
        if (!IsValidRate(c.rate) || c.tableRate != c.rate)
            return fail("Channel " + c.id + " has a rate of " + std::to_string(c.rate) +
                        " per second; rates must divide 100");
    if (laps_.size() > static_cast<std::size_t>(kMaxLaps))
        return fail("A recording holds at most " + std::to_string(kMaxLaps) + " laps");
    return true;
}

// Bytes in one block: each channel's chunk header plus two bytes per sample per second. For rates
// 10 and 50, this is 2 * kChunkHeaderSize + 120.
std::size_t CRecordingWriter::BlockSize() const {
    std::size_t size = 0;
    for (const SChannelDescriptor& c : channels_)
        size += kChunkHeaderSize + 2 * static_cast<std::size_t>(c.rate);
    return size;
}

std::vector<std::uint8_t> CRecordingWriter::EncodeLap(
    std::int32_t ticks, const std::vector<std::vector<std::uint16_t>>& samples) {
    std::vector<std::uint8_t> out;
    EncodeLapInto(out, ticks, samples);
    return out;
}

// The block count is the ticks rounded up to whole seconds: ticks worth 2.5 seconds give 3 blocks.
// Negative ticks become 0, which gives no blocks but still adds a lap entry.
void CRecordingWriter::EncodeLapInto(std::vector<std::uint8_t>& out, std::int32_t ticks,
                                     const std::vector<std::vector<std::uint16_t>>& samples) {
    ticks = std::max<std::int32_t>(ticks, 0);
    Encode(out, ticks, (ticks + kTicksPerSecond - 1) / kTicksPerSecond, samples, false);
}

// The caller's block count is used only when it is at least enough to cover the ticks.
void CRecordingWriter::EncodeLapInto(std::vector<std::uint8_t>& out, std::int32_t ticks, std::int32_t blocks,
                                     const std::vector<std::vector<std::uint16_t>>& samples) {
    ticks = std::max<std::int32_t>(ticks, 0);
    Encode(out, ticks, std::max(blocks, (ticks + kTicksPerSecond - 1) / kTicksPerSecond), samples, false);
}

// Streamed laps set shortRows, so samples at or past the tick count are left out of the file.
std::vector<std::uint8_t> CRecordingWriter::EncodeStreamedLap(
    std::int32_t ticks, std::int32_t blocks, const std::vector<std::vector<std::uint16_t>>& samples) {
    ticks = std::max<std::int32_t>(ticks, 0);
    blocks = std::max(blocks, (ticks + kTicksPerSecond - 1) / kTicksPerSecond);
    std::vector<std::uint8_t> out;
    Encode(out, ticks, blocks, samples, true);
    return out;
}

// Every block holds one chunk per channel: block index, lap number, channel index, then rate
// samples. Sample j of block b comes from samples[c][b * rate + j]; a missing channel vector or
// index writes 0. The lap number is the count of laps already encoded.
void CRecordingWriter::Encode(std::vector<std::uint8_t>& out, std::int32_t ticks, std::int32_t blocks,
                              const std::vector<std::vector<std::uint16_t>>& samples, bool shortRows) {
    const auto lapNumber = static_cast<std::int16_t>(laps_.size());
    // Sized once: the field writes below then land inside it instead of growing it two bytes at a time.
    const std::size_t first = out.size();
    // Pre-sizing fills the buffer with zeros, so any slot that is never written reads as 0.
    out.resize(first + static_cast<std::size_t>(blocks) * BlockSize(), 0);
    std::size_t at = first;
    CByteWriter w(out);
    for (std::int32_t b = 0; b < blocks; ++b) {
        for (std::size_t c = 0; c < channels_.size(); ++c) {
            const int rate = channels_[c].rate;
            w.I16(at, static_cast<std::int16_t>(b));
            w.I16(at + 2, lapNumber);
            w.I16(at + 4, static_cast<std::int16_t>(c));
            at += kChunkHeaderSize;
            const std::vector<std::uint16_t>* own = c < samples.size() ? &samples[c] : nullptr;
            // step is the number of ticks between samples, so sample j sits at tick b *
            // kTicksPerSecond + j * step.
            const int step = rate > 0 ? kTicksPerSecond / rate : 1;
            for (int j = 0; j < rate; ++j, at += 2) {
                // A dropped sample ends that chunk without advancing at, so the next chunk starts
                // right after the last sample written. The 64-bit product avoids int overflow in
                // long laps.
                if (shortRows && std::int64_t{b} * kTicksPerSecond + std::int64_t{j} * step >= ticks) break;
                const std::size_t k = static_cast<std::size_t>(b) * static_cast<std::size_t>(rate) +
                                      static_cast<std::size_t>(j);
                w.U16(at, own && k < own->size() ? (*own)[k] : 0);
            }
        }
    }
    // Without shortRows, at has reached the full pre-sized length, so this resize changes nothing.
    out.resize(at);  // streamed rows end short
    SLapRecord lap;
    lap.blocks = blocks;
    lap.lapNumber = lapNumber;
    lap.lapNumberCopy = lapNumber;
    lap.ticks = ticks;
    // dataBytes_ counts bytes from every Encode call, including EncodeLap's fresh vectors. A start
    // is only correct when the caller stores the laps back to back in encoding order.
    lap.startWords = static_cast<std::int32_t>(dataBytes_ / 2);
    laps_.push_back(lap);
    dataBytes_ += out.size() - first;
}

// An unknown version code falls back to a default SLayout. Each channel-table entry holds 4
// attribute bytes, a 6-character space-padded ID and a 16-bit rate.
std::vector<std::uint8_t> CRecordingWriter::HeaderFileBytes() const {
    const SLayout layout = LayoutForVersionCode(versionCode_).value_or(SLayout{});
    std::vector<std::uint8_t> out;
    CByteWriter w(out);
    const FileHeaderBytes header = EncodeFileHeader(header_);
    out.assign(header.begin(), header.end());
    w.U16(kChannelCountOffset, static_cast<std::uint16_t>(channels_.size()));
    w.Zero(kChannelCountOffset + 2, 4);
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const SChannelDescriptor& c = channels_[i];
        const std::size_t at = kChannelTableOffset + kChannelEntrySize * i;
        for (std::size_t k = 0; k < 4; ++k) w.U8(at + k, c.tableAttributes[k]);
        w.Text(at + 4, 6, c.tableId, ' ');
        w.I16(at + 10, static_cast<std::int16_t>(c.tableRate));
    }
    // Zeros pad up to descriptorsOffset. The min turns the pad into zero instead of an underflow
    // when the table already reaches past it.
    w.Zero(out.size(), layout.descriptorsOffset - std::min(out.size(), layout.descriptorsOffset));
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const auto bytes = EncodeDescriptor(channels_[i]);
        const std::size_t at = layout.descriptorsOffset + kDescriptorSize * i;
        // Zero extends the buffer to the entry's end first, so the memcpy writes inside it.
        w.Zero(at, kDescriptorSize);
        std::memcpy(out.data() + at, bytes.data(), kDescriptorSize);
    }
    w.Zero(layout.lapTableOffset, kLapHeadSize);
    // Anything past the lap head is cut off, so the lap records follow the head directly.
    if (out.size() > layout.lapTableOffset + kLapHeadSize) out.resize(layout.lapTableOffset + kLapHeadSize);
    w.I16(layout.lapTableOffset + kLapCountOffset, static_cast<std::int16_t>(laps_.size()));
    for (std::size_t i = 0; i < laps_.size(); ++i) {
        const auto bytes = EncodeLapRecord(laps_[i]);
        const std::size_t at = layout.lapTableOffset + kLapHeadSize + kLapRecordSize * i;
        w.Zero(at, kLapRecordSize);
        std::memcpy(out.data() + at, bytes.data(), kLapRecordSize);
    }
    return out;
}

// The data file goes to basePath + ".dtd" and the header to basePath + ".dtt". Because the data is
// committed first, a failed data write leaves the header file untouched.
bool CRecordingWriter::Save(const std::filesystem::path& basePath, const std::vector<std::uint8_t>& data,
                            std::string* error) const {
    if (!Check(error)) return false;
    std::filesystem::path dataPath = basePath, headerPath = basePath;
    dataPath += ".dtd";
    headerPath += ".dtt";
    common::CAtomicFile file;
    if (!file.Open(dataPath, error)) return false;
    if (!file.Write(data.data(), data.size())) {
        if (error) *error = "Cannot write " + dataPath.string();
        return false;
    }
    if (!file.Commit(error)) return false;
    return common::WriteFileAtomically(headerPath, HeaderFileBytes(), error);
}

// This inverts value = raw * gain + offset, treating a zero gain as 1. For example, gain 0.1,
// offset 0 and value 12.34 give 123.4, which rounds to 123. NaN and infinite results become 0.
std::uint16_t CRecordingWriter::RawFor(const SChannelDescriptor& channel, double value) {
    const double gain = channel.gain == 0 ? 1.0 : channel.gain;
    double raw = std::round((value - channel.offset) / gain);
    if (!std::isfinite(raw)) raw = 0;
    if (channel.IsSigned())
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(raw, -32768.0, 32767.0)));
    return static_cast<std::uint16_t>(std::clamp(raw, 0.0, 65535.0));
}

std::pair<std::uint16_t, std::uint16_t> CRecordingWriter::FloatHalves(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return {static_cast<std::uint16_t>(bits & 0xFFFFu), static_cast<std::uint16_t>(bits >> 16)};
}

}  // namespace recording
