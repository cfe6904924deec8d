#pragma once
// What the dialog "Select Logging Channels From Library" holds, without windows: the library's channels
// split into the available list (sorted by name) and the selected list (the trigger channel first, then
// in the order chosen), the rules of its buttons with their messages, the values of the channel editor,
// and the save that rewrites the calling page's script and the configuration block's channels.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/UserInteraction.h"
#include "vantor/ecu/LoggerConfig.h"
#include "vantor/logger/ChannelLibrary.h"

namespace vantor::logger {

inline constexpr const char* kSelectionCaption = "Select Logging Channels From Library";
inline constexpr const char* kEditCaption = "Edit Logger Channel Properties";
inline constexpr const char* kNoTriggerText = "ERROR: No Trigger channel specified in file logconf.csv";
inline constexpr const char* kNoTriggerCaption = "Channels cannot be configured";
inline constexpr const char* kTooManyText = "ERROR: Too Many Selected Channels";
inline constexpr const char* kTooManyCaption = "Channel cannot be selected";
inline constexpr const char* kTriggerStaysText = "The Trigger Channel Must Be Always Selected";
inline constexpr const char* kTriggerStaysCaption = "Cannot Remove the Tigger Channel";
inline constexpr const char* kSaveFailedText = "Failed saving channels configuration";
// The trigger channel's entry carries this after its name.
inline constexpr const char* kTriggerSuffix = " *";
// Page scripts are small; a file near this size is not one.
inline constexpr std::uintmax_t kMaxPageScriptBytes = 8u * 1024u * 1024u;

class CChannelSelection {
  public:
    // Reads logconf.csv of the script folder and takes the configured channels as the selection.
    // Damaged lines and an unreadable file are reported first; without a trigger channel the user is
    // told so and the result is empty (the dialog does not open).
    static std::unique_ptr<CChannelSelection> Open(const std::filesystem::path& scriptFolder,
                                                   const ecu::CLoggerConfig& config,
                                                   common::IUserInteraction& ui);

    // The first record marked "Yes" is the trigger channel (selected, first); further ones are in
    // neither list. The configured channels (in channel order) found by name are moved to the selected
    // list and take the configured values. hasTrigger tells whether there is one.
    CChannelSelection(std::vector<SChannelRecord> library, const ecu::CLoggerConfig& config);

    bool HasTrigger() const { return trigger_.has_value(); }
    // The texts the two lists show.
    std::vector<std::string> AvailableNames() const;
    std::vector<std::string> SelectedNames() const;
    std::size_t AvailableCount() const { return available_.size(); }
    std::size_t SelectedCount() const { return selected_.size(); }

    // Clicking an entry: the button rules follow the list that was clicked last.
    void ClickAvailable(int index);
    void ClickSelected(int index);
    bool CanAdd() const { return addEnabled_ && availableRow_ >= 0; }
    bool CanRemove() const { return removeEnabled_ && selectedRow_ >= 0; }
    bool CanEdit() const { return editEnabled_ && selectedRow_ >= 0; }
    int AvailableRow() const { return availableRow_; }
    int SelectedRow() const { return selectedRow_; }

    // "-->" (or a double click in the available list): the clicked available entry to the end of the
    // selected list. With 71 selected the user is told and nothing moves. True when it moved.
    bool Add(common::IUserInteraction& ui);
    // "<--" (or a double click in the selected list): the clicked selected entry back, except the
    // trigger channel (the user is told). True when it moved.
    bool Remove(common::IUserInteraction& ui);

    // The library record of the clicked selected entry, for the editor (null when none is clicked).
    SChannelRecord* EditedRecord();
    const SChannelRecord& SelectedRecord(std::size_t index) const { return records_[selected_[index]]; }

    // "Save": rewrites the page script between its markers from the selected list and, once the file is
    // written, rebuilds the block's channels. False (with the user told, nothing written and the block
    // unchanged) when the script cannot be read, lacks the markers, a number does not read or the
    // result does not load as Lua.
    bool Save(const std::filesystem::path& pageScript, ecu::CLoggerConfig& config,
              common::IUserInteraction& ui);

  private:
    void SortAvailable();
    std::vector<SChannelRecord> records_;
    std::vector<std::size_t> available_;  // indexes into records_
    std::vector<std::size_t> selected_;
    std::optional<std::size_t> trigger_;
    int availableRow_ = -1;
    int selectedRow_ = -1;
    bool addEnabled_ = false;
    bool removeEnabled_ = false;
    bool editEnabled_ = false;
};

// The values "Edit Logger Channel Properties" shows and edits, as texts.
struct SChannelEditValues {
    std::string longName;  // shown only
    std::string name;      // shown only
    std::string unit;
    std::string frequency;
    std::string decimals;
    bool isSigned = false;
    std::string topAlarm, lowAlarm, offset1, gain1, offset2, gain2, topRange, bottomRange;
    std::string tableId;
};

// The editor's digit-only fields take at most this many digits.
inline constexpr int kMaxEditDigits = 5;

SChannelEditValues EditValuesFromRecord(const SChannelRecord& record);
// The editor's "Save": checks every number first (frequency and decimals digits only, the others as
// numbers in the C locale) and only then writes them into the record (whole numbers as "%d", the others
// as "%f", signed as "1" or "0"); offset and length stay. False with the reason when a value does not
// read; the record is then unchanged.
bool ApplyEditValues(SChannelRecord& record, const SChannelEditValues& values, std::string* error = nullptr);

}  // namespace vantor::logger
