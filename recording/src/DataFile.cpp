/*
 * Reads and edits a recording kept as two files: a header file (.dtt) with the fixed header,
 * channel table, channel descriptors and lap table, and a data file (.dtd) in which each lap is a
 * run of blocks, each block holding one chunk per used channel with a second of its samples. Open
 * reads the whole header file and checks its version. The channel and lap tables are parsed on
 * first need and cached, and the data file is memory-mapped and mapped again when it changes on
 * disk. Loading a channel turns one lap's raw samples into 100 values per second, and latitude and
 * longitude are rebuilt from two 16-bit half channels. Edits read the header file again from disk,
 * write it back atomically and reload the lap table from the written bytes.
 */
#include "recording/DataFile.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/AtomicFile.h"
#include "common/Latin1.h"
#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "recording/ByteReader.h"
#include "recording/ByteWriter.h"

namespace recording {
namespace {

// Larger than any header file a layout can describe (lap table at 22666 plus 256 records), with room for
// files a download appended to; anything bigger is not a recording header.
constexpr std::uintmax_t kMaxHeaderFileBytes = 4 * 1024 * 1024;

// Appends rather than replacing an extension, so a base of "run.v2" gives "run.v2.dtt".
std::filesystem::path WithExtension(const std::filesystem::path& base, const char* ext) {
    std::filesystem::path p = base;
    p += ext;
    return p;
}

// Any error, such as a missing folder or no permission, counts as no file.
bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// A position-channel half as the 16 bits it was recorded as, whatever its calibration made of it.
std::uint32_t HalfWord(float v) {
    // Non-finite values give 0; the clamp keeps the conversion to a 64-bit integer defined. The
    // value is truncated toward zero and only its low 16 bits are kept, so -1.0 gives 0xFFFF.
    if (!std::isfinite(v)) return 0;
    const double clamped = std::clamp(static_cast<double>(v), -1e12, 1e12);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(clamped)) & 0xFFFFu;
}

bool HoldsSampleValue(const std::string& longName) {
    // Halves of a GPS position and the course are not averaged between samples: a mean of them is no
    // position.
    for (const char* name :
         {"GPS Longitude 1", "GPS Longitude 2", "GPS Latitude 1", "GPS Latitude 2", "GPS course"})
        if (EqualsNoCase(longName, name)) return true;
    return false;
}

}  // namespace

CDataFile::CDataFile(common::IUserInteraction* ui) : ui_(ui) {}

CDataFile::~CDataFile() { Close(); }

// Records the message and returns false, so a caller can write "return Fail(...)"; nothing is
// shown to the user.
bool CDataFile::Fail(const std::string& message) {
    lastError_ = message;
    return false;
}

// Records the message like Fail and also shows it when a user-interaction object was given.
void CDataFile::ShowError(const std::string& message) {
    lastError_ = message;
    if (ui_) ui_->Message(message, "Error", common::EButtons::Ok, common::EIcon::Error);
}

bool CDataFile::Open(const std::filesystem::path& basePath, bool readOnly) {
    std::filesystem::path path = WithExtension(basePath, ".dtt");
    // The lower-case extension wins; "run.DTT" is used only when "run.dtt" does not exist.
    if (!Exists(path) && Exists(WithExtension(basePath, ".DTT"))) path = WithExtension(basePath, ".DTT");
    return OpenHeader(basePath, path, readOnly);
}

bool CDataFile::OpenHeader(const std::filesystem::path& basePath, const std::filesystem::path& headerPath,
                           bool readOnly) {
    // Drops the tables, mapping and caches of any recording opened before.
    Close();
    lastError_.clear();
    const std::filesystem::path path = headerPath;  // a copy: headerPath may be our own member
    headerPath_ = path;
    basePath_ = basePath;
    std::vector<std::uint8_t> bytes;
    if (!ReadHeaderFile(bytes)) return false;
    // The fixed header must be complete before it is copied out of the buffer.
    if (bytes.size() < kFileHeaderSize)
        return Fail("The header of " + path.string() + " is incomplete: " + std::to_string(bytes.size()) +
                    " bytes, a header needs " + std::to_string(kFileHeaderSize));
    // A read-write open fails here when the header file cannot be written, rather than at the
    // first edit.
    if (!readOnly && ::access(path.c_str(), W_OK) != 0)
        return Fail("Cannot open " + path.string() + " for writing: " + std::strerror(errno));
    std::copy_n(bytes.begin(), kFileHeaderSize, header_.begin());
    // header_ is a cleaned copy used for the version and the lap data; headerFile_ keeps the bytes
    // as read, and edits start from those.
    CleanFileHeader(header_);
    const std::optional<int> version = VersionCodeOf(header_);
    const std::optional<SLayout> layout = version ? LayoutForVersionCode(*version) : std::nullopt;
    // Only a version code with a known layout is accepted; the layout gives the offsets of the
    // descriptors and the lap table.
    if (!layout)
        return Fail("Unknown recording version \"" + DecodeFileHeader(header_).identification + "\" in " +
                    path.string() + ": only versions 0.00 and 0.01 can be read");
    // State is set only after every check has passed, so a failed open leaves the object closed.
    layout_ = *layout;
    headerFile_ = std::move(bytes);
    readOnly_ = readOnly;
    open_ = true;
    return true;
}

