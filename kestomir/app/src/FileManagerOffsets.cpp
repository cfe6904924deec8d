/*
 * Table page: a list of the recording's channels with unit, rate, decimals and range, next to a
 * form that edits one channel's descriptor. Double-clicking a row loads that channel into the form
 * and remembers it in editing_; Save parses every number field, converts name and unit to Latin-1
 * and passes the changed descriptor to the model. Refresh rebuilds the list from the model and
 * reloads the form for the remembered channel while it still exists.
 */
#include "kestomir/app/FileManagerOffsets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/app/FileManagerDialog.h"

namespace kestomir::app {

namespace {

// Nine significant digits are enough for any float to read back to the same value, e.g. 0.1f is
// shown as 0.100000001.
QString Number(float v) { return QString::number(static_cast<double>(v), 'g', 9); }

}  // namespace

CFileManagerOffsets::CFileManagerOffsets(CFileManagerDialog& dialog) : dialog_(dialog) {
    auto* layout = new QHBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("channelTable");
    list_->setHeaderLabels({"Channel", "U.M.", "Hz", "Dec", "Min", "Max"});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list_, 1);
    auto* box = new QGroupBox("Manage Offsets", this);
    auto* form = new QFormLayout(box);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    channel_ = edit("channel");
    channel_->setMaxLength(27);
    offset_ = edit("offset");
    gain_ = edit("gain");
    off2_ = edit("off2");
    gain2_ = edit("gain2");
    min_ = edit("min");
    max_ = edit("max");
    lower_ = edit("lower");
    upper_ = edit("upper");
    unit_ = new QComboBox(this);
    unit_->setObjectName("unit");
    for (const std::string& u : model::CFileManagerModel::UnitChoices())
        unit_->addItem(QString::fromStdString(u));
    decimals_ = new QSpinBox(this);
    decimals_->setObjectName("decimals");
    decimals_->setRange(0, 7);
    signed_ = new QCheckBox(this);
    signed_->setObjectName("signed");
    form->addRow("Channel:", channel_);
    form->addRow("Offset:", offset_);
    form->addRow("Gain:", gain_);
    form->addRow("Off2:", off2_);
    form->addRow("Gain2:", gain2_);
    form->addRow("UM:", unit_);
    form->addRow("Min:", min_);
    form->addRow("Max:", max_);
    form->addRow("Lower:", lower_);
    form->addRow("Upper:", upper_);
    form->addRow("&Decimals:", decimals_);
    form->addRow("Signed:", signed_);
    auto* save = new QPushButton("&Save", this);
    save->setObjectName("saveChannel");
    form->addRow(QString(), save);
    layout->addWidget(box);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Edit(list_->indexOfTopLevelItem(item)); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
}

QLineEdit* CFileManagerOffsets::Field(const char* objectName) const {
    return findChild<QLineEdit*>(objectName);
}

void CFileManagerOffsets::Refresh() {
    list_->clear();
    for (const auto& row : dialog_.Model().ChannelTable()) {
        auto* item = new QTreeWidgetItem(list_);
        const std::string texts[] = {row.channel, row.unit, row.hz, row.decimals, row.min, row.max};
        for (int c = 0; c < 6; ++c) item->setText(c, QString::fromStdString(texts[c]));
    }
    // A remembered channel beyond the new list is forgotten, and the form keeps its last text.
    if (editing_ >= list_->topLevelItemCount()) editing_ = -1;
    if (editing_ >= 0) Edit(editing_);
}

void CFileManagerOffsets::Edit(int channel) {
    recording::CDataFile* file = dialog_.Model().Recording();
    if (file == nullptr || channel < 0 || channel >= file->ChannelCount()) return;
    editing_ = channel;
    const auto& d = file->Channel(channel);
    channel_->setText(
        QString::fromStdString(common::Latin1ToUtf8(recording::TrimTrailingSpaces(d.longName))));
    offset_->setText(Number(d.offset));
    gain_->setText(Number(d.gain));
    off2_->setText(Number(d.off2));
    gain2_->setText(Number(d.gain2));
    min_->setText(Number(d.min));
    max_->setText(Number(d.max));
    lower_->setText(Number(d.lower));
    upper_->setText(Number(d.upper));
    // findText needs an exact match of the unit text.
    const int unit = unit_->findText(QString::fromStdString(common::Latin1ToUtf8(d.unit)));
    if (unit >= 0) {
        unit_->setCurrentIndex(unit);
    } else {
        // A unit the list does not offer is kept as the file has it.
        unit_->addItem(QString::fromStdString(common::Latin1ToUtf8(d.unit)));
        unit_->setCurrentIndex(unit_->count() - 1);
    }
    decimals_->setValue(d.decimals);
    signed_->setChecked(d.IsSigned());
}

bool CFileManagerOffsets::Save() {
    recording::CDataFile* file = dialog_.Model().Recording();
    if (file == nullptr || editing_ < 0 || editing_ >= file->ChannelCount()) return false;
    // A copy of the stored descriptor, so members the form does not show keep their values.
    recording::SChannelDescriptor d = file->Channel(editing_);
    bool ok = true;
    // A field that does not parse leaves that member unchanged but marks the save as failed;
    // toFloat uses the C locale, so "1,5" fails.
    const auto number = [&](QLineEdit* e, float& out) {
        bool good = false;
        const float v = e->text().trimmed().toFloat(&good);
        if (good) out = v;
        ok = ok && good;
    };
    number(offset_, d.offset);
    number(gain_, d.gain);
    number(off2_, d.off2);
    number(gain2_, d.gain2);
    number(min_, d.min);
    number(max_, d.max);
    number(lower_, d.lower);
    number(upper_, d.upper);
    const auto name = common::Utf8ToLatin1(channel_->text().toStdString());
    const auto unit = common::Utf8ToLatin1(unit_->currentText().toStdString());
    // The conversions fail for text Latin-1 cannot hold, and a unit longer than ten bytes is
    // refused as well.
    if (!ok || !name || !unit || unit->size() > 10) {
        dialog_.Ui().Message("Please enter numbers in every field of the channel", model::kCaption,
                             common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    d.longName = *name;
    d.unit = *unit;
    d.decimals = decimals_->value();
    d.signedByte = signed_->isChecked() ? 1 : 0;
    if (!dialog_.Model().SaveDescriptor(editing_, d)) return false;
    // The dialog's refresh also rebuilds this page, and the form is filled again from the saved
    // descriptor.
    dialog_.RecordingChanged();
    return true;
}

}  // namespace kestomir::app
