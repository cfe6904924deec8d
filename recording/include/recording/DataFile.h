#pragma once
// Names, IDs, units and header texts are kept as the files hold them: 8-bit Latin-1 (common::Latin1ToUtf8
// turns them into UTF-8 for display). Messages in LastError() are UTF-8.
//
// A recording on disk: the header file (.dtt) with its channel table, descriptors and lap table, and the
// data file (.dtd) with the samples, one block per second. Reads channels lap by lap at 100 values per
// second and edits the lap table (delete, split, merge) and channel calibrations in place.
//
// Every count and offset read from the files is checked against the files' real sizes and the layout's
// capacity, so a damaged recording gives a message in LastError() naming what is damaged, instead of a
// crash, zeros or a neighbouring channel's or lap's data.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recording/Format.h"
#include "recording/LapData.h"
#include "recording/MappedFile.h"

namespace common {
class IUserInteraction;
}

namespace recording {

class CDataFile {
  public:
    // ui, when given, shows the messages a user must see (failed loads); otherwise they only go to
    // LastError().
    explicit CDataFile(common::IUserInteraction* ui = nullptr);
    ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Looks for "NAME.dtt", then "NAME.DTT", beside basePath.
    bool Open(const std::filesystem::path& basePath, bool readOnly = false);
    // Opens the header file a folder listing has already found for basePath, without looking for it again.
    bool OpenHeader(const std::filesystem::path& basePath, const std::filesystem::path& headerPath,
                    bool readOnly = false);
    void Close();
    bool IsOpen() const { return open_; }
    bool LoadLapTable();
    bool LoadChannelTable();
    const std::string& LastError() const { return lastError_; }

    const FileHeaderBytes& Header() const { return header_; }
    SHeaderInfo HeaderInfo() const { return DecodeFileHeader(header_); }
    const SLayout& Layout() const { return layout_; }
    const std::filesystem::path& BasePath() const { return basePath_; }
    const std::filesystem::path& HeaderPath() const { return headerPath_; }
    // The data file beside the header; ".dtd" or ".DTD", whichever exists (the one matching the header's case
    // first).
    std::filesystem::path DataPath() const;

    // Channels (positions among the used entries of the channel table).
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    std::size_t BlockSize() const { return blockSize_; }
    std::string GetChannelId(int index, std::string* out = nullptr) const;
    std::string GetChannelLongName(int index, std::string* out = nullptr) const;
    int GetChannelIndexByLongName(std::string_view name) const;
    // The first channel whose ID (trailing spaces trimmed) equals id in any letter case; -1 when none.
    int GetChannelIndexById(std::string_view id) const;
    const SChannelDescriptor& Channel(int index) const {
        return channels_.at(static_cast<std::size_t>(index));
    }
    // For the calibration editor; UpdateChannelDescriptor writes the change to the file.
    SChannelDescriptor& Channel(int index) { return channels_.at(static_cast<std::size_t>(index)); }
    // "SPEED" in any letter case, else the first alias (in order) that names a channel ID; -1 when none.
    // The alias list may end with the marker "{END}".
    int FindSpeedChannel(const std::vector<std::string>& aliases = {}) const;

    // Laps.
    int LapCount() const { return static_cast<int>(laps_.size()); }
    const std::vector<SLapRecord>& Laps() const { return laps_; }
    int FindLapIndex(int lapId) const;
    int GetFastestLap() const;  // lap number, -1 for an empty table

    std::unique_ptr<CLapData> CreateEmptyLapData(int lapId);
    std::unique_ptr<CLapData> LoadLapChannelByIndex(int lapId, int channelIndex);
    // A recorded channel by long name (any letter case), or the GPS position channels "GPS Latitude" and
    // "GPS Longitude" built from their halves.
    std::unique_ptr<CLapData> LoadLapChannelByName(int lapId, std::string_view longName);
    // The values of the last GPS position channels built.
    const std::vector<float>& LatitudeCache() const { return latitudeCache_; }
    const std::vector<float>& LongitudeCache() const { return longitudeCache_; }

    // Whether every lap's data lies inside the data file (which must exist); otherwise false with a message
    // in LastError() naming the first damaged lap. Loading a lap channel makes the same check for its lap.
    bool CheckLapData();

    // Lap table edits and calibration changes; each rewrites the files safely (temporary file + rename,
    // the data file first). False when nothing was changed.
    bool DeleteLap(int lapId);
    bool SplitLap(int lapId, int ticksFromLapStart);
    bool MergeLaps(int lapId);
    bool UpdateChannelDescriptor(int channelIndex);
    // Writes the editable header fields (UpdateEditableFields); a text too long for its field changes
    // nothing.
    bool UpdateHeaderInfo(const SHeaderInfo& info);

  private:
    bool Fail(const std::string& message);
    void ShowError(const std::string& message);
    bool ReadHeaderFile(std::vector<std::uint8_t>& out);
    bool ParseLapTable(const std::vector<std::uint8_t>& file, std::vector<SLapRecord>& laps);
    bool WriteHeaderFile(const std::vector<std::uint8_t>& bytes);
    bool MapDataFile();
    std::unique_ptr<CLapData> LoadChannel(int lapId, int channelIndex);
    std::unique_ptr<CLapData> BuildPositionChannel(int lapId, std::unique_ptr<CLapData> lap, bool latitude);
    bool CheckWritable();
    // Empty when the lap's samples (of one channel, or of every channel) lie inside a data file of dataSize
    // bytes and its record holds blocks for all its ticks; otherwise a message naming what is damaged.
    std::string LapDataProblem(const SLapRecord& lap, const SChannelDescriptor* only,
                               std::uint64_t dataSize) const;

    common::IUserInteraction* ui_;
    bool open_ = false;
    bool readOnly_ = true;
    std::filesystem::path basePath_, headerPath_;
    std::vector<std::uint8_t> headerFile_;  // the header file's bytes as read at Open or after an edit
    FileHeaderBytes header_{};
    SLayout layout_;
    bool lapTableLoaded_ = false, channelTableLoaded_ = false;
    std::vector<SLapRecord> laps_;
    std::vector<SChannelDescriptor> channels_;
    std::size_t blockSize_ = 0;
    std::vector<float> latitudeCache_, longitudeCache_;
    CMappedFile data_;
    std::filesystem::path dataMappedPath_;
    std::string lastError_;
};

}  // namespace recording