void CDataFile::Close() {
    open_ = false;
    lapTableLoaded_ = channelTableLoaded_ = false;
    laps_.clear();
    channels_.clear();
    blockSize_ = 0;
    headerFile_.clear();
    data_.Close();
    dataMappedPath_.clear();
}

bool CDataFile::ReadHeaderFile(std::vector<std::uint8_t>& out) {
    std::string error;
    // The read is bounded by kMaxHeaderFileBytes, so an oversized file fails instead of being
    // loaded.
    if (!common::ReadWholeFile(headerPath_, out, kMaxHeaderFileBytes, &error)) return Fail(error);
    return true;
}

std::filesystem::path CDataFile::DataPath() const {
    // The data file's case follows the header file's: with "run.DTT" it tries "run.DTD" first,
    // then "run.dtd".
    const bool upper = headerPath_.extension() == ".DTT";
    const std::filesystem::path first = WithExtension(basePath_, upper ? ".DTD" : ".dtd");
    const std::filesystem::path second = WithExtension(basePath_, upper ? ".dtd" : ".DTD");
    if (!Exists(first) && Exists(second)) return second;
    return first;
}

bool CDataFile::LoadChannelTable() {
    if (channelTableLoaded_) return true;
    if (!open_) return false;
    CByteReader r(headerFile_);
    const int entries = r.U16(kChannelCountOffset);
    if (!r.Ok()) return Fail("The channel table of " + headerPath_.string() + " is missing");
    // Unused entries take room in the table but have no descriptor: the table may fill its room up to the
    // descriptors, while only the used channels must fit between the descriptors and the lap table.
    const std::size_t tableRoom = (layout_.descriptorsOffset - kChannelTableOffset) / kChannelEntrySize;
    if (static_cast<std::size_t>(entries) > tableRoom)
        return Fail("The channel table of " + headerPath_.string() + " is damaged: it counts " +
                    std::to_string(entries) + " entries, this layout holds at most " +
                    std::to_string(tableRoom));
    if (!r.Has(kChannelTableOffset, kChannelEntrySize * static_cast<std::size_t>(entries)))
        return Fail("The channel table of " + headerPath_.string() + " is cut short");
    std::vector<SChannelDescriptor> channels;
    channels.reserve(static_cast<std::size_t>(entries));
    std::size_t blockSize = 0;
    // Entries with a rate of zero or less are unused: they get no descriptor and no chunk.
    // chunkOffset is the sum of the chunks before the channel, so with rates 100 and 10 and a
    // chunk header of H bytes the offsets are 0 and H + 200, and a block is 2H + 220 bytes.
    for (int i = 0; i < entries; ++i) {
        const std::size_t at = kChannelTableOffset + kChannelEntrySize * static_cast<std::size_t>(i);
        const int rate = r.I16(at + 10);
        if (rate <= 0) continue;
        SChannelDescriptor& d = channels.emplace_back();
        // Each entry holds four attribute bytes, a six-byte ID and the 16-bit rate at byte 10.
        for (std::size_t k = 0; k < 4; ++k) d.tableAttributes[k] = r.U8(at + k);
        d.tableId = FieldText(std::span<const std::uint8_t>(headerFile_).subspan(at + 4, 6));
        d.tableRate = rate;
        d.id = d.tableId;
        d.rate = rate;
        if (d.IsGpsPosition()) d.decimals = 7;
        d.chunkOffset = blockSize;
        blockSize += kChunkHeaderSize + 2 * static_cast<std::size_t>(rate);
    }
    // The limit applies to used channels only, after unused entries were skipped.
    if (channels.size() > static_cast<std::size_t>(layout_.maxChannels))
        return Fail("The channel table of " + headerPath_.string() + " is damaged: it counts " +
                    std::to_string(channels.size()) + " used channels, this layout holds at most " +
                    std::to_string(layout_.maxChannels));
    const std::size_t descriptors = layout_.descriptorsOffset;
    if (!r.Has(descriptors, kDescriptorSize * channels.size()))
        return Fail("The channel descriptors of " + headerPath_.string() + " are cut short");
    // Descriptors are stored for used channels only, so descriptor i belongs to the i-th used
    // table entry.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto bytes = std::span<const std::uint8_t>(headerFile_)
                               .subspan(descriptors + kDescriptorSize * i, kDescriptorSize);
        DecodeDescriptor(bytes, channels[i]);
        // The blocks are laid out by the table's rates and read by the descriptors' rates: when the two
        // disagree, this channel and every one after it would be read from its neighbour's bytes.
        const SChannelDescriptor& c = channels[i];
        if (c.rate != c.tableRate)
            return Fail("The channel table of " + headerPath_.string() + " is damaged: channel " +
                        std::to_string(i) + " (\"" + common::Latin1ToUtf8(c.tableId) + "\") has a rate of " +
                        std::to_string(c.tableRate) + " per second in the channel table but " +
                        std::to_string(c.rate) + " in its descriptor");
    }
    // The tables replace the cached ones only after every descriptor has passed.
    channels_ = std::move(channels);
    blockSize_ = blockSize;
    channelTableLoaded_ = true;
    return true;
}

