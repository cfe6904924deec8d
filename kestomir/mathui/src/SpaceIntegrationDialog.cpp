/*
 * A dialog for the space integration smoothing options. A checkbox turns smoothing on, and a spin
 * box sets the rate; both start from the model. OK commits them through the model.
 */
#include "kestomir/mathui/SpaceIntegrationDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kestomir::mathui {

CSpaceIntegrationDialog::CSpaceIntegrationDialog(model::SKestomirSettings& settings, QWidget* parent)
    : QDialog(parent), model_(settings) {
    setWindowTitle("Space Integration Options");
    auto* layout = new QVBoxLayout(this);
    enable_ = new QCheckBox("&Enable Smooth", this);
    enable_->setChecked(model_.SmoothEnabled());
    step_ = new QSpinBox(this);
    step_->setRange(CSpaceIntegrationModel::kMinRate, CSpaceIntegrationModel::kMaxRate);
    step_->setValue(model_.SmoothRate());
    // The spin box starts disabled when smoothing is off, then follows the checkbox through the
    // toggled connection.
    step_->setEnabled(enable_->isChecked());
    connect(enable_, &QCheckBox::toggled, step_, &QSpinBox::setEnabled);
    layout->addWidget(enable_);
    auto* form = new QFormLayout;
    auto* label = new QLabel("Smooth &Step :", this);
    label->setBuddy(step_);
    form->addRow(label, step_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CSpaceIntegrationDialog::accept() {
    // Commits any text still being typed, so value() reflects it.
    step_->interpretText();
    // The dialog closes only when the model accepts the rate.
    if (model_.Accept(enable_->isChecked(), step_->value())) QDialog::accept();
}

}  // namespace kestomir::mathui
