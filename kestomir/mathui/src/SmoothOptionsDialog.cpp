/*
 * Asks for a smoothing step in a spin box bounded by the model's limits and started at its initial
 * step, and the caller names the accept button. accept() hands the value to the model and closes
 * only when the model's Accept returns true.
 */
#include "kestomir/mathui/SmoothOptionsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestomir::mathui {

CSmoothOptionsDialog::CSmoothOptionsDialog(model::SKestomirSettings& settings, const std::string& buttonText,
                                           QWidget* parent)
    : QDialog(parent), model_(settings) {
    setWindowTitle("Smooth Options");
    auto* layout = new QVBoxLayout(this);
    step_ = new QSpinBox(this);
    step_->setRange(CSmoothOptionsModel::kMinStep, CSmoothOptionsModel::kMaxStep);
    step_->setValue(model_.InitialStep());
    auto* form = new QFormLayout;
    auto* label = new QLabel("Step :", this);
    label->setBuddy(step_);
    form->addRow(label, step_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton(QString::fromStdString(buttonText), QDialogButtonBox::AcceptRole);
    accept_->setObjectName("accept");
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CSmoothOptionsDialog::accept() {
    // interpretText turns text still being typed in the spin box into its value, so value() sees
    // it even if the user never left the field.
    step_->interpretText();
    if (model_.Accept(step_->value())) QDialog::accept();
}

}  // namespace kestomir::mathui