bool CDataFile::ParseLapTable(const std::vector<std::uint8_t>& file, std::vector<SLapRecord>& laps) {
    CByteReader r(file);
    const std::size_t head = layout_.lapTableOffset;
    // Every writer puts at least the head record there, so a file that ends before it was cut short.
    if (!r.Has(head, kLapHeadSize))
        return Fail("The header file " + headerPath_.string() + " is damaged: it ends at byte " +
                    std::to_string(file.size()) + ", before the end of its lap table at byte " +
                    std::to_string(head + kLapHeadSize));
    // The count is signed, so a negative value is refused along with one above kMaxLaps.
    const int count = r.I16(head + kLapCountOffset);
    if (count < 0 || count > kMaxLaps)
        return Fail("The lap table of " + headerPath_.string() + " is damaged: it counts " +
                    std::to_string(count) + " laps, a recording holds at most " + std::to_string(kMaxLaps));
    const std::size_t first = head + kLapHeadSize;
    // A table with no laps needs only its head record.
    if (count > 0 && !r.Has(first, kLapRecordSize * static_cast<std::size_t>(count)))
        return Fail("The lap table of " + headerPath_.string() + " is cut short: it counts " +
                    std::to_string(count) + " laps");
    laps.clear();
    laps.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SLapRecord lap = DecodeLapRecord(std::span<const std::uint8_t>(file).subspan(
            first + kLapRecordSize * static_cast<std::size_t>(i), kLapRecordSize));
        // Each record is bounded: no negative field, no more ticks than kMaxLapTicks, and at most
        // one block more than the whole seconds of the longest lap.
        if (lap.blocks < 0 || lap.ticks < 0 || lap.startWords < 0 || lap.ticks > kMaxLapTicks ||
            lap.blocks > kMaxLapTicks / kTicksPerSecond + 1)
            return Fail("The lap table of " + headerPath_.string() + " is damaged: lap record " +
                        std::to_string(i) + " holds " + std::to_string(lap.blocks) + " blocks, " +
                        std::to_string(lap.ticks) + " ticks from word " + std::to_string(lap.startWords));
        laps.push_back(lap);
    }
    return true;
}

bool CDataFile::LoadLapTable() {
    if (lapTableLoaded_) return true;
    if (!open_) return false;
    std::vector<SLapRecord> laps;
    // Parsed into a local vector, so a damaged table leaves the cached one untouched and unloaded.
    if (!ParseLapTable(headerFile_, laps)) return false;
    laps_ = std::move(laps);
    lapTableLoaded_ = true;
    return true;
}

// An index out of range gives an empty ID, written to out as well; trailing spaces are trimmed.
std::string CDataFile::GetChannelId(int index, std::string* out) const {
    std::string id;
    if (index >= 0 && index < ChannelCount())
        id = TrimTrailingSpaces(channels_[static_cast<std::size_t>(index)].id);
    if (out) *out = id;
    return id;
}

std::string CDataFile::GetChannelLongName(int index, std::string* out) const {
    std::string name;
    if (index >= 0 && index < ChannelCount())
        name = TrimTrailingSpaces(channels_[static_cast<std::size_t>(index)].longName);
    if (out) *out = name;
    return name;
}

int CDataFile::GetChannelIndexByLongName(std::string_view name) const {
    for (int i = 0; i < ChannelCount(); ++i)
        if (EqualsNoCase(channels_[static_cast<std::size_t>(i)].longName, name)) return i;
    return -1;
}

// IDs are compared trimmed and without regard to case.
int CDataFile::GetChannelIndexById(std::string_view id) const {
    for (int i = 0; i < ChannelCount(); ++i)
        if (EqualsNoCase(GetChannelId(i), id)) return i;
    return -1;
}

// "SPEED" is tried first, then the aliases in order; an alias "{END}" ends the list and later
// aliases are ignored.
int CDataFile::FindSpeedChannel(const std::vector<std::string>& aliases) const {
    if (int i = GetChannelIndexById("SPEED"); i >= 0) return i;
    for (const std::string& alias : aliases) {
        if (alias == "{END}") break;
        if (int i = GetChannelIndexById(alias); i >= 0) return i;
    }
    return -1;
}

// Looks up by LapId, which need not equal the lap's position in the table; -1 when absent.
int CDataFile::FindLapIndex(int lapId) const {
    for (std::size_t i = 0; i < laps_.size(); ++i)
        if (laps_[i].LapId() == lapId) return static_cast<int>(i);
    return -1;
}

// The fastest lap is the one with fewest ticks, the earlier one on a tie; it returns the record's
// lapNumber, or -1 without laps.
int CDataFile::GetFastestLap() const {
    const SLapRecord* best = nullptr;
    for (const SLapRecord& lap : laps_)
        if (!best || lap.ticks < best->ticks) best = &lap;
    return best ? best->lapNumber : -1;
}

std::unique_ptr<CLapData> CDataFile::CreateEmptyLapData(int lapId) {
    if (!LoadLapTable()) return nullptr;
    const int index = FindLapIndex(lapId);
    if (index < 0) {
        Fail("There is no lap " + std::to_string(lapId) + " in " + headerPath_.string());
        return nullptr;
    }
    const SLapRecord& lap = laps_[static_cast<std::size_t>(index)];
    // Room for every tick even when a record claims fewer blocks than its ticks need.
    const std::int64_t blocks =
        std::max<std::int64_t>(lap.blocks, (std::int64_t{lap.ticks} + kTicksPerSecond - 1) / kTicksPerSecond);
    std::unique_ptr<CLapData> data;
    try {
        data = std::make_unique<CLapData>();
        data->values.assign(static_cast<std::size_t>(blocks) * kTicksPerSecond, 0.0f);
    } catch (const std::bad_alloc&) {
        ShowError("Failed to make newLapData");
        return nullptr;
    }
    data->lapTicks = lap.ticks;
    data->step = 1;
    data->header = header_;
    data->basePath = basePath_;
    data->lapId = lapId;
    return data;
}

