/*
 * Runs a gauges page. It owns the gauge set, resets it around script loads and applies pending
 * values on each timer tick. Recording, playback and stopping are driven by the transport buttons,
 * keys and a per-gauge context menu. Samples are saved to CSV through a save dialog and loaded
 * back through an open dialog, with results shown in the host's status text. Gauge tiles can be
 * dragged, and each drop point is stored in the settings under a key built from the script path
 * and slot, which RestorePositions reads back.
 */
#include "vantor/live/gauges/GaugesPageModel.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "common/SafeFile.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/gauges/GaugeCsv.h"

namespace vantor::live {

namespace {

constexpr const char* kLoggingOnText = "Logging on";
constexpr const char* kSaveFailedText = "Failed to open file for save !!";
constexpr const char* kSavedClearedText = "Log Saved, data cleared";
// A save that keeps the samples (the record flag was clear) says only that it saved.
constexpr const char* kSavedText = "Log Saved";
constexpr const char* kLoadFailedText = "Failed to open file for load!!";
constexpr const char* kMismatchText = "CSV doesn't match!";
constexpr const char* kLoadedText = "Loaded ok!";
// After a load the page plays the file back at about 30 samples a second.
constexpr int kPlaybackAfterLoadMs = 33;

std::string WithCsvExtension(std::string path) {
    // The test is case-sensitive and looks anywhere in the path: "log" becomes "log.csv",
    // "log.CSV" becomes "log.CSV.csv" and "a.csv.old" is left as it is.
    if (path.find(".csv") == std::string::npos) path += ".csv";
    return path;
}

}  // namespace

CGaugesPageModel::CGaugesPageModel(ecu::SScriptContext& context, pages::IPageSite* site)
    : CPageModel(context, site), clock_(&MillisecondsSinceMidnightUtc) {
    // The slots start with the stored display mode and glare.
    gauges_.Reset(SettingFlag("DisplayMode"), SettingFlag("Bling"));
}

CGaugesPageModel::~CGaugesPageModel() = default;

bool CGaugesPageModel::SettingFlag(const char* name) const {
    // Context() is reached through const_cast because this method is const; a missing settings
    // store or a stored 0 both mean false.
    const common::ISettingsStore* settings = const_cast<CGaugesPageModel*>(this)->Context().settings;
    return settings != nullptr && settings->ReadNumber(common::kVantorKey, name) != 0;
}

void CGaugesPageModel::SetRecordFlagAccess(std::function<bool()> get, std::function<void(bool)> set) {
    getRecord_ = std::move(get);
    setRecord_ = std::move(set);
}

// A getter supplied from outside replaces the page's own flag; SetRecordFlag updates both, so the
// own copy stays current.
bool CGaugesPageModel::RecordFlag() const { return getRecord_ ? getRecord_() : ownRecordFlag_; }

void CGaugesPageModel::SetRecordFlag(bool on) {
    ownRecordFlag_ = on;
    if (setRecord_) setRecord_(on);
}

void CGaugesPageModel::StartTimer(int interval) {
    // The hook receives the interval, with -1 meaning stop; without a hook these calls do nothing.
    if (timerControl_) timerControl_(interval);
}

void CGaugesPageModel::StopTimer() {
    if (timerControl_) timerControl_(-1);
}

void CGaugesPageModel::Status(const std::string& text) {
    if (Context().host) Context().host->SetStatusText(text);
}

bool CGaugesPageModel::LoadScript() {
    // A reload asked while a script of this page runs waits for the next tick; the gauges stay.
    if (IsInScriptCall()) return CPageModel::LoadScript();
    // Resetting first lets the script claim slots from an empty set carrying the stored display
    // mode and glare; min/max are then cleared for every slot, covering whatever values the load
    // left.
    gauges_.Reset(SettingFlag("DisplayMode"), SettingFlag("Bling"));
    const bool ok = CPageModel::LoadScript();
    for (int i = 0; i < kMaxGauges; ++i) gauges_.Gauge(i)->ResetMinMax();
    return ok;
}

void CGaugesPageModel::TimerTick() {
    CPageModel::TimerTick();
    // Pending values are applied after the base tick, and frameDue_ lets the next FrameDrawn pass
    // that on to the gauges only once per tick.
    gauges_.ApplyPending(RecordFlag(), Now());
    frameDue_ = true;
}

void CGaugesPageModel::FrameDrawn() {
    if (!frameDue_) return;
    frameDue_ = false;
    gauges_.FrameDrawnAll();
}

int CGaugesPageModel::SliderMaximum() const {
    // Gauge 0 stands for the page; while it records, the slider spans the whole buffer and shows
    // how much is filled, otherwise it spans the recorded samples and shows the playback position.
    const CGauge& first = *gauges_.Gauge(0);
    return first.State() == EGaugeState::Record ? kGaugeBufferSize : first.SampleCount();
}

int CGaugesPageModel::SliderPosition() const {
    const CGauge& first = *gauges_.Gauge(0);
    return first.State() == EGaugeState::Record ? first.SampleCount() : first.PlaybackPosition();
}

void CGaugesPageModel::PressGaugeButton(EGaugeButton button) {
    CGauge& first = *gauges_.Gauge(0);
    switch (button) {
        case EGaugeButton::Rewind:
            // Rewind and Forward move gauge 0 only, by 10 samples, and do nothing while recording;
            // Rewind stops at 0.
            if (!RecordFlag()) first.SetPlaybackPosition(std::max(0, first.PlaybackPosition() - 10));
            break;
        case EGaugeButton::Forward:
            if (!RecordFlag()) {
                const int position = first.PlaybackPosition() + 10;
                // Stepping past the end stops playback: with 95 samples, 88 + 10 = 98 reaches the
                // end, so Stop runs and rewinds to 0.
                if (position >= first.SampleCount()) {
                    PressGaugeButton(EGaugeButton::Stop);
                } else {
                    first.SetPlaybackPosition(position);
                }
            }
            break;
        case EGaugeButton::Stop:
            gauges_.SetStateAll(EGaugeState::Stopped, Now());
            first.SetPlaybackPosition(0);
            SetRecordFlag(false);
            break;
        case EGaugeButton::Pause:
            gauges_.SetStateAll(EGaugeState::Paused, Now());
            SetRecordFlag(false);
            break;
        case EGaugeButton::Play:
            // Play needs samples in gauge 0; otherwise the press is ignored.
            if (first.SampleCount() > 0) {
                gauges_.SetStateAll(EGaugeState::Play, Now());
                SetRecordFlag(false);
            }
            break;
        case EGaugeButton::Record:
            gauges_.SetStateAll(EGaugeState::Record, Now());
            SetRecordFlag(true);
            break;
    }
}

bool CGaugesPageModel::PressKey(EGaugeKey key) {
    switch (key) {
        case EGaugeKey::Enter: {
            bool mode = false;
            // Walking from the last slot down leaves mode holding gauge 0's new mode, which is
            // what gets stored.
            for (int i = kMaxGauges - 1; i >= 0; --i) mode = gauges_.Gauge(i)->ToggleDisplayMode();
            if (Context().settings)
                Context().settings->WriteNumber(common::kVantorKey, "DisplayMode", mode ? 1 : 0);
            return true;
        }
        case EGaugeKey::Space:
            PressGaugeButton(EGaugeButton::Pause);
            return true;
        case EGaugeKey::Left:
        case EGaugeKey::Right:
            for (int i = 0; i < gauges_.Count(); ++i) {
                CGauge& gauge = *gauges_.Gauge(i);
                if (key == EGaugeKey::Left) {
                    gauge.StepBack();
                } else {
                    gauge.StepForward();
                }
            }
            return true;
    }
    return false;
}

std::vector<SGaugeMenuEntry> CGaugesPageModel::Menu(int gauge) const {
    using E = EGaugeMenuItem;
    std::vector<SGaugeMenuEntry> menu;
    const auto add = [&menu](E item, const char* text) { menu.push_back({item, text}); };
    const auto separator = [&menu] { menu.push_back({E::Separator, {}}); };
    add(E::ResetMinMax, "Reset min/max");
    separator();
    add(E::ResetAllMinMax, "Reset all min/max");
    separator();
    const int withSamples = gauges_.GaugesWithSamples();
    // An index outside the array gives null and is treated as a gauge that is not playing.
    const CGauge* clicked = gauges_.Gauge(gauge);
    // Playback and pause entries appear only when some gauge has samples, and the forms that act
    // on every gauge need more than one.
    if (withSamples > 0) {
        if (clicked != nullptr && clicked->State() == EGaugeState::Play) {
            add(E::PauseThis, "Pause this gauge");
            add(E::PauseAll, "Pause all gauges");
        } else {
            add(E::PlaybackThis, "Playback this gauge");
        }
        if (withSamples > 1) add(E::PlaybackAll, "Playback all gauges");
    }
    if (IsOnline()) {
        add(E::RecordThis, "Record this gauge");
        add(E::RecordAll, "Record all gauges");
        separator();
    }
    if (withSamples > 0) {
        add(E::EmptyThis, "Empty this gauge");
        if (withSamples > 1) add(E::EmptyAll, "Empty all gauges");
    }
    // Speed entries appear only while some gauge plays.
    if (gauges_.AnyPlaying()) {
        separator();
        add(E::Slower, "Slower");
        add(E::Normal, "Normal");
        add(E::Faster, "Faster");
    }
    separator();
    add(E::LoadCsv, "Load CSV");
    add(E::SaveCsv, "Save data to CSV");
    return menu;
}

void CGaugesPageModel::ChooseMenuItem(EGaugeMenuItem item, int gauge) {
    using E = EGaugeMenuItem;
    // Unlike Menu, the clicked gauge must be in use; otherwise the single-gauge items do nothing,
    // though RecordThis still sets the record flag.
    CGauge* clicked = gauge >= 0 && gauge < gauges_.Count() ? gauges_.Gauge(gauge) : nullptr;
    const std::int64_t now = Now();
    switch (item) {
        case E::Separator:
            break;
        case E::ResetMinMax:
            if (clicked) clicked->ResetMinMax();
            break;
        case E::ResetAllMinMax:
            gauges_.ResetMinMaxAll();
            break;
        case E::PlaybackThis:
            if (clicked) clicked->SetState(EGaugeState::Play, now);
            break;
        case E::PlaybackAll:
            gauges_.SetStateAll(EGaugeState::Play, now);
            break;
        case E::RecordThis:
            if (clicked) clicked->SetState(EGaugeState::Record, now);
            SetRecordFlag(true);
            break;
        case E::RecordAll:
            gauges_.SetStateAll(EGaugeState::Record, now);
            SetRecordFlag(true);
            break;
        case E::EmptyThis:
            if (clicked) clicked->Empty();
            break;
        case E::EmptyAll:
            gauges_.EmptyAll();
            break;
        case E::PauseThis:
            if (clicked) clicked->SetState(EGaugeState::Paused, now);
            break;
        case E::PauseAll:
            gauges_.SetStateAll(EGaugeState::Paused, now);
            break;
        case E::Slower:
            // Each speed item restarts the timer: Slower adds 50, Normal takes 50 off but not
            // below 1 (120 becomes 70, 40 becomes 1), and Faster sets 0.
            playbackInterval_ += 50;
            StartTimer(playbackInterval_);
            break;
        case E::Normal:
            playbackInterval_ = playbackInterval_ <= 50 ? 1 : playbackInterval_ - 50;
            StartTimer(playbackInterval_);
            break;
        case E::Faster:
            playbackInterval_ = 0;
            StartTimer(0);
            break;
        case E::LoadCsv:
            LoadCsvCommand();
            break;
        case E::SaveCsv:
            SaveCsvCommand();
            break;
    }
}

bool CGaugesPageModel::StartRecording() {
    // Samples are emptied before the flag is raised so a new recording starts empty; this always
    // reports success.
    gauges_.EmptyAll();
    Status(kLoggingOnText);
    SetRecordFlag(true);
    return true;
}

bool CGaugesPageModel::StopRecording() { return SaveCsvCommand(); }

bool CGaugesPageModel::SaveCsvCommand() {
    // Captured before the flag is cleared, since it decides whether a successful save also clears
    // the samples.
    const bool wasRecording = RecordFlag();
    if (wasRecording) {
        // The recording ends here whatever the save does; what it holds stays until it is saved.
        SetRecordFlag(false);
        for (int i = 0; i < gauges_.Count(); ++i) {
            CGauge& gauge = *gauges_.Gauge(i);
            if (gauge.State() == EGaugeState::Record) gauge.SetState(EGaugeState::Paused, Now());
        }
    }
    // The timer stays stopped while the file dialog is open and restarts at 0 whether the dialog
    // is cancelled or the save finishes.
    StopTimer();
    common::IUserInteraction* ui = Context().ui;
    // With no user interface the chosen name is empty, and the command ends as a cancel.
    const std::string chosen = ui ? ui->SaveFile(kSaveTitle, {}, kFilter) : std::string();
    if (chosen.empty()) {
        StartTimer(0);
        return false;
    }
    const bool saved = SaveCsvTo(WithCsvExtension(chosen), wasRecording);
    StartTimer(0);
    return saved;
}

bool CGaugesPageModel::SaveCsvTo(const std::string& path, bool clearAfterwards) {
    std::string error;
    if (!common::WriteFileAtomically(path, CsvText(gauges_), &error)) {
        // The samples stay for another try.
        Status(kSaveFailedText);
        return false;
    }
    if (!clearAfterwards) {
        Status(kSavedText);
        return true;
    }
    // After a save that clears, every slot is emptied and the in-use gauges are rewound and
    // stopped.
    Status(kSavedClearedText);
    gauges_.EmptyAll();
    for (int i = 0; i < gauges_.Count(); ++i) gauges_.Gauge(i)->SetPlaybackPosition(0);
    gauges_.SetStateAll(EGaugeState::Stopped, Now());
    return true;
}

void CGaugesPageModel::LoadCsvCommand() {
    StopTimer();
    common::IUserInteraction* ui = Context().ui;
    const std::string chosen = ui ? ui->OpenFile(kLoadTitle, {}, kFilter) : std::string();
    if (chosen.empty()) {
        StartTimer(0);
        return;
    }
    // A good load restarts the timer at kPlaybackAfterLoadMs for playback; a failed one at 0.
    StartTimer(LoadCsvFrom(WithCsvExtension(chosen)) ? kPlaybackAfterLoadMs : 0);
}

bool CGaugesPageModel::LoadCsvFrom(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // An unreadable file, or one over kMaxCsvBytes, gives the load-failed status.
    if (!common::ReadWholeFile(path, bytes, kMaxCsvBytes)) {
        Status(kLoadFailedText);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    SCsvData data;
    std::string headerRead;
    std::string error;
    // The parse result goes into data; ApplyCsv hands it to the gauges only after the parse
    // reports Ok.
    switch (ParseCsv(text, gauges_, data, headerRead, error)) {
        case ECsvLoadResult::HeaderMismatch:
            // Any header the parser read follows the mismatch text, so the status shows what the
            // file held.
            Status(headerRead.empty() ? std::string(kMismatchText)
                                      : std::string(kMismatchText) + " " + headerRead);
            return false;
        case ECsvLoadResult::Refused:
            Status(kLoadFailedText);
            return false;
        case ECsvLoadResult::Ok:
            break;
    }
    ApplyCsv(gauges_, data, Now());
    Status(kLoadedText);
    return true;
}

std::string CGaugesPageModel::PositionKey(int gauge) const {
    // Positions are kept per script path and slot: the key ends with a backslash, the script path,
    // another backslash and the slot number.
    return std::string(common::kVantorKey) + "\\" + ScriptPath() + "\\" + std::to_string(gauge);
}

void CGaugesPageModel::RestorePositions() {
    common::ISettingsStore* settings = Context().settings;
    if (settings == nullptr) return;
    // With ClearPositions set to 1, each in-use slot's stored place is zeroed first, so the reads
    // below find nothing and the tiles keep their laid-out rects.
    const bool clear = settings->ReadNumber(common::kVantorKey, "ClearPositions") == 1;
    for (int i = 0; i < gauges_.Count(); ++i) {
        const std::string key = PositionKey(i);
        if (clear) {
            settings->WriteNumber(key, "Left", 0);
            settings->WriteNumber(key, "Top", 0);
        }
        const std::uint32_t left = settings->ReadNumber(key, "Left");
        const std::uint32_t top = settings->ReadNumber(key, "Top");
        // A 0 in either coordinate means no stored place; a drop from MouseMove is always above 0
        // in both.
        if (left == 0 || top == 0) continue;
        // A stored place far outside any screen is no place to put a gauge.
        if (left > 100000 || top > 100000) continue;
        // Only the corner moves; the tile keeps its size.
        SGaugeRect rect = gauges_.Rect(i);
        rect.x = static_cast<int>(left);
        rect.y = static_cast<int>(top);
        gauges_.SetRect(i, rect);
    }
}

void CGaugesPageModel::MouseDown(int x, int y) {
    const int index = gauges_.HitTest(x, y);
    if (index < 0) return;
    const SGaugeRect& rect = gauges_.Rect(index);
    dragging_ = true;
    dragIndex_ = index;
    // The offset keeps the grab point under the cursor: a tile at x 200 grabbed at 230 gives -30,
    // so a move to 300 puts its left edge at 270.
    grabDx_ = rect.x - x;
    grabDy_ = rect.y - y;
    // The drop stays unset until a valid move, so a click without a move stores nothing.
    dropX_ = -1;
    dropY_ = -1;
}

bool CGaugesPageModel::MouseMove(int x, int y, int pageWidth, int pageHeight) {
    if (!dragging_) return false;
    SGaugeRect rect = gauges_.Rect(dragIndex_);
    const int left = x + grabDx_;
    const int top = y + grabDy_;
    // A tile whose bottom would come within 150 of the page bottom, or whose right edge reaches
    // the page width, is refused and the drop cleared, so releasing there stores nothing.
    if (top + rect.height >= pageHeight - 150 || left + rect.width >= pageWidth) {
        dropX_ = -1;
        dropY_ = -1;
        return false;
    }
    // A place at or past the left or top edge is ignored, but the last valid drop is kept.
    if (left <= 0 || top <= 0) return false;
    rect.x = left;
    rect.y = top;
    gauges_.SetRect(dragIndex_, rect);
    dropX_ = left;
    dropY_ = top;
    return true;
}

void CGaugesPageModel::MouseUp() {
    // Only a drag ending on a valid drop is stored, and only when settings exist; the drag ends
    // either way.
    if (dragging_ && dropX_ != -1 && Context().settings) {
        const std::string key = PositionKey(dragIndex_);
        Context().settings->WriteNumber(key, "Left", static_cast<std::uint32_t>(dropX_));
        Context().settings->WriteNumber(key, "Top", static_cast<std::uint32_t>(dropY_));
    }
    dragging_ = false;
}

// Leaving the page acts like Stop: the in-use gauges stop, gauge 0 rewinds and the record flag
// clears.
void CGaugesPageModel::Deactivate() { PressGaugeButton(EGaugeButton::Stop); }

}  // namespace vantor::live
