/*
 * Qt dialogs for choosing which catalog gauges a gauges page shows and for editing one gauge's
 * decimals and band limits. CGaugeSelectionDialog builds a CGaugeSelection from the script
 * folder's catalog and the page's current gauges, and mirrors its available and selected lists in
 * the two list widgets. It enables Add, Remove and Edit from the lists' current rows. Edit opens a
 * CGaugeEditDialog seeded from the matching catalog record and writes accepted values back into
 * that record. Save writes the page script through the selection and then closes the dialog.
 */
#include "vantor/live/gauges/GaugeSelectionDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>

#include "common/UserInteraction.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/CatalogFile.h"
#include "vantor/live/gauges/GaugeScript.h"
#include "vantor/live/gauges/GaugesPageModel.h"

namespace vantor::live {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CGaugeSelectionDialog::CGaugeSelectionDialog(CGaugesPageModel& page, QWidget* parent)
    : CTwoListDialog({"Available Gauges", "Selected Gauges", "AvailableGauges", "SelectedGauges"}, parent),
      page_(page) {
    setWindowTitle(kCaption);
    setObjectName("GaugeSelectionDialog");
    std::vector<SCatalogRecord> catalog;
    std::string error;
    // A catalog that cannot be read is an empty one: the page's gauges still show as selected.
    if (!ReadCatalogFile(page.Context().scriptFolder, catalog, &error)) catalog.clear();
    selection_ = std::make_unique<CGaugeSelection>(std::move(catalog), page.Gauges());

    // Nothing is current yet, so all three buttons start disabled and the row-change handlers turn
    // them on.
    AddButton()->setEnabled(false);
    RemoveButton()->setEnabled(false);
    EditButton()->setEnabled(false);
    resize(520, 380);

    // Qt reports row -1 when a list loses its current row, as after a refill; that case leaves the
    // buttons alone. Edit goes off here because it acts on the selected list only.
    connect(AvailableList(), &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        AddButton()->setEnabled(true);
        EditButton()->setEnabled(false);
    });
    connect(SelectedList(), &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        RemoveButton()->setEnabled(true);
        EditButton()->setEnabled(true);
    });
    FillLists();
}

CGaugeSelectionDialog::~CGaugeSelectionDialog() = default;

void CGaugeSelectionDialog::FillLists() { ShowLists(selection_->Available(), selection_->Selected()); }

void CGaugeSelectionDialog::AddSelected() {
    // The row is passed to Select as an index into Available(), which relies on ShowLists listing
    // names in that order; Add then stays off until another row becomes current.
    const int row = AvailableList()->currentRow();
    if (row < 0) return;
    selection_->Select(row);
    FillLists();
    AddButton()->setEnabled(false);
}

void CGaugeSelectionDialog::RemoveSelected() {
    const int row = SelectedList()->currentRow();
    if (row < 0) return;
    selection_->Deselect(row);
    FillLists();
    RemoveButton()->setEnabled(false);
    EditButton()->setEnabled(false);
}

void CGaugeSelectionDialog::EditSelected() {
    const int row = SelectedList()->currentRow();
    // The row also indexes Selected() directly here, so it is bounds-checked before use.
    if (row < 0 || row >= static_cast<int>(selection_->Selected().size())) return;
    const std::string name = selection_->Selected()[static_cast<std::size_t>(row)];
    // Every catalog record whose name matches exactly gets its own edit dialog, in catalog order;
    // a name with no record opens nothing.
    for (SCatalogRecord& record : selection_->Catalog()) {
        if (record[kFieldName] != name) continue;
        CGaugeEditDialog dialog(EditValuesFromRecord(record), this);
        // When runEdit_ is set it decides acceptance in place of running the dialog modally.
        const bool accepted = runEdit_ ? runEdit_(dialog) : dialog.exec() == QDialog::Accepted;
        // The change stays in this dialog's catalog; the catalog file is never written.
        if (accepted) ApplyEditValues(record, dialog.Values(), dialog.BandsEdited());
    }
}

void CGaugeSelectionDialog::Save() {
    std::string error;
    // accept() runs whether the save worked or not; on failure the error is shown first, but only
    // when the page has a user interface.
    if (!selection_->Save(page_.Title(), page_.ScriptPath(), &error)) {
        // The page is reloaded from the script it had.
        if (common::IUserInteraction* ui = page_.Context().ui) {
            ui->Message(error, kCaption, common::EButtons::Ok, common::EIcon::Warning);
        }
    }
    accept();
}

CGaugeEditDialog::CGaugeEditDialog(const SGaugeEditValues& values, QWidget* parent)
    : QDialog(parent), values_(values) {
    setWindowTitle(kCaption);
    setObjectName("GaugeEditDialog");
    // The layout and every widget are parented to the dialog, so Qt deletes them with it.
    auto* form = new QFormLayout(this);
    auto* name = new QLineEdit(Text(values.name), this);
    name->setReadOnly(true);
    form->addRow("Name", name);
    rangeDecimals_ = new QSpinBox(this);
    rangeDecimals_->setRange(0, kMaxEditDecimals);
    rangeDecimals_->setValue(values.rangeDecimals);
    form->addRow("Range decimals", rangeDecimals_);
    valueDecimals_ = new QSpinBox(this);
    valueDecimals_->setRange(0, kMaxEditDecimals);
    valueDecimals_->setValue(values.valueDecimals);
    form->addRow("Value decimals", valueDecimals_);
    const char* labels[] = {"Lower Min.",  "Lower Max.", "Middle Min.",
                            "Middle Max.", "Upper Min.", "Upper Max."};
    // Each box gets full precision before setValue so the stored band is not rounded by the
    // default decimals; any later change made through the box sets bandsEdited_.
    for (std::size_t i = 0; i < bands_.size(); ++i) {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(-kBandLimit, kBandLimit);
        box->setDecimals(kMaxEditDecimals);
        box->setValue(values.bands[i]);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { bandsEdited_ = true; });
        form->addRow(labels[i], box);
        bands_[i] = box;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Connected only after the band boxes exist, then called once so the boxes start with the step
    // and decimals for the record's range decimals.
    connect(rangeDecimals_, &QSpinBox::valueChanged, this, [this] { FollowRangeDecimals(); });
    FollowRangeDecimals();
}

void CGaugeEditDialog::FollowRangeDecimals() {
    // The step and the shown decimals come from the box's text through a clamped integer.
    const std::string text = rangeDecimals_->text().toStdString();
    for (QDoubleSpinBox* box : bands_) {
        // The blocker keeps these changes from firing valueChanged, which would set bandsEdited_
        // and make ApplyEditValues rewrite the bands.
        const QSignalBlocker block(box);
        // The value is read before the decimals change and set again after, so it is shown at the
        // new precision; with range decimals 1 a band of 12.345 steps by 0.1 and shows 12.3.
        const double value = box->value();
        box->setSingleStep(BandSpinStep(text));
        box->setDecimals(std::min(BandDisplayDecimals(text), kMaxEditDecimals));
        box->setValue(value);
    }
}

SGaugeEditValues CGaugeEditDialog::Values() const {
    // Starting from the seed values carries name and bandsRead over; the remaining fields come
    // from the widgets.
    SGaugeEditValues values = values_;
    values.rangeDecimals = rangeDecimals_->value();
    values.valueDecimals = valueDecimals_->value();
    for (std::size_t i = 0; i < bands_.size(); ++i) values.bands[i] = bands_[i]->value();
    return values;
}

}  // namespace vantor::live