bool CDataFile::MapDataFile() {
    // Mapped once and kept while the file on disk is the same; an edit or another writer makes it map again.
    if (data_.IsOpen() && data_.StillCurrent(dataMappedPath_)) return true;
    const std::filesystem::path path = DataPath();
    // Cleared before mapping, so a failed map leaves no path that StillCurrent could match.
    dataMappedPath_.clear();
    std::string error;
    if (!data_.Open(path, &error)) return Fail(error);
    dataMappedPath_ = path;
    return true;
}

std::unique_ptr<CLapData> CDataFile::LoadLapChannelByName(int lapId, std::string_view longName) {
    lastError_.clear();
    if (!LoadChannelTable() || !LoadLapTable()) return nullptr;
    const int index = GetChannelIndexByLongName(longName);
    if (index >= 0) return LoadChannel(lapId, index);
    // "GPS Latitude" and "GPS Longitude" need not be channels of their own: they are rebuilt from
    // their two half channels.
    const bool latitude = EqualsNoCase(longName, "GPS Latitude");
    if (latitude || EqualsNoCase(longName, "GPS Longitude")) {
        // Checked first so the message names the missing lap; CreateEmptyLapData would fail on it
        // too.
        if (FindLapIndex(lapId) < 0) {
            Fail("There is no lap " + std::to_string(lapId) + " in " + headerPath_.string());
            return nullptr;
        }
        std::unique_ptr<CLapData> lap = CreateEmptyLapData(lapId);
        if (!lap) {
            ShowError("Failed to create new empty lap when loading data");
            return nullptr;
        }
        return BuildPositionChannel(lapId, std::move(lap), latitude);
    }
    Fail("There is no channel \"" + common::Latin1ToUtf8(longName) + "\" in " + headerPath_.string());
    return nullptr;
}

std::unique_ptr<CLapData> CDataFile::LoadLapChannelByIndex(int lapId, int channelIndex) {
    lastError_.clear();
    return LoadChannel(lapId, channelIndex);
}

// Keeps LastError() of every step, so a message from loading a half of a position channel survives.
std::unique_ptr<CLapData> CDataFile::LoadChannel(int lapId, int channelIndex) {
    if (!LoadChannelTable() || !LoadLapTable()) return nullptr;
    if (channelIndex < 0 || channelIndex >= ChannelCount()) {
        Fail("There is no channel " + std::to_string(channelIndex) + " in " + headerPath_.string());
        return nullptr;
    }
    const int lapIndex = FindLapIndex(lapId);
    if (lapIndex < 0) {
        Fail("There is no lap " + std::to_string(lapId) + " in " + headerPath_.string());
        return nullptr;
    }
    std::unique_ptr<CLapData> lap = CreateEmptyLapData(lapId);
    if (!lap) {
        ShowError("Failed to create new empty lap when loading data");
        return nullptr;
    }
    const SChannelDescriptor& channel = channels_[static_cast<std::size_t>(channelIndex)];
    // Position channels found in the table are also rebuilt from their halves rather than read as
    // stored.
    const bool latitude = EqualsNoCase(channel.longName, "GPS Latitude");
    if (latitude || EqualsNoCase(channel.longName, "GPS Longitude"))
        return BuildPositionChannel(lapId, std::move(lap), latitude);

    const int rate = channel.rate;
    // The rate must divide 100, so each sample covers a whole number of ticks.
    if (!IsValidRate(rate)) {
        Fail("Channel \"" + common::Latin1ToUtf8(channel.longName) + "\" (" +
             common::Latin1ToUtf8(channel.id) + ") has a sampling rate of " + std::to_string(rate) +
             " per second, which does not divide 100: it cannot be loaded");
        return nullptr;
    }
    if (!MapDataFile()) {
        ShowError("Failed to open dtd file when trying to load data");
        return lap;
    }
    const SLapRecord& record = laps_[static_cast<std::size_t>(lapIndex)];
    // The lap's data for this channel is checked against the mapped size before any byte is read.
    if (const std::string problem = LapDataProblem(record, &channel, data_.Bytes().size());
        !problem.empty()) {
        ShowError(problem);
        return nullptr;
    }
    lap->descriptor = channel;
    lap->SetKey(TrimTrailingSpaces(channel.id));

    const std::int64_t ticks = record.ticks;
    // Example: a rate of 20 gives a step of 5, so samples land at values 0, 5, 10 and so on.
    const int step = kTicksPerSecond / rate;
    // Only the blocks the lap's ticks need are read: 250 ticks read 3 blocks, even when the record
    // counts more.
    const std::int64_t blocks = (ticks + kTicksPerSecond - 1) / kTicksPerSecond;
    const std::span<const std::uint8_t> data = data_.Bytes();
    float* values = lap->values.data();
    // The array holds at least the lap's whole blocks, so every sample of them has its place.
    if (lap->values.size() < static_cast<std::size_t>(blocks) * kTicksPerSecond) {
        Fail("Lap " + std::to_string(lapId) + " does not fit its value array");
        return nullptr;
    }

    // One chunk per block; samples that lie beyond the end of the file stay zero.
    const auto readChunks = [&](auto convert) {
        // Starts at the lap's first byte plus the channel's chunk and its header, and moves on one
        // whole block per second.
        std::uint64_t position = record.StartByte() + channel.chunkOffset + kChunkHeaderSize;
        float* out = values;
        for (std::int64_t b = 0; b < blocks; ++b, position += blockSize_, out += kTicksPerSecond) {
            // Whole samples left in the file from position, capped at the rate; with 3 bytes left
            // one sample is read. p points into the file only when there is something to read.
            const std::uint64_t available = position < data.size() ? (data.size() - position) / 2 : 0;
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(available, static_cast<unsigned>(rate)));
            const std::uint8_t* p = data.data() + (n ? position : 0);
            for (std::size_t j = 0; j < n; ++j)
                out[j * static_cast<std::size_t>(step)] =
                    convert(static_cast<std::uint16_t>(p[2 * j] | (p[2 * j + 1] << 8)));
        }
    };
    if (channel.gain2 == 0.0f && channel.off2 == 0.0f) {
        // The denominator is exactly zero for every sample: the value is raw x Gain + Offset.
        const float gain = channel.gain, offset = channel.offset;
        if (channel.IsSigned())
            readChunks([=](std::uint16_t raw) {
                return static_cast<float>(static_cast<std::int16_t>(raw)) * gain + offset;
            });
        else
            readChunks([=](std::uint16_t raw) { return static_cast<float>(raw) * gain + offset; });
    } else {
        // The general calibration also uses Gain2 and Off2, through the descriptor's own
        // conversion.
        readChunks([&](std::uint16_t raw) { return channel.Convert(raw); });
    }

    // Between samples every value is the mean of its two neighbours; after the last sample of the lap, its
    // value.
    if (step >= 2 && ticks >= 2) {
        const bool holdSample = HoldsSampleValue(channel.longName);
        const std::size_t s = static_cast<std::size_t>(step);
        const std::size_t n = static_cast<std::size_t>(ticks);
        for (std::size_t at = 0; at + s < n; at += s) {
            const float fill = holdSample ? values[at] : (values[at] + values[at + s]) / 2.0f;
            std::fill(values + at + 1, values + at + s, fill);
        }
        const std::size_t last = ((n - 1) / s) * s;
        std::fill(values + last + 1, values + n, values[last]);
    }
    // After the fill the lap holds one value per tick, so it is described as a 100-per-second
    // channel with step 1.
    lap->descriptor.rate = kTicksPerSecond;
    lap->step = 1;
    lap->ComputeMinMax();
    return lap;
}

