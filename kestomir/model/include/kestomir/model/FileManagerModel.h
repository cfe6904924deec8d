#pragma once
// What the File Manager does, without its windows: the recording list of the data folder, the recording
// chosen, its laps (delete, append), channels (with the remembered selection), header information and
// channel calibrations, and the checks of "OK" before laps and channels are loaded into a chart. Every
// question and message goes through the user-interaction seam, so its texts are tested headless.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestomir/model/InfoFields.h"
#include "kestomir/model/KestomirSettings.h"
#include "kestomir/model/RecordingList.h"
#include "recording/DataFile.h"

namespace common {
class IUserInteraction;
}

namespace kestomir::model {

class CKestomirDoc;
class CDocumentView;

// The Chart tab's choices, in their order.
enum class EDestination { NewTimeHistory, NewSpaceHistory, NewHistogram, NewXY, OpenCharts, TextDocument };
const std::vector<std::string>& DestinationTexts();

inline constexpr const char* kNoRecording = "(None)";
inline constexpr const char* kZeroLapLength = "Cannot open file with lap length of zero!";
inline constexpr const char* kNoChannels =
    "Cannot continue! No channels selected. Press \"Back\" and choose one or more channels. The only choice "
    "available it's load a layout.";
inline constexpr const char* kXyNeedsTwo =
    "XY Chart require two channels configured.\nPress \"< Back\" , select two channels and retry.";
inline constexpr const char* kCaption = "Kestomir";

struct SChannelRow {
    std::string name;      // UTF-8 long name, or the function name followed by "F()"
    std::string loadName;  // what loading takes: the long name (8-bit) or "@" + function name
    bool preselected = false;
};

struct SChannelTableRow {
    std::string channel, unit, hz, decimals, min, max;  // the Table tab's columns
};

class CFileManagerModel {
  public:
    CFileManagerModel(SKestomirSettings& settings, common::IUserInteraction& ui);
    ~CFileManagerModel();

    const SKestomirSettings& Settings() const { return settings_; }

    // Directory tab.
    void SetFolder(const std::string& folder) { settings_.dataFolder = folder; }
    void SetFilter(const std::string& filter) { settings_.filter = filter.empty() ? "*" : filter; }
    const std::vector<SRecordingRow>& Refresh();
    const std::vector<SRecordingRow>& Rows() const { return rows_; }
    // Asks, closes the recording's charts and deletes its files; false when refused or failed.
    bool DeleteRecording(std::size_t row);

    // The recording chosen; false (and none chosen) when it cannot be opened.
    bool Choose(const std::filesystem::path& basePath);
    bool HasRecording() const { return file_ != nullptr; }
    recording::CDataFile* Recording() { return file_.get(); }
    // "Active Data File Info": Event, Place and Date, each "(None)" without a recording.
    std::vector<std::string> ActiveInfo() const;

    // Data tab. Laps are addressed by their table position.
    std::vector<std::string> LapTexts() const;
    bool DeleteLap(int position);
    bool AppendLap(int position);
    std::vector<SChannelRow> ChannelRows() const;
    // Names of stored math functions, listed after the recorded channels.
    void SetMathFunctions(std::vector<std::string> names) { mathFunctions_ = std::move(names); }
    // Keeps the channel selection in the settings (by long name).
    void RememberSelection(const std::vector<std::string>& selectedLongNames);
    // The checks of "OK", in their order: a chosen lap of zero length, a destination that cannot be served,
    // no channel, the XY chart's two channels; each gives its message and false.
    bool CheckLoad(EDestination destination, const std::vector<int>& lapPositions, std::size_t channelCount);
    // Loads the chosen laps and channels into a document (shown in view) after CheckLoad.
    bool LoadInto(CKestomirDoc& doc, CDocumentView* view, const std::vector<int>& lapPositions,
                  const std::vector<std::string>& loadNames);

    // Info tab.
    SInfoFields Info() const;
    // Checks the fields, asks before a date or time change, and rewrites the header; false when refused.
    bool SaveInfo(const SInfoFields& fields);

    // Table tab.
    std::vector<SChannelTableRow> ChannelTable() const;
    static const std::vector<std::string>& UnitChoices();
    // Writes a channel's calibration; the caller fills the descriptor fields the editor shows.
    bool SaveDescriptor(int channelIndex, const recording::SChannelDescriptor& edited);

    // Told before laps are renumbered or a recording goes, so charts of it can close first.
    std::function<void(const std::filesystem::path& basePath)> closeChartsOf;

  private:
    bool Reopen();
    bool Writable();

    SKestomirSettings& settings_;
    common::IUserInteraction& ui_;
    std::vector<SRecordingRow> rows_;
    // The recordings as the list opened them, read-only; choosing one takes it from here.
    std::map<std::filesystem::path, std::unique_ptr<recording::CDataFile>> listed_;
    std::unique_ptr<recording::CDataFile> file_;
    bool writable_ = false;
    std::vector<std::string> mathFunctions_;
};

}  // namespace kestomir::model
