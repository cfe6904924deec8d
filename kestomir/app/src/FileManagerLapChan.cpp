/*
 * Data page: lists the recording's laps and channels and reports which ones are selected for
 * loading. Each channel item stores its load name under kLoadNameRole and a flag under
 * kRecordedRole that is false only when the load name begins with '@'; only flagged selected
 * channels go into the names remembered by the model. The buttons delete or append the current lap
 * through the model and then refresh the whole dialog, or start the dialog's Load.
 */
#include "kestomir/app/FileManagerLapChan.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/FileManagerDir.h"

namespace kestomir::app {

namespace {
constexpr int kLoadNameRole = Qt::UserRole;
constexpr int kRecordedRole = Qt::UserRole + 1;
}  // namespace

CFileManagerLapChan::CFileManagerLapChan(CFileManagerDialog& dialog) : dialog_(dialog) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Laps", this), 0, 0);
    layout->addWidget(new QLabel("Channels", this), 0, 1);
    laps_ = new QListWidget(this);
    laps_->setObjectName("laps");
    // Laps use extended selection (Shift and Ctrl clicks), while a plain click toggles a channel.
    laps_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    channels_ = new QListWidget(this);
    channels_->setObjectName("channels");
    channels_->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(laps_, 1, 0);
    layout->addWidget(channels_, 1, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        const char* name;
    } texts[] = {{"&Delete", "deleteLap"}, {"&Append", "appendLap"}, {"&OK", "ok"}};
    QPushButton* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new QPushButton(texts[i].text, this);
        made[i]->setObjectName(texts[i].name);
        buttons->addWidget(made[i]);
    }
    buttons->addStretch();
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(made[0], &QPushButton::clicked, this, [this] { DeleteLap(); });
    connect(made[1], &QPushButton::clicked, this, [this] { AppendLap(); });
    connect(made[2], &QPushButton::clicked, this, [this] { dialog_.Load(); });
    if (dialog_.Use() == CFileManagerDialog::EUse::ChooseLap) {
        // Only a lap is chosen there: the channels come from what the lap is used for, and the recording
        // is not edited.
        channels_->setEnabled(false);
        made[0]->setEnabled(false);
        made[1]->setEnabled(false);
    }
}

void CFileManagerLapChan::Refresh() {
    laps_->clear();
    channels_->clear();
    model::CFileManagerModel& model = dialog_.Model();
    for (const std::string& text : model.LapTexts()) laps_->addItem(QString::fromStdString(text));
    // The first lap is made current, so Delete and Append have a row to act on without a click.
    if (laps_->count() > 0) laps_->setCurrentRow(0);
    for (const auto& row : model.ChannelRows()) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.name), channels_);
        item->setData(kLoadNameRole, QByteArray::fromStdString(row.loadName));
        // An empty load name counts as recorded.
        item->setData(kRecordedRole, row.loadName.empty() || row.loadName.front() != '@');
        // The model decides which channels start out selected.
        item->setSelected(row.preselected);
    }
}

std::vector<int> CFileManagerLapChan::SelectedLaps() const {
    std::vector<int> out;
    // Lap numbers are list rows, in the order of the model's LapTexts.
    for (int i = 0; i < laps_->count(); ++i)
        if (laps_->item(i)->isSelected()) out.push_back(i);
    return out;
}

std::vector<std::string> CFileManagerLapChan::SelectedLoadNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < channels_->count(); ++i)
        if (channels_->item(i)->isSelected())
            out.push_back(channels_->item(i)->data(kLoadNameRole).toByteArray().toStdString());
    return out;
}

std::vector<std::string> CFileManagerLapChan::SelectedLongNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < channels_->count(); ++i) {
        const QListWidgetItem* item = channels_->item(i);
        if (item->isSelected() && item->data(kRecordedRole).toBool())
            out.push_back(item->data(kLoadNameRole).toByteArray().toStdString());
    }
    return out;
}

void CFileManagerLapChan::DeleteLap() {
    const int row = laps_->currentRow();
    if (row < 0) return;
    // When the model refuses, nothing is refreshed.
    if (!dialog_.Model().DeleteLap(row)) return;
    dialog_.RecordingChanged();
    dialog_.DirectoryPage().Refresh();
}

void CFileManagerLapChan::AppendLap() {
    const int row = laps_->currentRow();
    if (row < 0) return;
    if (!dialog_.Model().AppendLap(row)) return;
    dialog_.RecordingChanged();
    dialog_.DirectoryPage().Refresh();
}

}  // namespace kestomir::app