std::unique_ptr<CLapData> CDataFile::BuildPositionChannel(int lapId, std::unique_ptr<CLapData> lap,
                                                          bool latitude) {
    const std::string axis = latitude ? "GPS Latitude" : "GPS Longitude";
    const int lowIndex = GetChannelIndexByLongName(axis + " 1");
    const int highIndex = GetChannelIndexByLongName(axis + " 2");
    if (lowIndex < 0 || highIndex < 0) {
        Fail("The recording " + headerPath_.string() + " has no channels \"" + axis + " 1\" and \"" + axis +
             " 2\"");
        return nullptr;
    }
    // The high half is loaded only when the low half succeeded; LoadChannel keeps the message of
    // whichever failed.
    const std::unique_ptr<CLapData> low = LoadChannel(lapId, lowIndex);
    const std::unique_ptr<CLapData> high = low ? LoadChannel(lapId, highIndex) : nullptr;
    if (!low || !high) return nullptr;

    std::vector<float>& values = lap->values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The two halves are rejoined as the bits of a float, low half in bits 0 to 15 and high
        // half in bits 16 to 31; a value past the end of either half's array contributes 0.
        const std::uint32_t lo = i < low->values.size() ? HalfWord(low->values[i]) : 0;
        const std::uint32_t hi = i < high->values.size() ? HalfWord(high->values[i]) : 0;
        const std::uint32_t word = lo | (hi << 16);
        float v = 0;
        if (word != 0) std::memcpy(&v, &word, sizeof v);
        values[i] = v;
    }
    SChannelDescriptor& d = lap->descriptor;
    // The built channel gets fixed IDs and the forced GPS values; its unit comes from the low
    // half.
    d.id = latitude ? "gpslat" : "gpslon";
    d.tableId = d.id;
    d.longName = axis;
    d.unit = low->descriptor.unit;
    d.rate = kTicksPerSecond;
    d.ApplyGpsForcedValues();
    lap->SetKey(d.id);
    lap->step = 1;

    // The range covers only fixes worth drawing: a position away from zero, a fix, more than five satellites.
    float minimum = latitude ? 90.0f : 180.0f;
    float maximum = latitude ? -90.0f : -180.0f;
    const int qualityIndex = GetChannelIndexByLongName("GPS Quality");
    const int satellitesIndex = GetChannelIndexByLongName("GPS Number of satellites");
    const std::unique_ptr<CLapData> quality = qualityIndex >= 0 ? LoadChannel(lapId, qualityIndex) : nullptr;
    const std::unique_ptr<CLapData> satellites =
        satellitesIndex >= 0 ? LoadChannel(lapId, satellitesIndex) : nullptr;
    const std::size_t n = lap->Count();
    for (std::size_t i = 0; i < n; ++i) {
        const float v = values[i];
        // A value whose magnitude is below 1 counts as no position.
        if (!std::isfinite(v) || std::fabs(v) < 1.0f) continue;  // integer part zero
        // A quality channel, when the recording has one, must read above 0; a satellite count,
        // when present, must be above 5.
        if (quality && !(i < quality->values.size() && quality->values[i] > 0)) continue;
        if (satellites && !(i < satellites->values.size() && satellites->values[i] > 5)) continue;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    d.min = minimum;
    d.max = maximum;
    lap->minimum = minimum;
    lap->maximum = maximum;
    (latitude ? latitudeCache_ : longitudeCache_)
        .assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
    return lap;
}

