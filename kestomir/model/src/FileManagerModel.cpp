/*
 * Backs the File Manager: it lists the recordings of the data folder and keeps the chosen one
 * open, read-only until an edit needs writing. It turns that recording's laps and channels into
 * list texts. Edits (deleting a recording or a lap, merging laps, changing header info or a
 * channel descriptor) ask the user where needed and close the recording's charts through
 * closeChartsOf. They then open the file for writing, and afterwards reopen and rescan it, so the
 * tables and rows match the disk. Loading into a document checks the selection and maps lap
 * positions to lap ids.
 */
#include "kestomir/model/FileManagerModel.h"

#include <algorithm>
#include <cstdio>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/model/KestomirDoc.h"
#include "kestomir/model/LapText.h"

namespace kestomir::model {

namespace {

// %.*f takes the decimals as an argument: Number(3.14159, 2) gives "3.14".
std::string Number(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

const std::vector<std::string>& DestinationTexts() {
    static const std::vector<std::string> texts = {"New Time History", "New Space History", "New Histogram",
                                                   "New XY",           "Open Charts",       "Text Document"};
    return texts;
}

CFileManagerModel::CFileManagerModel(SKestomirSettings& settings, common::IUserInteraction& ui)
    : settings_(settings), ui_(ui) {}

CFileManagerModel::~CFileManagerModel() = default;

const std::vector<SRecordingRow>& CFileManagerModel::Refresh() {
    // Scan also refills listed_ with the recordings it opened, which Choose takes over instead of
    // opening them again.
    rows_ = CRecordingList::Scan(settings_.dataFolder, settings_.filter, &listed_);
    return rows_;
}

bool CFileManagerModel::DeleteRecording(std::size_t row) {
    if (row >= rows_.size()) return false;
    // Copied, because Refresh at the end replaces rows_.
    const std::filesystem::path base = rows_[row].basePath;
    std::filesystem::path header = base;
    header += ".dtt";
    // The listed file name keeps the header file's real letter case; base plus ".dtt" is only the
    // fallback.
    if (!rows_[row].fileName.empty()) header = base.parent_path() / rows_[row].fileName;
    char text[4200];
    std::snprintf(text, sizeof text, "Are you sure you want delete the date file ?\nPath file %s",
                  header.c_str());
    if (ui_.Message(text, kCaption, common::EButtons::YesNo, common::EIcon::Question) != common::EAnswer::Yes)
        return false;
    // Charts and the chosen file are closed before the files are removed, so nothing still reads
    // them.
    if (closeChartsOf) closeChartsOf(base);
    if (file_ && file_->BasePath() == base) {
        file_.reset();
        writable_ = false;
    }
    bool ok = true;
    // Every file is tried even after one fails, and each failure gets its own message.
    for (const auto& path : CRecordingList::FilesOf(base)) {
        std::error_code ec;
        if (!std::filesystem::remove(path, ec)) {
            ui_.Message("Cannot delete " + path.string() + ": " + ec.message(), kCaption,
                        common::EButtons::Ok, common::EIcon::Error);
            ok = false;
        }
    }
    Refresh();
    return ok;
}

bool CFileManagerModel::Choose(const std::filesystem::path& basePath) {
    // The current file is dropped first, so a failed Choose leaves no file chosen.
    file_.reset();
    writable_ = false;
    std::unique_ptr<recording::CDataFile> file;
    // A file opened by Refresh moves out of listed_, so choosing the same path again opens it from
    // disk.
    if (const auto it = listed_.find(basePath); it != listed_.end()) {
        file = std::move(it->second);
        listed_.erase(it);
    } else {
        file = std::make_unique<recording::CDataFile>(nullptr);
        // true opens read-only, as Reopen's !writable shows; edits upgrade the file through
        // Writable.
        if (!file->Open(basePath, true)) return false;
    }
    if (!file->LoadLapTable() || !file->LoadChannelTable()) return false;
    file_ = std::move(file);
    return true;
}

bool CFileManagerModel::Reopen() {
    if (!file_) return false;
    const std::filesystem::path base = file_->BasePath();
    // Reopens in the mode the file had and reads its tables again after an edit; on failure no
    // file is chosen.
    const bool writable = writable_;
    auto file = std::make_unique<recording::CDataFile>(nullptr);
    if (!file->Open(base, !writable) || !file->LoadLapTable() || !file->LoadChannelTable()) {
        file_.reset();
        writable_ = false;
        return false;
    }
    file_ = std::move(file);
    return true;
}

bool CFileManagerModel::Writable() {
    if (!file_) return false;
    if (writable_) return true;
    // The read-write instance replaces the read-only one only after it has opened and read its
    // tables; on failure the read-only file stays chosen.
    const std::filesystem::path base = file_->BasePath();
    auto file = std::make_unique<recording::CDataFile>(nullptr);
    if (!file->Open(base, false) || !file->LoadLapTable() || !file->LoadChannelTable()) {
        ui_.Message("Cannot open " + base.string() + " for writing: " + file->LastError(), kCaption,
                    common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    file_ = std::move(file);
    writable_ = true;
    return true;
}

std::vector<std::string> CFileManagerModel::ActiveInfo() const {
    // Placeholders for the event, the place and the date.
    if (!file_) return {kNoRecording, kNoRecording, kNoRecording};
    const recording::SHeaderInfo info = file_->HeaderInfo();
    return {common::Latin1ToUtf8(info.event), common::Latin1ToUtf8(info.place),
            CRecordingList::DateText(info.dateTime)};
}

std::vector<std::string> CFileManagerModel::LapTexts() const {
    std::vector<std::string> out;
    if (!file_) return out;
    out.reserve(file_->Laps().size());
    for (const auto& lap : file_->Laps()) out.push_back(LapTitle(lap.LapId(), lap.ticks));
    return out;
}

bool CFileManagerModel::DeleteLap(int position) {
    // position is an index into the lap table, which the question shows as "abs".
    if (!file_ || position < 0 || position >= file_->LapCount()) return false;
    char text[128];
    std::snprintf(text, sizeof text, "Are you sure you want delete the lap %d (abs) ?", position);
    if (ui_.Message(text, kCaption, common::EButtons::YesNo, common::EIcon::Question) != common::EAnswer::Yes)
        return false;
    // Lap ids after this one change: charts of the recording would show the wrong laps.
    if (closeChartsOf) closeChartsOf(file_->BasePath());
    if (!Writable()) return false;
    // The lap id is read after Writable, because Writable replaces file_ with a new instance and a
    // new lap table.
    const int lapId = file_->Laps()[static_cast<std::size_t>(position)].LapId();
    const bool ok = file_->DeleteLap(lapId);
    if (!ok) ui_.Message(file_->LastError(), kCaption, common::EButtons::Ok, common::EIcon::Error);
    // Even when the edit failed, Reopen reloads the lap table and Refresh updates the row's lap
    // count and total time.
    Reopen();
    Refresh();
    return ok;
}

bool CFileManagerModel::AppendLap(int position) {
    // A lap must follow position: with 5 laps, positions 0 to 3 are accepted.
    if (!file_ || position < 0 || position + 1 >= file_->LapCount()) return false;
    // Unlike DeleteLap, no question is asked before the charts close.
    if (closeChartsOf) closeChartsOf(file_->BasePath());
    if (!Writable()) return false;
    const int lapId = file_->Laps()[static_cast<std::size_t>(position)].LapId();
    const bool ok = file_->MergeLaps(lapId);
    if (!ok) ui_.Message(file_->LastError(), kCaption, common::EButtons::Ok, common::EIcon::Error);
    Reopen();
    Refresh();
    return ok;
}

std::vector<SChannelRow> CFileManagerModel::ChannelRows() const {
    std::vector<SChannelRow> rows;
    if (!file_) return rows;
    rows.reserve(static_cast<std::size_t>(file_->ChannelCount()) + mathFunctions_.size());
    for (int i = 0; i < file_->ChannelCount(); ++i) {
        std::string name = file_->GetChannelLongName(i);
        // Most long names are plain ASCII, which is its own UTF-8.
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        std::string shown = ascii ? name : common::Latin1ToUtf8(name);
        // The selection is remembered by the raw long name, not by the text shown.
        const bool selected = settings_.IsChannelSelected(name);
        rows.push_back({std::move(shown), std::move(name), selected});
    }
    for (const std::string& f : mathFunctions_)
        rows.push_back({common::Latin1ToUtf8(f) + "F()", "@" + f, false});
    return rows;
}

void CFileManagerModel::RememberSelection(const std::vector<std::string>& selectedLongNames) {
    if (!file_) return;
    // Every channel of this recording is set, so unselected channels are cleared; names from other
    // recordings are left as they are.
    for (int i = 0; i < file_->ChannelCount(); ++i) {
        const std::string name = file_->GetChannelLongName(i);
        const bool selected =
            std::find(selectedLongNames.begin(), selectedLongNames.end(), name) != selectedLongNames.end();
        settings_.SetChannelSelected(name, selected);
    }
}

bool CFileManagerModel::CheckLoad(EDestination destination, const std::vector<int>& lapPositions,
                                  std::size_t channelCount) {
    if (!file_) return false;
    // Zero-length laps are checked first, before the destination; out-of-range positions are
    // skipped here and dropped again in LoadInto.
    for (const int p : lapPositions) {
        if (p >= 0 && p < file_->LapCount() && file_->Laps()[static_cast<std::size_t>(p)].ticks == 0) {
            ui_.Message(kZeroLapLength, "Error", common::EButtons::Ok, common::EIcon::Error);
            return false;
        }
    }
    if (destination == EDestination::OpenCharts) {
        ui_.Message("Not supported", kCaption, common::EButtons::Ok, common::EIcon::Information);
        return false;
    }
    if (channelCount == 0) {
        ui_.Message(kNoChannels, kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return false;
    }
    // An XY chart needs exactly two channels: one selected channel gives kXyNeedsTwo, and so do
    // three.
    if (destination == EDestination::NewXY && channelCount != 2) {
        ui_.Message(kXyNeedsTwo, kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return false;
    }
    return true;
}

bool CFileManagerModel::LoadInto(CKestomirDoc& doc, CDocumentView* view, const std::vector<int>& lapPositions,
                                 const std::vector<std::string>& loadNames) {
    if (!file_) return false;
    std::vector<int> ids;
    // Out-of-range positions are dropped without a message.
    for (const int p : lapPositions)
        if (p >= 0 && p < file_->LapCount())
            ids.push_back(file_->Laps()[static_cast<std::size_t>(p)].LapId());
    return doc.LoadSelection(*file_, ids, loadNames, view);
}

SInfoFields CFileManagerModel::Info() const {
    if (!file_) return {};
    return InfoFieldsOf(file_->HeaderInfo());
}

bool CFileManagerModel::SaveInfo(const SInfoFields& fields) {
    if (!file_) return false;
    recording::SHeaderInfo header = file_->HeaderInfo();
    std::string message;
    // The fields are validated into a copy of the header before anything is asked or written.
    if (!ApplyInfoFields(fields, header, &message)) {
        ui_.Message(message, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    // Declining keeps the old date and time, while the other fields are still saved.
    if (DateOrTimeChanged(fields, file_->HeaderInfo()) &&
        ui_.Message("Do you really want change Date/Time ?", kCaption, common::EButtons::YesNo,
                    common::EIcon::Question) != common::EAnswer::Yes)
        header.dateTime = file_->HeaderInfo().dateTime;
    // Writable comes after validation and the question, so an invalid edit never opens the file
    // for writing.
    if (!Writable()) return false;
    if (!file_->UpdateHeaderInfo(header)) {
        ui_.Message(file_->LastError(), kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    // Refresh brings the list's rows up to date with the new header.
    Refresh();
    return true;
}

std::vector<SChannelTableRow> CFileManagerModel::ChannelTable() const {
    std::vector<SChannelTableRow> rows;
    if (!file_) return rows;
    for (int i = 0; i < file_->ChannelCount(); ++i) {
        const auto& d = file_->Channel(i);
        // Trailing spaces are trimmed from long names; min and max are shown with the channel's
        // own decimals.
        rows.push_back({common::Latin1ToUtf8(recording::TrimTrailingSpaces(d.longName)),
                        common::Latin1ToUtf8(d.unit), std::to_string(d.rate), std::to_string(d.decimals),
                        Number(d.min, d.decimals), Number(d.max, d.decimals)});
    }
    return rows;
}

const std::vector<std::string>& CFileManagerModel::UnitChoices() {
    static const std::vector<std::string> units = {"",      "*",   "Rpm.", "Deg.", "Mt.", "Ft.",
                                                   "Volts", "C.",  "%",    "Km/h", "Mph", "Sec.",
                                                   "uSec.", "Bar", "mBar", "mmHg", "Bits"};
    return units;
}

bool CFileManagerModel::SaveDescriptor(int channelIndex, const recording::SChannelDescriptor& edited) {
    if (!file_ || channelIndex < 0 || channelIndex >= file_->ChannelCount()) return false;
    if (!Writable()) return false;
    // Edited through the writable instance, because Writable may have replaced file_; fields not
    // copied below keep their recorded values.
    recording::SChannelDescriptor& d = file_->Channel(channelIndex);
    d.longName = edited.longName;
    d.offset = edited.offset;
    d.gain = edited.gain;
    d.off2 = edited.off2;
    d.gain2 = edited.gain2;
    d.unit = edited.unit;
    d.min = edited.min;
    d.max = edited.max;
    d.lower = edited.lower;
    d.upper = edited.upper;
    // Decimals are held to 0..7: 9 is stored as 7, and -1 as 0.
    d.decimals = std::clamp(edited.decimals, 0, 7);
    d.signedByte = edited.signedByte;
    if (!file_->UpdateChannelDescriptor(channelIndex)) {
        ui_.Message(file_->LastError(), kCaption, common::EButtons::Ok, common::EIcon::Error);
        // Reopen reloads the descriptor from disk, so the in-memory edit is dropped when writing
        // failed.
        Reopen();
        return false;
    }
    Reopen();
    return true;
}

}  // namespace kestomir::model
