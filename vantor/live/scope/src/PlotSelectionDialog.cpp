/*
 * Two Qt dialogs on top of CPlotSelection: CPlotEditDialog edits one plot's decimals and range,
 * and CPlotSelectionDialog shows the available and selected plot lists, moves names between them
 * and saves a page script. The selection dialog reads the catalog from the script folder. Every
 * move goes through the selection and then rebuilds both lists with Fill, which also disables the
 * buttons until an item is chosen again. Save writes the script and closes the dialog even when
 * writing fails, after showing the error if an interaction object was given.
 */
#include "vantor/live/scope/PlotSelectionDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "vantor/live/GeneratedScript.h"

namespace vantor::live {

CPlotEditDialog::CPlotEditDialog(const std::string& name, const SPlotEdit& values, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(kPlotEditCaption);
    auto* nameEdit = new QLineEdit(QString::fromStdString(name), this);
    // The name is shown but cannot be changed here.
    nameEdit->setReadOnly(true);
    decimals_ = new QSpinBox(this);
    decimals_->setObjectName("PlotDecimals");
    // 0–2 matches the clamp in EditValuesOf.
    decimals_->setRange(0, 2);
    decimals_->setValue(values.decimals);
    const auto range = [this](double value, const char* objectName) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(objectName);
        // The range keeps its fractions: opening and saving a plot does not change it.
        box->setDecimals(6);
        // QDoubleSpinBox clamps setValue to this range, so a stored range beyond ±10000 comes back
        // clamped when saved.
        box->setRange(-10000, 10000);
        box->setSingleStep(1);
        box->setValue(value);
        return box;
    };
    minimum_ = range(values.minimum, "PlotMinimum");
    maximum_ = range(values.maximum, "PlotMaximum");
    auto* form = new QFormLayout;
    form->addRow("Name", nameEdit);
    form->addRow("Decimal places", decimals_);
    form->addRow("Min.", minimum_);
    form->addRow("Max.", maximum_);
    auto* box = new QDialogButtonBox(this);
    // Save carries AcceptRole, so the box's accepted signal closes the dialog through accept().
    box->addButton("Save", QDialogButtonBox::AcceptRole);
    box->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

SPlotEdit CPlotEditDialog::Values() const {
    // Order follows SPlotEdit: minimum, maximum, decimals.
    return {minimum_->value(), maximum_->value(), decimals_->value()};
}

CPlotSelectionDialog::CPlotSelectionDialog(const std::string& scriptFolder, const std::string& scriptPath,
                                           const std::string& pageName,
                                           const std::vector<CPlotSelection::SChannelInfo>& channels,
                                           common::IUserInteraction* ui, QWidget* parent)
    : QDialog(parent), scriptPath_(scriptPath), pageName_(pageName), ui_(ui) {
    setWindowTitle(kPlotSelectionCaption);
    std::vector<SCatalogRecord> records;
    std::string error;
    // A catalog that cannot be read lists nothing, as a missing one does.
    if (!ReadCatalogFile(scriptFolder, records, &error)) records.clear();
    selection_.Open(PlotsFromCatalog(records), channels);

    available_ = new QListWidget(this);
    available_->setObjectName("AvailablePlots");
    selected_ = new QListWidget(this);
    selected_->setObjectName("SelectedPlots");
    add_ = new QPushButton("-->", this);
    remove_ = new QPushButton("<--", this);
    edit_ = new QPushButton("Edit", this);
    auto* save = new QPushButton("Save", this);
    auto* cancel = new QPushButton("Cancel", this);
    // Each button stays disabled until an item in the matching list is chosen.
    add_->setEnabled(false);
    remove_->setEnabled(false);
    edit_->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Available Plots", this), 0, 0);
    grid->addWidget(new QLabel("Selected Plots", this), 0, 2);
    // Both lists span rows 1 to 4, with the three buttons between them in column 1.
    grid->addWidget(available_, 1, 0, 4, 1);
    grid->addWidget(add_, 1, 1);
    grid->addWidget(remove_, 2, 1);
    grid->addWidget(edit_, 3, 1);
    grid->addWidget(selected_, 1, 2, 4, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(cancel);
    grid->addLayout(row, 5, 0, 1, 3);

    connect(available_, &QListWidget::itemSelectionChanged, this, [this] { AvailableChosen(); });
    connect(selected_, &QListWidget::itemSelectionChanged, this, [this] { SelectedChosen(); });
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { MoveToSelected(); });
    connect(selected_, &QListWidget::itemDoubleClicked, this, [this] { MoveToAvailable(); });
    connect(add_, &QPushButton::clicked, this, [this] { MoveToSelected(); });
    connect(remove_, &QPushButton::clicked, this, [this] { MoveToAvailable(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    // Cancel closes without writing anything.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
}

void CPlotSelectionDialog::Fill() {
    available_->clear();
    selected_->clear();
    for (const std::string& name : selection_.Available()) available_->addItem(QString::fromStdString(name));
    for (const std::string& name : selection_.Selected()) selected_->addItem(QString::fromStdString(name));
    add_->setEnabled(false);
    remove_->setEnabled(false);
    edit_->setEnabled(false);
}

void CPlotSelectionDialog::AvailableChosen() {
    // Editing is offered only from the selected list, so choosing an available plot disables Edit.
    if (available_->currentItem() == nullptr || available_->selectedItems().isEmpty()) return;
    add_->setEnabled(true);
    edit_->setEnabled(false);
}

void CPlotSelectionDialog::SelectedChosen() {
    if (selected_->currentItem() == nullptr || selected_->selectedItems().isEmpty()) return;
    remove_->setEnabled(true);
    edit_->setEnabled(true);
}

void CPlotSelectionDialog::MoveToSelected() {
    const QListWidgetItem* item = available_->currentItem();
    if (item == nullptr) return;
    // Fill rebuilds both lists, which clears the choice and disables the buttons again.
    selection_.Select(item->text().toStdString());
    Fill();
}

void CPlotSelectionDialog::MoveToAvailable() {
    const QListWidgetItem* item = selected_->currentItem();
    if (item == nullptr) return;
    selection_.Deselect(item->text().toStdString());
    Fill();
}

// Edits stay in the selection and reach the script only when Save is pressed; a name without plot
// data opens no dialog.
void CPlotSelectionDialog::EditSelected() {
    const QListWidgetItem* item = selected_->currentItem();
    if (item == nullptr) return;
    const std::string name = item->text().toStdString();
    const auto values = selection_.EditValues(name);
    if (!values) return;
    CPlotEditDialog dialog(name, *values, this);
    // A cancelled edit dialog changes nothing.
    if (dialog.exec() == QDialog::Accepted) ApplyEdit(name, dialog.Values());
}

void CPlotSelectionDialog::ApplyEdit(const std::string& name, const SPlotEdit& values) {
    selection_.ApplyEdit(name, values);
}

void CPlotSelectionDialog::Save() {
    std::string error;
    // The dialog is accepted whether or not writing succeeded; without ui_ a failure passes
    // silently.
    if (!WritePageScript(scriptPath_, selection_.Script(pageName_), &error) && ui_ != nullptr)
        ui_->Message(error, kPlotSelectionCaption, common::EButtons::Ok, common::EIcon::Warning);
    accept();
}

}  // namespace vantor::live