// Returns an empty string when the lap's data fits the file, a message otherwise; only limits the
// check to one channel, null checks every channel.
std::string CDataFile::LapDataProblem(const SLapRecord& lap, const SChannelDescriptor* only,
                                      std::uint64_t dataSize) const {
    const std::int64_t blocks = (std::int64_t{lap.ticks} + kTicksPerSecond - 1) / kTicksPerSecond;
    // A record with fewer blocks than its ticks need would be read on into the next lap's data.
    if (lap.blocks < blocks)
        return "The lap table of " + headerPath_.string() + " is damaged: lap " +
               std::to_string(lap.LapId()) + " lasts " + std::to_string(lap.ticks) +
               " ticks but its record counts " + std::to_string(lap.blocks) +
               (lap.blocks == 1 ? " block" : " blocks");
    if (blocks == 0) return {};
    // Only the samples inside the lap's ticks must be there: the last block of a lap may be the file's end.
    // A download that streams rows even ends that block after the last channel's samples inside the lap,
    // each chunk right after the one before; read at full-block offsets, what lies past that end reads as
    // zero, so a lap whose streamed last row is whole is not damaged either.
    const std::int64_t lastBlockTicks = lap.ticks - (blocks - 1) * kTicksPerSecond;
    const std::uint64_t lastBlock = lap.StartByte() + static_cast<std::uint64_t>(blocks - 1) * blockSize_;
    const auto samplesInside = [lastBlockTicks](int rate) {
        const std::int64_t step = kTicksPerSecond / rate;
        return static_cast<std::uint64_t>((lastBlockTicks + step - 1) / step);
    };
    // The length of the last row as a streaming writer leaves it: every chunk header plus only the
    // samples inside the lap; a channel with an invalid rate counts all its samples.
    std::uint64_t streamedRow = 0;
    for (const SChannelDescriptor& c : channels_)
        streamedRow += kChunkHeaderSize +
                       2 * (IsValidRate(c.rate) ? samplesInside(c.rate) : static_cast<std::uint64_t>(c.rate));
    std::uint64_t end = 0;
    const auto need = [&](const SChannelDescriptor& c) {
        if (!IsValidRate(c.rate)) return;
        // Each checked channel's end is taken at its full-block offset within the last block.
        end = std::max(end, lastBlock + c.chunkOffset + kChunkHeaderSize + 2 * samplesInside(c.rate));
    };
    if (only)
        need(*only);
    else
        for (const SChannelDescriptor& c : channels_) need(c);
    // A file long enough for either the full-block or the streamed last row passes.
    end = std::min(end, lastBlock + streamedRow);
    if (end <= dataSize) return {};
    return "The data file " + DataPath().string() + " is damaged: the data of lap " +
           std::to_string(lap.LapId()) +
           (only ? " for channel \"" + common::Latin1ToUtf8(only->longName) + "\"" : std::string()) +
           " runs to byte " + std::to_string(end) + ", past the end of the file at byte " +
           std::to_string(dataSize);
}

// Every lap is checked; the message of the first damaged one is kept and, with more than one, the
// count is appended.
bool CDataFile::CheckLapData() {
    lastError_.clear();
    if (!LoadChannelTable() || !LoadLapTable()) return false;
    if (!MapDataFile()) return false;
    std::string first;
    int damaged = 0;
    for (const SLapRecord& lap : laps_)
        if (std::string problem = LapDataProblem(lap, nullptr, data_.Bytes().size()); !problem.empty()) {
            if (damaged++ == 0) first = std::move(problem);
        }
    if (damaged == 0) return true;
    if (damaged > 1)
        first +=
            " (" + std::to_string(damaged) + " of the " + std::to_string(laps_.size()) + " laps are damaged)";
    return Fail(first);
}

bool CDataFile::CheckWritable() {
    if (!open_) return Fail("No recording is open");
    if (readOnly_) return Fail("The recording " + headerPath_.string() + " was opened read-only");
    return true;
}

// After the atomic write the cached bytes become the written ones and the lap table is parsed
// again from them, so the cache matches the disk.
bool CDataFile::WriteHeaderFile(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (!common::WriteFileAtomically(headerPath_, bytes, &error)) return Fail(error);
    headerFile_ = bytes;
    lapTableLoaded_ = false;
    laps_.clear();
    return LoadLapTable();
}

