/*
 * Builds the logger's channel choice from the channel library and keeps it consistent while the
 * user edits it. Open reads the library, warns about read errors or damage, and refuses to go on
 * when no row is marked as trigger. records_ holds the library rows, while available_ and
 * selected_ hold only indices into it, so an edit to a record shows in both lists. The Click
 * methods store the current rows and button flags that Add, Remove and EditedRecord check again.
 * Save rewrites the page script from the selected rows, and only after that write succeeds does it
 * update records_ and the logger config.
 */
#include "vantor/logger/ChannelSelection.h"

#include <algorithm>
#include <cctype>

#include "common/SafeFile.h"
#include "vantor/live/GeneratedScript.h"
#include "vantor/logger/ChannelNumbers.h"
#include "vantor/logger/ChannelScript.h"

namespace vantor::logger {

namespace {

// The trigger field must equal this text exactly, including case; any other text means an ordinary
// channel.
constexpr const char* kTriggerMark = "Yes";

// Orders names while ignoring case, so "abc" sorts before "ABD". Each char is cast to unsigned
// char before tolower, because passing a negative char to tolower is undefined.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The block keeps names cut to 8 characters, so a library name is compared as the block would hold it.
bool SameChannelName(const std::string& libraryName, const std::string& configuredName) {
    constexpr std::size_t kNameChars = 8;
    // A name of 8 characters or fewer passes through substr whole. "EngineTemp" is compared as
    // "EngineTe", so a configured name longer than 8 characters never matches.
    return libraryName.substr(0, kNameChars) == configuredName;
}

void Tell(common::IUserInteraction& ui, const std::string& text, const std::string& caption) {
    ui.Message(text, caption, common::EButtons::Ok, common::EIcon::Warning);
}

}  // namespace

// A failed read or a damaged library only warns, and a selection is still built. With an
// unreadable library the record list can be empty, and then the missing trigger makes this return
// nullptr after an error message.
std::unique_ptr<CChannelSelection> CChannelSelection::Open(const std::filesystem::path& scriptFolder,
                                                           const ecu::CLoggerConfig& config,
                                                           common::IUserInteraction& ui) {
    SChannelLibrary library;
    std::string error;
    if (!ReadChannelLibrary(scriptFolder, library, &error)) {
        Tell(ui, error, kSelectionCaption);
    } else if (const std::string damage = DamageText(library); !damage.empty()) {
        Tell(ui, damage, kSelectionCaption);
    }
    auto selection = std::make_unique<CChannelSelection>(std::move(library.records), config);
    if (!selection->HasTrigger()) {
        ui.Message(kNoTriggerText, kNoTriggerCaption, common::EButtons::Ok, common::EIcon::Error);
        return nullptr;
    }
    return selection;
}

// The first pass sorts rows into the first trigger and the available rows. The second pass moves
// the rows named in the config over to selected_, in config order. After it, selected_[0] is the
// trigger whenever one exists.
CChannelSelection::CChannelSelection(std::vector<SChannelRecord> library, const ecu::CLoggerConfig& config)
    : records_(std::move(library)) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i][kFieldTrigger] == kTriggerMark) {
            // Only the first trigger row is kept. A later trigger row is still skipped by the
            // continue, so it lands in neither list.
            if (!trigger_) trigger_ = i;
            continue;
        }
        available_.push_back(i);
    }
    if (trigger_) selected_.push_back(*trigger_);
    // Each configured channel takes the first record with a matching name. If that record is no
    // longer in available_, because it is the trigger or was already taken by an earlier duplicate
    // name, it is not added again, but the configured values are still copied into it.
    for (std::size_t c = 0; c < config.ChannelCount(); ++c) {
        const ecu::SLoggerChannel channel = config.Channel(c);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (!SameChannelName(records_[i][kFieldName], channel.name)) continue;
            // A second trigger is in neither list and cannot be selected through the block either.
            if (records_[i][kFieldTrigger] == kTriggerMark && i != trigger_) break;
            const auto at = std::find(available_.begin(), available_.end(), i);
            if (at != available_.end()) {
                available_.erase(at);
                selected_.push_back(i);
            }
            CopyConfiguredValues(channel, records_[i]);
            break;
        }
    }
    // Sorting happens only after matching, because selected_ keeps config order and only the
    // available list is shown alphabetically.
    SortAvailable();
}

