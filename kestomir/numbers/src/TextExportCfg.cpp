/*
 * Provides a configuration dialog for text export and a frameless progress box shown while the
 * export runs. The dialog lists the channels in an order the user can change, plus three option
 * boxes and a separator choice. Options turns the current state into export options. Export asks
 * for a path, runs CTextExport while showing its progress, reports any channels that failed to
 * load, and closes the dialog only after a successful write.
 */
#include "kestomir/numbers/TextExportCfg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Latin1.h"
#include "common/UserInteraction.h"

namespace kestomir::numbers {

// A frameless dialog holding a single centred label, which SetText replaces.
CWorkInProgress::CWorkInProgress(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setMinimumWidth(220);
    layout->addWidget(text_);
}

void CWorkInProgress::SetText(const QString& text) { text_->setText(text); }

CTextExportCfg::CTextExportCfg(recording::CDataFile& file, std::vector<int> lapPositions,
                               const std::vector<std::string>& channels, common::IUserInteraction& ui,
                               QWidget* parent)
    : QDialog(parent), file_(file), laps_(std::move(lapPositions)), ui_(ui) {
    setWindowTitle("Export Options");
    auto* layout = new QGridLayout(this);
    auto* order = new QGroupBox("Channels Order", this);
    auto* orderLayout = new QVBoxLayout(order);
    list_ = new QListWidget(order);
    for (const std::string& name : channels) {
        auto* item = new QListWidgetItem(QString::fromStdString(common::Latin1ToUtf8(name)), list_);
        // The list shows the UTF-8 form of each name, while Options reads back the original 8-bit
        // name stored here.
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));  // the 8-bit name as chosen
    }
    orderLayout->addWidget(list_);
    auto* moves = new QHBoxLayout;
    up_ = new QPushButton("&Up", order);
    down_ = new QPushButton("&Down", order);
    moves->addWidget(up_);
    moves->addWidget(down_);
    orderLayout->addLayout(moves);
    // The channel group spans five grid rows of column 0; the option boxes sit in columns 1 and 2.
    layout->addWidget(order, 0, 0, 5, 1);

    lapInfo_ = new QCheckBox("Include lap informations", this);
    names_ = new QCheckBox("Include channel name", this);
    time_ = new QCheckBox("Include time column", this);
    layout->addWidget(lapInfo_, 0, 1, 1, 2);
    layout->addWidget(names_, 1, 1, 1, 2);
    layout->addWidget(time_, 2, 1, 1, 2);
    auto* separatorLabel = new QLabel("&Separator:", this);
    separator_ = new QComboBox(this);
    // Combo box entries follow the enumeration's order, so an entry's index is its ESeparator
    // value, as Options assumes.
    for (int i = 0; i < kSeparatorCount; ++i)
        separator_->addItem(QString::fromLatin1(SeparatorLabel(static_cast<ESeparator>(i))));
    separator_->setCurrentIndex(static_cast<int>(ESeparator::Tab));
    separatorLabel->setBuddy(separator_);
    layout->addWidget(separatorLabel, 3, 1);
    layout->addWidget(separator_, 3, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, 5, 0, 1, 3);

    connect(up_, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // OK runs Export instead of accepting directly, so the dialog stays open after a cancelled
    // save or a failed write.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Export(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sets the starting state: with no selection, both move buttons are disabled.
    UpdateButtons();
}

STextExportOptions CTextExportCfg::Options() const {
    STextExportOptions o;
    for (int i = 0; i < list_->count(); ++i)
        o.channels.push_back(list_->item(i)->data(Qt::UserRole).toByteArray().toStdString());
    o.lapInformation = lapInfo_->isChecked();
    o.channelNames = names_->isChecked();
    o.timeColumn = time_->isChecked();
    // The clamp turns a missing selection (-1) into the first separator.
    o.separator = static_cast<ESeparator>(std::clamp(separator_->currentIndex(), 0, kSeparatorCount - 1));
    return o;
}

void CTextExportCfg::UpdateButtons() {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    const int row = selected.isEmpty() ? -1 : list_->row(selected.front());
    // Up is disabled at the top row and down at the bottom row; both are disabled when nothing is
    // selected.
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < list_->count() - 1);
}

void CTextExportCfg::MoveSelected(int by) {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const int row = list_->row(selected.front());
    const int target = row + by;
    if (target < 0 || target >= list_->count()) return;
    // Moves the item by taking it out and reinserting it, then reselects it so that repeated
    // clicks keep moving it. For example, row 2 moved by -1 lands at row 1.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(target, item);
    list_->setCurrentItem(item);
    item->setSelected(true);
    UpdateButtons();
}

void CTextExportCfg::Export() {
    std::string path = ui_.SaveFile("Save As", "", "Text Files (*.txt);;All Files (*.*)");
    // An empty path means the save dialog was cancelled.
    if (path.empty()) return;  // back to the dialog
    if (std::filesystem::path(path).extension().empty()) {
        // The file dialog asked about the name as typed; the default extension makes another name.
        path += ".txt";
        std::error_code ec;
        // Only an added extension needs this question; if the user says no, the dialog stays open.
        if (std::filesystem::exists(path, ec) &&
            ui_.Message(path + " already exists.\nDo you want to replace it?", "Save As",
                        common::EButtons::YesNo, common::EIcon::Warning) != common::EAnswer::Yes)
            return;
    }
    CTextExport exporter(file_, Options(), loader);
    CWorkInProgress progress(this);
    progress.SetText("Lines 0");
    progress.show();
    // User input is excluded while events are processed, so the label repaints while the dialog
    // cannot be used. setEnabled(false) also blocks the dialog's own widgets.
    exporter.SetProgress([&](const std::string& text) {
        lastProgress_ = QString::fromStdString(text);
        progress.SetText(lastProgress_);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    setEnabled(false);
    std::string error;
    // laps_ is passed by value, so this dialog's lap list stays unsorted.
    const bool written = exporter.Write(path, laps_, &error);
    setEnabled(true);
    progress.close();
    if (!written) {
        ui_.Message(error, "Export Options", common::EButtons::Ok, common::EIcon::Error);
        return;
    }
    // Channels that failed to load do not fail the export; they are listed in a warning, and the
    // file is still accepted.
    if (!exporter.Problems().empty()) {
        std::string text;
        for (const std::string& problem : exporter.Problems()) text += problem + "\n";
        ui_.Message(text + "Their columns are empty.", "Export Options", common::EButtons::Ok,
                    common::EIcon::Warning);
    }
    accept();
}

}  // namespace kestomir::numbers
