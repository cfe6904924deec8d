#pragma once
// Writes recordings in either layout (version code 0 or 1): the header file with its channel table,
// descriptors and lap table, and the data file lap by lap. Everything that produces a recording (the
// logger download, the simulator's logger storage, the example generator) uses it, so the bytes have one
// definition.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/Format.h"

namespace recording {

class CRecordingWriter {
  public:
    // header.identification is the text before the version; the writer appends "0.00" or "0.01".
    CRecordingWriter(int versionCode, SHeaderInfo header, std::vector<SChannelDescriptor> channels);

    // Writes the identification empty, as the logger download does: an empty one selects layout 0 too, so
    // only a layout-0 writer may (Check refuses it otherwise).
    void LeaveIdentificationEmpty();

    // Whether the layout exists and the channels fit it with valid rates; a message otherwise.
    bool Check(std::string* error) const;
    int VersionCode() const { return versionCode_; }
    const std::vector<SChannelDescriptor>& Channels() const { return channels_; }
    std::size_t BlockSize() const;

    // One lap of the data file. samples[c] holds channel c's raw samples from the start of the lap, its rate
    // per second; samples not given are written as zero. The lap's record goes into the lap table with its
    // start after the laps encoded before it. Returns the bytes to append to the data file.
    std::vector<std::uint8_t> EncodeLap(std::int32_t ticks,
                                        const std::vector<std::vector<std::uint16_t>>& samples);
    // The same, appended to out (a data file built lap by lap without a copy of each lap).
    void EncodeLapInto(std::vector<std::uint8_t>& out, std::int32_t ticks,
                       const std::vector<std::vector<std::uint16_t>>& samples);
    // The same with `blocks` blocks (at least the lap's ticks need; more are written with zero samples): the
    // logger download writes one block more than a lap's whole seconds.
    void EncodeLapInto(std::vector<std::uint8_t>& out, std::int32_t ticks, std::int32_t blocks,
                       const std::vector<std::vector<std::uint16_t>>& samples);
    // How a logger that streams rows writes a lap: `blocks` rows (at least the lap's whole seconds), and in
    // each row only the samples that fall inside the lap's ticks, so the chunks of the last rows are short.
    // The fixed-layout reader reads such rows at full-block offsets; EncodeLap is the form every reader
    // agrees on.
    std::vector<std::uint8_t> EncodeStreamedLap(std::int32_t ticks, std::int32_t blocks,
                                                const std::vector<std::vector<std::uint16_t>>& samples);
    const std::vector<SLapRecord>& Laps() const { return laps_; }
    std::uint64_t DataBytes() const { return dataBytes_; }

    // The whole header file for the channels and the laps encoded so far.
    std::vector<std::uint8_t> HeaderFileBytes() const;

    // Writes base + ".dtt" and base + ".dtd" safely (data file first).
    bool Save(const std::filesystem::path& basePath, const std::vector<std::uint8_t>& data,
              std::string* error) const;

    // Raw sample for an engineering value under a channel's calibration (Gain2 and Off2 unused), rounded and
    // clamped to the channel's 16-bit range.
    static std::uint16_t RawFor(const SChannelDescriptor& channel, double value);
    // The two 16-bit halves of a single-precision value: low, high.
    static std::pair<std::uint16_t, std::uint16_t> FloatHalves(float value);

  private:
    int versionCode_;
    SHeaderInfo header_;
    bool emptyIdentification_ = false;
    std::vector<SChannelDescriptor> channels_;
    void Encode(std::vector<std::uint8_t>& out, std::int32_t ticks, std::int32_t blocks,
                const std::vector<std::vector<std::uint16_t>>& samples, bool shortRows);

    std::vector<SLapRecord> laps_;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace recording
