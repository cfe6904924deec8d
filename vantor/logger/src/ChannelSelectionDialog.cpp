/*
 * Provides the Qt face of CChannelSelection, and holds no list state of its own. Every row change
 * or click in either list goes to the selection, and the buttons are then enabled from its rules.
 * Add and Remove rebuild both lists only when the selection accepts them, and Save closes the
 * dialog only when the selection wrote the page script. CChannelEditDialog edits a copy of one
 * record: it fills its form from EditValuesFromRecord, reads the boxes back in Values and lets
 * ApplyEditValues decide whether the copy changes.
 */
#include "vantor/logger/ChannelSelectionDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace vantor::logger {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
std::string Std(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

CChannelSelectionDialog::CChannelSelectionDialog(std::unique_ptr<CChannelSelection> selection,
                                                 std::filesystem::path pageScript, ecu::CLoggerConfig& config,
                                                 common::IUserInteraction& ui, QWidget* parent)
    : CTwoListDialog({"Available Channels", "Selected Channels", "AvailableChannels", "SelectedChannels"},
                     parent),
      selection_(std::move(selection)),
      pageScript_(std::move(pageScript)),
      config_(config),
      ui_(ui) {
    setWindowTitle(kSelectionCaption);
    setObjectName("LoggerChannelSelectionDialog");
    // The lists take the height; the arrows stay between them in the middle.
    Grid()->setRowStretch(1, 1);
    Grid()->setRowStretch(4, 1);
    resize(560, 400);

    // When a list is emptied, its current row becomes -1, which the selection takes to mean no
    // row.
    connect(AvailableList(), &QListWidget::currentRowChanged, this, [this](int row) {
        selection_->ClickAvailable(row);
        FollowRules();
    });
    connect(SelectedList(), &QListWidget::currentRowChanged, this, [this](int row) {
        selection_->ClickSelected(row);
        FollowRules();
    });
    // A click on the entry that is already current changes no row but still counts as a click.
    connect(AvailableList(), &QListWidget::itemClicked, this, [this] {
        selection_->ClickAvailable(AvailableList()->currentRow());
        FollowRules();
    });
    connect(SelectedList(), &QListWidget::itemClicked, this, [this] {
        selection_->ClickSelected(SelectedList()->currentRow());
        FollowRules();
    });
    // FillLists also sets the first button state through FollowRules.
    FillLists();
}

CChannelSelectionDialog::~CChannelSelectionDialog() = default;

// The selection's remembered rows are passed along. They are -1 after a successful Add or Remove,
// so no row is then shown as current.
void CChannelSelectionDialog::FillLists() {
    ShowLists(selection_->AvailableNames(), selection_->SelectedNames(), selection_->AvailableRow(),
              selection_->SelectedRow());
    FollowRules();
}

// The enabled state is always read back from the selection and is never kept in the dialog.
void CChannelSelectionDialog::FollowRules() {
    AddButton()->setEnabled(selection_->CanAdd());
    RemoveButton()->setEnabled(selection_->CanRemove());
    EditButton()->setEnabled(selection_->CanEdit());
}

void CChannelSelectionDialog::AddSelected() {
    // Add clears the selection's row while Qt's current row stays, so the row shown as current is
    // handed over again before Add checks it.
    selection_->ClickAvailable(AvailableList()->currentRow());
    if (selection_->Add(ui_)) FillLists();
}

void CChannelSelectionDialog::RemoveSelected() {
    // Remove clears the selection's row in the same way, so the current row is handed over again
    // first.
    selection_->ClickSelected(SelectedList()->currentRow());
    if (selection_->Remove(ui_)) FillLists();
}

void CChannelSelectionDialog::EditSelected() {
    // The record belongs to the selection, but the edit dialog works on its own copy, so Cancel
    // changes nothing.
    SChannelRecord* record = selection_->EditedRecord();
    if (record == nullptr) return;
    CChannelEditDialog dialog(*record, ui_, this);
    // When runEdit_ is set, it runs the dialog in place of the modal exec, and its result counts
    // as acceptance.
    const bool accepted = runEdit_ ? runEdit_(dialog) : dialog.exec() == QDialog::Accepted;
    // The change stays in this dialog's library; logconf.csv itself is never written.
    if (accepted) *record = dialog.Record();
    FillLists();
}

void CChannelSelectionDialog::Save() {
    // On failure the selection has already shown its message, and the dialog stays open.
    if (selection_->Save(pageScript_, config_, ui_)) accept();
}

// The long name and variable name appear only as labels and cannot be edited.
CChannelEditDialog::CChannelEditDialog(const SChannelRecord& record, common::IUserInteraction& ui,
                                       QWidget* parent)
    : QDialog(parent), record_(record), ui_(ui) {
    setWindowTitle(kEditCaption);
    setObjectName("LoggerChannelEditDialog");
    const SChannelEditValues values = EditValuesFromRecord(record);
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(Text("Name: " + values.longName), this));
    form->addRow(new QLabel(Text("Var Name: " + values.name), this));
    const auto lineEdit = [this](const std::string& text, const char* name) {
        auto* edit = new QLineEdit(Text(text), this);
        edit->setObjectName(name);
        return edit;
    };
    // One validator, owned by the dialog, serves both digit boxes. It lets a box be empty while
    // typing, and ApplyEditValues refuses an empty box only when Save is pressed.
    const auto digits = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxEditDigits)), this);
    unit_ = lineEdit(values.unit, "Unit");
    form->addRow("Measure Unit", unit_);
    frequency_ = lineEdit(values.frequency, "Frequency");
    frequency_->setValidator(digits);
    form->addRow("Sampling Frequency (Hz)", frequency_);
    decimals_ = lineEdit(values.decimals, "Decimals");
    decimals_->setValidator(digits);
    form->addRow("Decimal Places", decimals_);
    signed_ = new QCheckBox("Signed", this);
    signed_->setChecked(values.isSigned);
    form->addRow(signed_);
    // These two arrays, reals_, and the order in Values must all follow the same eight fields.
    // reals_ must have exactly eight entries, or the loop reads past the arrays.
    const std::string* realValues[] = {&values.topAlarm, &values.lowAlarm,   &values.offset1,
                                       &values.gain1,    &values.offset2,    &values.gain2,
                                       &values.topRange, &values.bottomRange};
    // The labels also become the boxes' object names.
    const char* realLabels[] = {"Top Alarm",      "Low Alarm",    "Offset1 Offset", "Offset1 Gain",
                                "Offset2 Offset", "Offset2 Gain", "Top Range",      "Low Range"};
    for (std::size_t i = 0; i < reals_.size(); ++i) {
        reals_[i] = lineEdit(*realValues[i], realLabels[i]);
        form->addRow(realLabels[i], reals_[i]);
    }
    tableId_ = lineEdit(values.tableId, "TableId");
    form->addRow("Table ID", tableId_);
    save_ = new QPushButton("Save", this);
    save_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SChannelEditValues CChannelEditDialog::Values() const {
    // Starting from the record carries the fields that have no edit box, such as the names,
    // through unchanged.
    SChannelEditValues v = EditValuesFromRecord(record_);
    v.unit = Std(unit_);
    v.frequency = Std(frequency_);
    v.decimals = Std(decimals_);
    v.isSigned = signed_->isChecked();
    std::string* reals[] = {&v.topAlarm, &v.lowAlarm, &v.offset1,  &v.gain1,
                            &v.offset2,  &v.gain2,    &v.topRange, &v.bottomRange};
    for (std::size_t i = 0; i < reals_.size(); ++i) *reals[i] = Std(reals_[i]);
    v.tableId = Std(tableId_);
    return v;
}

void CChannelEditDialog::Save() {
    std::string error;
    // On a refusal the warning is shown and the dialog stays open with the typed text. record_ is
    // unchanged.
    if (!ApplyEditValues(record_, Values(), &error)) {
        ui_.Message(error, kEditCaption, common::EButtons::Ok, common::EIcon::Warning);
        return;
    }
    accept();
}

}  // namespace vantor::logger
