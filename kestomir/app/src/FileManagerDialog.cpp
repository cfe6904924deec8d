/*
 * Builds the File Manager dialog: a panel with the active recording's event, place and date above
 * five tabs, all sharing the dialog's model. Choosing a recording goes through ChooseRecording,
 * and RecordingChanged then refreshes the panel and the data, info and table pages. Leaving the
 * Info tab, switching recording or closing the dialog first offers to save unsaved info edits, and
 * a failed save keeps the user where they were. In ChooseLap use the dialog only picks one lap and
 * returns it through ChosenLap instead of loading it into charts.
 */
#include "kestomir/app/FileManagerDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/UserInteraction.h"
#include "kestomir/app/FileManagerDestination.h"
#include "kestomir/app/FileManagerDir.h"
#include "kestomir/app/FileManagerInfos.h"
#include "kestomir/app/FileManagerLapChan.h"
#include "kestomir/app/FileManagerOffsets.h"

namespace kestomir::app {

CFileManagerDialog::CFileManagerDialog(model::CFileManagerModel& model, common::IUserInteraction& ui,
                                       QWidget* parent, EUse use)
    : QDialog(parent), model_(model), ui_(ui), use_(use) {
    setWindowTitle(tr("File Manager"));
    setObjectName("fileManager");
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGroupBox(tr("Active Data File Info"), this);
    auto* form = new QFormLayout(panel);
    event_ = new QLabel(panel);
    place_ = new QLabel(panel);
    date_ = new QLabel(panel);
    form->addRow(tr("Event:"), event_);
    form->addRow(tr("Place:"), place_);
    form->addRow(tr("Date:"), date_);
    layout->addWidget(panel);

    tabs_ = new QTabWidget(this);
    // Each page keeps a reference to this dialog and reaches the model and the other pages through
    // it.
    dir_ = new CFileManagerDir(*this);
    destination_ = new CFileManagerDestination(this);
    lapChan_ = new CFileManagerLapChan(*this);
    infos_ = new CFileManagerInfos(*this);
    offsets_ = new CFileManagerOffsets(*this);
    tabs_->addTab(dir_, "Directory");
    tabs_->addTab(destination_, "Chart");
    tabs_->addTab(lapChan_, "Data");
    tabs_->addTab(infos_, "Info");
    tabs_->addTab(offsets_, "Table");
    if (use_ == EUse::ChooseLap) {
        // Picking a lap must not change recordings that charts may be showing.
        for (const int tab : {kChartTab, kInfoTab, kTableTab}) tabs_->setTabEnabled(tab, false);
    }
    layout->addWidget(tabs_, 1);
    // currentTab_ holds the tab being left, because by the time this runs QTabWidget already
    // reports the new index.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (currentTab_ == kInfoTab && index != kInfoTab && !LeaveInfoPage()) {
            // Blocks the signal so that switching back to Info does not run this handler again;
            // currentTab_ stays kInfoTab.
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(kInfoTab);
            return;
        }
        currentTab_ = index;
    });
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);
    resize(820, 600);
    // Dir's Refresh fills its list with signals blocked, so it chooses nothing; RecordingChanged
    // is called next so the pages show the model's state from the start.
    dir_->Refresh();
    RecordingChanged();
}

CFileManagerDialog::~CFileManagerDialog() = default;

std::optional<charts::ui::SChosenLap> CFileManagerDialog::ChooseLap(model::SKestomirSettings& settings,
                                                                    common::IUserInteraction& ui,
                                                                    QWidget* parent) {
    // A model of its own: the program's File Manager keeps its recording and selection for the charts.
    model::CFileManagerModel model(settings, ui);
    // exec runs the dialog modally, and the local model is destroyed when this returns.
    CFileManagerDialog dialog(model, ui, parent, EUse::ChooseLap);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.ChosenLap();
}

QStringList CFileManagerDialog::ActiveInfoTexts() const {
    return {event_->text(), place_->text(), date_->text()};
}

void CFileManagerDialog::ChooseRecording(const std::filesystem::path& basePath) {
    // Picking the recording that is already chosen does nothing, so unsaved info edits survive and
    // nothing is reloaded.
    if (model_.HasRecording() && model_.Recording()->BasePath() == basePath) return;
    if (currentTab_ == kInfoTab && !LeaveInfoPage()) return;
    // An empty path or a failed Choose ends in Choose({}), so the pages are refreshed for an empty
    // choice rather than left on the previous recording.
    if (basePath.empty() || !model_.Choose(basePath)) model_.Choose({});
    RecordingChanged();
}

void CFileManagerDialog::RecordingChanged() {
    // ActiveInfo is read by position: 0 is the event, 1 the place and 2 the date.
    const auto info = model_.ActiveInfo();
    event_->setText(QString::fromStdString(info[0]));
    place_->setText(QString::fromStdString(info[1]));
    date_->setText(QString::fromStdString(info[2]));
    lapChan_->Refresh();
    infos_->Refresh();
    offsets_->Refresh();
}

void CFileManagerDialog::Load() {
    if (use_ == EUse::ChooseLap) {
        TakeLap();
        return;
    }
    // The channel selection is remembered before the checks run, so it is kept even when CheckLoad
    // refuses the load.
    model_.RememberSelection(lapChan_->SelectedLongNames());
    const model::EDestination destination = destination_->Destination();
    const std::vector<int> laps = lapChan_->SelectedLaps();
    const std::vector<std::string> names = lapChan_->SelectedLoadNames();
    if (!model_.CheckLoad(destination, laps, names.size())) return;
    // The dialog closes only when a handler is set and reports success; otherwise it stays open
    // with the same selection.
    if (onLoad && onLoad(destination, laps, names)) accept();
}

void CFileManagerDialog::TakeLap() {
    const std::vector<int> laps = lapChan_->SelectedLaps();
    recording::CDataFile* file = model_.Recording();
    // Exactly one lap is accepted, and it must index one of the recording's laps.
    if (laps.size() > 1) {
        ui_.Message(kSeveralLapsChosen, model::kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return;
    }
    if (laps.empty() || file == nullptr || laps.front() < 0 || laps.front() >= file->LapCount()) {
        ui_.Message(kNoLapChosen, model::kCaption, common::EButtons::Ok, common::EIcon::Warning);
        return;
    }
    const auto& lap = file->Laps()[static_cast<std::size_t>(laps.front())];
    if (lap.ticks == 0) {
        // As the charts refuse it: a layout needs the lap's values.
        ui_.Message(model::kZeroLapLength, "Error", common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    // chosen_ is set only on success, so ChosenLap stays empty after a rejected dialog.
    chosen_ = charts::ui::SChosenLap{file->BasePath(), lap.LapId()};
    accept();
}

// Returns true when there is nothing to save, or when the user declines and the edits are thrown
// away by Refresh; after a Yes, the result of Save decides.
bool CFileManagerDialog::LeaveInfoPage() {
    if (!infos_->IsModified()) return true;
    const auto answer = ui_.Message("Do you want save the modified informations ?", model::kCaption,
                                    common::EButtons::YesNo, common::EIcon::Question);
    if (answer != common::EAnswer::Yes) {
        infos_->Refresh();
        return true;
    }
    return infos_->Save();
}

// accept, reject, the Close button and Escape all end here, so each of them goes through the save
// question first.
void CFileManagerDialog::done(int result) {
    if (currentTab_ == kInfoTab && !LeaveInfoPage()) return;
    QDialog::done(result);
}

}  // namespace kestomir::app
