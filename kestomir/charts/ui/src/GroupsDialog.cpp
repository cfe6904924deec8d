/*
 * Lets the user edit the chart model's frames in place. A checkable list shows each frame and
 * whether it is visible, and a form holds the selected frame's name, value range and auto flag.
 * Visibility, name edits and the auto flag reach the frame as soon as they change. The typed range
 * is written only by Store, which runs when another row is selected and when Ok is pressed.
 * filling_ is raised around every programmatic change to the list, because Qt also emits
 * itemChanged for text changes and that would otherwise reach ShowFrame.
 */
#include "kestomir/charts/ui/GroupsDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "FieldNumber.h"
#include "common/Latin1.h"
#include "common/UserInteraction.h"

namespace kestomir::charts::ui {

namespace {

QString Text(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

// Three decimals in the range fields: for example, 12.5 becomes "12.500".
QString Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// Smallest and largest value of the frame's first lap channel; false without one.
bool FirstChannelRange(const CDataFrame& frame, double& lo, double& hi) {
    if (frame.Channels().empty()) return false;
    const recording::CLapData* lap = frame.Channels().front();
    // Only the first Count() values are searched, which may be fewer than the vector holds. With
    // none, lo and hi are left as the caller set them.
    const auto count = static_cast<std::ptrdiff_t>(lap->Count());
    if (count == 0) return false;
    const auto [mn, mx] = std::minmax_element(lap->values.begin(), lap->values.begin() + count);
    lo = *mn;
    hi = *mx;
    return true;
}

}  // namespace

CGroupsDialog::CGroupsDialog(CChartModel& model, model::SKestomirSettings& settings,
                             common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), model_(model), settings_(settings), ui_(ui) {
    setObjectName("groupsWindow");
    setWindowTitle(tr("Groups"));
    auto* layout = new QVBoxLayout(this);
    auto* groupsLabel = new QLabel(tr("&Groups"), this);
    list_ = new QListWidget(this);
    list_->setObjectName("groups");
    groupsLabel->setBuddy(list_);
    layout->addWidget(groupsLabel);
    layout->addWidget(list_, 1);
    auto* box = new QGroupBox(tr("&Informations"), this);
    auto* form = new QFormLayout(box);
    name_ = new QLineEdit(box);
    name_->setObjectName("name");
    from_ = new QLineEdit(box);
    from_->setObjectName("range");
    to_ = new QLineEdit(box);
    to_->setObjectName("to");
    auto_ = new QCheckBox(box);
    auto_->setObjectName("auto");
    form->addRow(tr("&Name:"), name_);
    form->addRow(tr("&Range:"), from_);
    form->addRow(tr("&To:"), to_);
    form->addRow(tr("Auto:"), auto_);
    layout->addWidget(box);
    ok_ = new QPushButton(tr("&Ok"), this);
    ok_->setObjectName("ok");
    ok_->setDefault(true);
    layout->addWidget(ok_);

    // Filled before the signals are connected, so adding the items calls no handler.
    Fill();
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { Select(row); });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { ItemChanged(item); });
    connect(name_, &QLineEdit::editingFinished, this, [this] { StoreName(); });
    connect(auto_, &QCheckBox::clicked, this, [this](bool on) { AutoClicked(on); });
    // Ok first writes the open form into the selected frame, because typed bounds reach a frame
    // only through Store.
    connect(ok_, &QPushButton::clicked, this, [this] {
        Store(selected_);
        accept();
    });
    // Setting the row after the connections runs Select(0), which loads the first frame into the
    // form. With no frames the form stays empty.
    if (list_->count() > 0) list_->setCurrentRow(0);
}