bool CDataFile::DeleteLap(int lapId) {
    if (!CheckWritable() || !LoadLapTable()) return false;
    std::vector<std::uint8_t> file;
    std::vector<SLapRecord> laps;
    // Edits start from a fresh read of the header file on disk, not from headerFile_.
    if (!ReadHeaderFile(file) || !ParseLapTable(file, laps)) return false;
    const auto found =
        std::find_if(laps.begin(), laps.end(), [&](const SLapRecord& l) { return l.LapId() == lapId; });
    if (found == laps.end())
        return Fail("There is no lap " + std::to_string(lapId) + " in " + headerPath_.string());
    const std::size_t index = static_cast<std::size_t>(found - laps.begin());

    // Cut the lap's bytes out of the data file.
    const std::filesystem::path dataPath = DataPath();
    std::FILE* in = std::fopen(dataPath.c_str(), "rb");
    if (!in) return Fail("Cannot open " + dataPath.string() + ": " + std::strerror(errno));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(dataPath, ec);
    const std::uint64_t start = laps[index].StartByte();
    // A lap's bytes run up to the next lap's start, or to the end of the file for the last lap.
    const std::uint64_t end = index + 1 < laps.size() ? laps[index + 1].StartByte() : size;
    if (ec || start > end || end > size) {
        std::fclose(in);
        return Fail("The lap table of " + headerPath_.string() + " does not match its data file " +
                    dataPath.string() + ": lap " + std::to_string(lapId) + " lies outside it");
    }
    const std::uint64_t cut = end - start;
    common::CAtomicFile out;
    std::string error;
    if (!out.Open(dataPath, &error)) {
        std::fclose(in);
        return Fail(error);
    }
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t at = 0;
    bool ok = true;
    // Copies everything before start, skips to end and copies the rest; limit makes the read stop
    // exactly at start. Example: start 1000, end 3000, size 5000 copies 1000 bytes, seeks to 3000
    // and copies 2000 more, so at reaches 5000.
    while (ok) {
        if (at == start && cut > 0) {
            ok = std::fseek(in, static_cast<long>(end), SEEK_SET) == 0;
            at = end;
            continue;
        }
        const std::uint64_t limit = at < start ? start - at : buffer.size();
        const std::size_t n = std::fread(
            buffer.data(), 1, static_cast<std::size_t>(std::min<std::uint64_t>(limit, buffer.size())), in);
        if (n == 0) break;
        ok = out.Write(buffer.data(), n);
        at += n;
    }
    // at must reach the file size, so a short read fails the delete instead of writing a truncated
    // data file.
    ok = ok && !std::ferror(in) && at == size;
    std::fclose(in);
    if (!ok) return Fail("Cannot copy " + dataPath.string() + " while deleting lap " + std::to_string(lapId));
    if (!out.Commit(&error)) return Fail(error);
    // The mapping still shows the file as it was before the cut, so it is dropped and mapped again
    // on the next load.
    data_.Close();

    // Then the lap table: later laps move down a slot and start earlier; all are numbered again from 0.
    laps.erase(laps.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < laps.size(); ++i)
        laps[i].startWords -= static_cast<std::int32_t>(cut / 2);
    CByteWriter w(file);
    const std::size_t head = layout_.lapTableOffset;
    w.I16(head + kLapCountOffset, static_cast<std::int16_t>(laps.size()));
    for (std::size_t i = 0; i < laps.size(); ++i) {
        // Every remaining lap is numbered again by its position.
        laps[i].lapNumber = static_cast<std::int16_t>(i);
        const auto bytes = EncodeLapRecord(laps[i]);
        std::copy(bytes.begin(), bytes.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(head + kLapHeadSize + kLapRecordSize * i));
    }
    return WriteHeaderFile(file);
}