void CChannelSelection::SortAvailable() {
    // stable_sort keeps library order among long names that are equal apart from case.
    std::stable_sort(available_.begin(), available_.end(), [this](std::size_t a, std::size_t b) {
        return LessIgnoringCase(records_[a][kFieldLongName], records_[b][kFieldLongName]);
    });
}

std::vector<std::string> CChannelSelection::AvailableNames() const {
    std::vector<std::string> names;
    for (std::size_t i : available_) names.push_back(records_[i][kFieldLongName]);
    return names;
}

std::vector<std::string> CChannelSelection::SelectedNames() const {
    std::vector<std::string> names;
    for (std::size_t i : selected_) {
        // trigger_ is optional, so when there is no trigger the comparison is false and no name
        // gets the suffix.
        names.push_back(records_[i][kFieldLongName] + (i == trigger_ ? kTriggerSuffix : ""));
    }
    return names;
}

void CChannelSelection::ClickAvailable(int index) {
    // Qt reports -1 when no row is current, and that index, like any index out of range, clears
    // the row. The flags are then left as they were. A valid click turns off Edit, since Edit only
    // acts on a row of the selected list.
    availableRow_ = index >= 0 && static_cast<std::size_t>(index) < available_.size() ? index : -1;
    if (availableRow_ < 0) return;
    addEnabled_ = true;
    editEnabled_ = false;
}

void CChannelSelection::ClickSelected(int index) {
    selectedRow_ = index >= 0 && static_cast<std::size_t>(index) < selected_.size() ? index : -1;
    if (selectedRow_ < 0) return;
    removeEnabled_ = true;
    editEnabled_ = true;
}

// The row is checked again because available_ may have shrunk since the click. The limit counts
// the trigger too. The row is reset to -1 afterwards, so another Add needs a fresh click.
bool CChannelSelection::Add(common::IUserInteraction& ui) {
    if (availableRow_ < 0 || static_cast<std::size_t>(availableRow_) >= available_.size()) return false;
    if (selected_.size() >= ecu::CLoggerConfig::kMaxChannels) {
        Tell(ui, kTooManyText, kTooManyCaption);
        return false;
    }
    selected_.push_back(available_[static_cast<std::size_t>(availableRow_)]);
    available_.erase(available_.begin() + availableRow_);
    availableRow_ = -1;
    return true;
}

// The trigger can never leave the selection. A removed record goes back to the available list and
// is sorted again, so it reappears in alphabetical position.
bool CChannelSelection::Remove(common::IUserInteraction& ui) {
    if (selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= selected_.size()) return false;
    const std::size_t record = selected_[static_cast<std::size_t>(selectedRow_)];
    if (record == trigger_) {
        Tell(ui, kTriggerStaysText, kTriggerStaysCaption);
        return false;
    }
    selected_.erase(selected_.begin() + selectedRow_);
    available_.push_back(record);
    SortAvailable();
    selectedRow_ = -1;
    return true;
}

// The returned pointer points into records_ itself, so whatever the caller writes through it
// changes the library row that both lists index.
SChannelRecord* CChannelSelection::EditedRecord() {
    if (!CanEdit() || static_cast<std::size_t>(selectedRow_) >= selected_.size()) return nullptr;
    return &records_[selected_[static_cast<std::size_t>(selectedRow_)]];
}

bool CChannelSelection::Save(const std::filesystem::path& pageScript, ecu::CLoggerConfig& config,
                             common::IUserInteraction& ui) {
    // The failure text also serves as the caption. A reason, when there is one, is added after a
    // blank line.
    const auto fail = [&ui](const std::string& reason) {
        Tell(ui,
             reason.empty() ? std::string(kSaveFailedText) : std::string(kSaveFailedText) + "\n\n" + reason,
             kSaveFailedText);
        return false;
    };
    if (pageScript.empty()) return fail("No page script called for the channel selection.");
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The page script is read whole, up to kMaxPageScriptBytes. A read error ends the save before
    // anything is rewritten.
    if (!common::ReadWholeFile(pageScript, bytes, kMaxPageScriptBytes, &error)) return fail(error);
    // The script and the block take the same frequency: clamped, as the block keeps it.
    std::vector<SChannelRecord> channels;
    // The records are copied, so a save that fails later leaves records_ and config untouched.
    // channels[n] belongs to selected_[n].
    for (std::size_t i : selected_) {
        SChannelRecord record = records_[i];
        if (const auto frequency = ParseWhole(record[kFieldFrequency]))
            record[kFieldFrequency] = WholeText(std::clamp(*frequency, 1, 100));
        channels.push_back(std::move(record));
    }
    std::string script;
    // The file bytes are viewed as text in place, without being copied into a string first.
    switch (RewriteChannelConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 channels, script, &error)) {
        case ERewrite::NoMarkers:
            return fail({});
        case ERewrite::BadNumber:
            return fail(error);
        case ERewrite::Done:
            break;
    }
    if (!live::WritePageScript(pageScript, script, &error)) return fail(error);
    // This writes the clamped frequencies back, so the lists and later edits show what the script
    // now holds.
    for (std::size_t n = 0; n < selected_.size(); ++n) records_[selected_[n]] = channels[n];
    // The config is rebuilt completely, in selection order with the trigger first.
    config.ClearChannels();
    for (const SChannelRecord& record : channels) config.AddChannel(ToLoggerChannel(record));
    return true;
}