void CGroupsDialog::Fill() {
    filling_ = true;
    list_->clear();
    for (const auto& frame : model_.Frames()) {
        auto* item = new QListWidgetItem(Text(CChartModel::GroupEntryText(*frame)), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(frame->visible ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void CGroupsDialog::ItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    const int row = list_->row(item);
    if (row < 0) return;
    const bool wanted = item->checkState() == Qt::Checked;
    std::string message;
    // When the model refuses, the check is put back under filling_, so the revert does not call
    // ShowFrame again. The model's reason is shown if it gave one.
    if (!model_.ShowFrame(static_cast<std::size_t>(row), wanted, &message)) {
        filling_ = true;
        item->setCheckState(wanted ? Qt::Unchecked : Qt::Checked);
        filling_ = false;
        if (!message.empty()) ui_.Message(message, "Kestomir", common::EButtons::Ok, common::EIcon::Warning);
    }
}

void CGroupsDialog::Select(int row) {
    // The form still holds the previous row, so that row is saved before the new one is loaded.
    // Out-of-range rows, such as -1 when the list empties, are skipped by Store and leave the form
    // as it was.
    Store(selected_);
    selected_ = row;
    if (row < 0 || row >= static_cast<int>(model_.Frames().size())) return;
    const CDataFrame& frame = *model_.Frames()[static_cast<std::size_t>(row)];
    name_->setText(Text(frame.text));
    // Cleared so that StoreName acts only on names the user types, not on this load.
    name_->setModified(false);
    from_->setText(Number(frame.bottom));
    to_->setText(Number(frame.top));
    auto_->setChecked(frame.autorange);
}

void CGroupsDialog::Store(int row) {
    if (row < 0 || row >= static_cast<int>(model_.Frames().size())) return;
    CDataFrame& frame = *model_.Frames()[static_cast<std::size_t>(row)];
    // When the conversion gives no value, the frame keeps its old name.
    frame.text = common::Utf8ToLatin1(name_->text().toStdString()).value_or(frame.text);
    double v = 0;
    // A field that is not a plain finite number leaves its bound unchanged: "abc" in Range keeps
    // the old bottom.
    if (ParseFieldNumber(from_->text(), v)) frame.bottom = v;
    if (ParseFieldNumber(to_->text(), v)) frame.top = v;
    frame.autorange = auto_->isChecked();
    filling_ = true;
    if (QListWidgetItem* item = list_->item(row)) item->setText(Text(CChartModel::GroupEntryText(frame)));
    filling_ = false;
}

// Runs on editingFinished (focus leaving the field, or Return), so the list shows a new name at
// once instead of waiting for the next Store.
void CGroupsDialog::StoreName() {
    if (!name_->isModified() || selected_ < 0 || selected_ >= static_cast<int>(model_.Frames().size()))
        return;
    CDataFrame& frame = *model_.Frames()[static_cast<std::size_t>(selected_)];
    frame.text = common::Utf8ToLatin1(name_->text().toStdString()).value_or(frame.text);
    name_->setModified(false);
    filling_ = true;
    if (QListWidgetItem* item = list_->item(selected_))
        item->setText(Text(CChartModel::GroupEntryText(frame)));
    filling_ = false;
}

void CGroupsDialog::AutoClicked(bool on) {
    if (selected_ < 0 || selected_ >= static_cast<int>(model_.Frames().size())) return;
    CDataFrame& frame = *model_.Frames()[static_cast<std::size_t>(selected_)];
    double lo = frame.bottom, hi = frame.top;
    // Switching on shows the first channel's actual smallest and largest sample. Switching off
    // shows its descriptor's min and max. Without a channel, or without samples when on, the
    // frame's current bounds stay in the fields. Only the fields change here; the bounds reach the
    // frame when Store runs.
    if (on) {
        FirstChannelRange(frame, lo, hi);
    } else if (!frame.Channels().empty()) {
        lo = frame.Channels().front()->descriptor.min;
        hi = frame.Channels().front()->descriptor.max;
    }
    from_->setText(Number(lo));
    to_->setText(Number(hi));
    // The settings keep "auto" under this frame's key, which the chart widget's isAutorange tests
    // for. Switching off stores an empty string rather than removing the entry.
    settings_.autorange[frame.key] = on ? "auto" : "";
    frame.autorange = on;
    filling_ = true;
    if (QListWidgetItem* item = list_->item(selected_))
        item->setText(Text(CChartModel::GroupEntryText(frame)));
    filling_ = false;
}

}  // namespace kestomir::charts::ui