bool CDataFile::SplitLap(int lapId, int ticksFromLapStart) {
    if (!CheckWritable() || !LoadChannelTable() || !LoadLapTable()) return false;
    std::vector<std::uint8_t> file;
    std::vector<SLapRecord> laps;
    if (!ReadHeaderFile(file) || !ParseLapTable(file, laps)) return false;
    const auto found =
        std::find_if(laps.begin(), laps.end(), [&](const SLapRecord& l) { return l.LapId() == lapId; });
    if (found == laps.end())
        return Fail("There is no lap " + std::to_string(lapId) + " in " + headerPath_.string());
    const std::size_t index = static_cast<std::size_t>(found - laps.begin());
    // The split is rounded down to whole seconds: 1250 ticks leave 12 blocks in the first part.
    const int split = ticksFromLapStart / kTicksPerSecond;
    SLapRecord& lap = laps[index];
    // A split must leave at least one block on each side.
    if (split <= 0 || split >= lap.blocks)
        return Fail("Lap " + std::to_string(lapId) + " cannot be split at " +
                    std::to_string(ticksFromLapStart) + " ticks");
    if (static_cast<int>(laps.size()) >= kMaxLaps)
        return Fail("A recording holds at most " + std::to_string(kMaxLaps) + " laps");
    const std::int64_t newStart =
        std::int64_t{lap.startWords} + std::int64_t{split} * static_cast<std::int64_t>(blockSize_ / 2);
    if (newStart > INT32_MAX)
        return Fail("Lap " + std::to_string(lapId) + " lies too far into the data file");

    SLapRecord tail = lap;
    const int remainder = lap.ticks % kTicksPerSecond;
    tail.lapNumber = static_cast<std::int16_t>(lap.lapNumber + 1);
    tail.blocks = lap.blocks - split;
    // The tail keeps the unused ticks of the last block. Example: 5 blocks and 450 ticks split at
    // 2 blocks leave the first part 200 ticks and the tail 3 blocks of 300 ticks less 50, 250
    // ticks.
    tail.ticks = tail.blocks * kTicksPerSecond - (remainder > 0 ? kTicksPerSecond - remainder : 0);
    tail.startWords = static_cast<std::int32_t>(newStart);
    lap.blocks = split;
    lap.ticks = split * kTicksPerSecond;
    // Later laps' numbers move up one to make room for the tail.
    for (std::size_t i = index + 1; i < laps.size(); ++i)
        laps[i].lapNumber = static_cast<std::int16_t>(laps[i].lapNumber + 1);
    laps.insert(laps.begin() + static_cast<std::ptrdiff_t>(index + 1), tail);

    CByteWriter w(file);
    const std::size_t head = layout_.lapTableOffset;
    w.I16(head + kLapCountOffset, static_cast<std::int16_t>(laps.size()));
    // Records before the split lap are unchanged; from it on each is written again, growing the
    // file when a record lies past its end.
    for (std::size_t i = index; i < laps.size(); ++i) {
        const auto bytes = EncodeLapRecord(laps[i]);
        const std::size_t at = head + kLapHeadSize + kLapRecordSize * i;
        if (file.size() < at + kLapRecordSize) file.resize(at + kLapRecordSize, 0);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return WriteHeaderFile(file);
}

bool CDataFile::MergeLaps(int lapId) {
    if (!CheckWritable() || !LoadLapTable()) return false;
    std::vector<std::uint8_t> file;
    std::vector<SLapRecord> laps;
    if (!ReadHeaderFile(file) || !ParseLapTable(file, laps)) return false;
    const auto found =
        std::find_if(laps.begin(), laps.end(), [&](const SLapRecord& l) { return l.LapId() == lapId; });
    if (found == laps.end() || found + 1 == laps.end())
        return Fail("Lap " + std::to_string(lapId) + " has no next lap to merge with in " +
                    headerPath_.string());
    const std::size_t index = static_cast<std::size_t>(found - laps.begin());
    SLapRecord& lap = laps[index];
    const SLapRecord& next = laps[index + 1];
    // The next lap's data starts after the first lap's last block, so the first lap counts as
    // whole seconds. Example: 3 blocks and 250 ticks followed by 2 blocks and 150 ticks merge into
    // 5 blocks and 450 ticks.
    const std::int64_t ticks = std::int64_t{lap.blocks} * kTicksPerSecond + next.ticks;
    const std::int64_t blocks = std::int64_t{lap.blocks} + next.blocks;
    if (ticks > kMaxLapTicks) return Fail("The merged lap would be longer than a day");
    lap.ticks = static_cast<std::int32_t>(ticks);
    lap.blocks = static_cast<std::int32_t>(blocks);
    laps.erase(laps.begin() + static_cast<std::ptrdiff_t>(index + 1));
    // Later laps' numbers move down one to close the gap.
    for (std::size_t i = index + 1; i < laps.size(); ++i)
        laps[i].lapNumber = static_cast<std::int16_t>(laps[i].lapNumber - 1);

    CByteWriter w(file);
    const std::size_t head = layout_.lapTableOffset;
    w.I16(head + kLapCountOffset, static_cast<std::int16_t>(laps.size()));
    for (std::size_t i = index; i < laps.size(); ++i) {
        const auto bytes = EncodeLapRecord(laps[i]);
        std::copy(bytes.begin(), bytes.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(head + kLapHeadSize + kLapRecordSize * i));
    }
    // The file ends after the last record, dropping the one freed by the merge and anything after
    // it.
    file.resize(head + kLapHeadSize + kLapRecordSize * laps.size());
    return WriteHeaderFile(file);
}

// Writes the in-memory descriptor of a channel back into its slot of the header file on disk.
bool CDataFile::UpdateChannelDescriptor(int channelIndex) {
    if (!CheckWritable() || !LoadChannelTable()) return false;
    if (channelIndex < 0 || channelIndex >= ChannelCount())
        return Fail("There is no channel " + std::to_string(channelIndex) + " in " + headerPath_.string());
    std::vector<std::uint8_t> file;
    if (!ReadHeaderFile(file)) return false;
    const std::size_t at =
        layout_.descriptorsOffset + kDescriptorSize * static_cast<std::size_t>(channelIndex);
    if (file.size() < at + kDescriptorSize)
        return Fail("The channel descriptors of " + headerPath_.string() + " are cut short");
    // Only that descriptor's bytes change; the rest of the file stays as read from disk.
    UpdateDescriptorBytes(channels_[static_cast<std::size_t>(channelIndex)],
                          std::span<std::uint8_t, kDescriptorSize>(file.data() + at, kDescriptorSize));
    std::string error;
    if (!common::WriteFileAtomically(headerPath_, file, &error)) return Fail(error);
    headerFile_ = std::move(file);
    return true;
}

bool CDataFile::UpdateHeaderInfo(const SHeaderInfo& info) {
    if (!CheckWritable()) return false;
    // Field lengths are checked before the file is touched.
    if (const std::string tooLong = EditableFieldTooLong(info); !tooLong.empty())
        return Fail(headerPath_.string() + ": " + tooLong);
    std::vector<std::uint8_t> file;
    if (!ReadHeaderFile(file)) return false;
    if (file.size() < kFileHeaderSize) return Fail("The header of " + headerPath_.string() + " is cut short");
    UpdateEditableFields(info, std::span<std::uint8_t, kFileHeaderSize>(file.data(), kFileHeaderSize));
    std::string error;
    if (!common::WriteFileAtomically(headerPath_, file, &error)) return Fail(error);
    // header_ is rebuilt from the written bytes and cleaned the same way Open cleans it.
    std::copy(file.begin(), file.begin() + kFileHeaderSize, header_.begin());
    CleanFileHeader(header_);
    headerFile_ = std::move(file);
    return true;
}

}  // namespace recording