// Frequency and decimals are trimmed of blanks for their digit-only edit boxes. Any signed text
// other than "0", including an empty one, counts as signed.
SChannelEditValues EditValuesFromRecord(const SChannelRecord& r) {
    SChannelEditValues v;
    v.longName = r[kFieldLongName];
    v.name = r[kFieldName];
    v.unit = r[kFieldUnit];
    v.frequency = std::string(TrimBlanks(r[kFieldFrequency]));
    v.decimals = std::string(TrimBlanks(r[kFieldDecimals]));
    v.isSigned = r[kFieldSigned] != "0";
    v.topAlarm = r[kFieldTopAlarm];
    v.lowAlarm = r[kFieldLowAlarm];
    v.offset1 = r[kFieldOffset1];
    v.gain1 = r[kFieldGain1];
    v.offset2 = r[kFieldOffset2];
    v.gain2 = r[kFieldGain2];
    v.topRange = r[kFieldTopRange];
    v.bottomRange = r[kFieldBottomRange];
    v.tableId = r[kFieldTableId];
    return v;
}

// Every field is checked before any field is written, so a refusal leaves the record exactly as it
// was. Only the first failure is reported, in this order: frequency, decimals, the eight reals,
// then the table ID.
bool ApplyEditValues(SChannelRecord& record, const SChannelEditValues& v, std::string* error) {
    const auto digitsOnly = [](const std::string& text) {
        // An empty text, a text longer than kMaxEditDigits, or one with a sign or point is
        // refused.
        return !text.empty() && text.size() <= static_cast<std::size_t>(kMaxEditDigits) &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto refuse = [error](std::size_t field, const char* what) {
        if (error) *error = std::string(FieldLabel(field)) + " must be " + what + ".";
        return false;
    };
    if (!digitsOnly(v.frequency)) return refuse(kFieldFrequency, "a number of digits only");
    if (!digitsOnly(v.decimals)) return refuse(kFieldDecimals, "a number of digits only");
    const std::pair<std::size_t, const std::string*> reals[] = {
        {kFieldTopAlarm, &v.topAlarm}, {kFieldLowAlarm, &v.lowAlarm},       {kFieldOffset1, &v.offset1},
        {kFieldGain1, &v.gain1},       {kFieldOffset2, &v.offset2},         {kFieldGain2, &v.gain2},
        {kFieldTopRange, &v.topRange}, {kFieldBottomRange, &v.bottomRange},
    };
    double values[std::size(reals)] = {};
    for (std::size_t i = 0; i < std::size(reals); ++i) {
        const auto value = ParseReal(*reals[i].second);
        if (!value) return refuse(reals[i].first, "a number");
        values[i] = *value;
    }
    const auto tableId = ParseWhole(v.tableId);
    if (!tableId) return refuse(kFieldTableId, "a whole number");

    record[kFieldUnit] = v.unit;
    // The dereference relies on ParseWhole accepting every text that digitsOnly passed. The name
    // and long name are never written here.
    record[kFieldFrequency] = WholeText(*ParseWhole(v.frequency));
    record[kFieldDecimals] = WholeText(*ParseWhole(v.decimals));
    record[kFieldSigned] = v.isSigned ? "1" : "0";
    // Each real is stored through RealText, in the text form that RealText gives it.
    for (std::size_t i = 0; i < std::size(reals); ++i) record[reals[i].first] = RealText(values[i]);
    record[kFieldTableId] = WholeText(*tableId);
    return true;
}

}  // namespace vantor::logger
