/*
 * A modal dialog for four on/off settings. The boxes are loaded from the settings at construction
 * and written back only when OK is accepted, so Cancel leaves the settings as they were. The
 * Default button changes only the boxes, which still need OK to take effect.
 */
#include "kestomir/app/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestomir::app {

// Keeps a reference to the settings, which must outlive the dialog.
COptionsDialog::COptionsDialog(model::SKestomirSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle("Options");
    auto* layout = new QVBoxLayout(this);
    maximized_ = new QCheckBox("Open Maximized Windows", this);
    fileManager_ = new QCheckBox("Auto-Open FileManager", this);
    groups_ = new QCheckBox("Enable GroupsManager", this);
    parallel_ = new QCheckBox("Auto Enable Parallel Mode", this);
    for (QCheckBox* box : {maximized_, fileManager_, groups_, parallel_}) layout->addWidget(box);
    maximized_->setChecked(settings.openMaximized);
    fileManager_->setChecked(settings.autoOpenFileManager);
    groups_->setChecked(settings.groupsManager);
    parallel_->setChecked(settings.autoParallel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* defaults = buttons->addButton("Default", QDialogButtonBox::ResetRole);
    defaults->setObjectName("default");
    connect(defaults, &QPushButton::clicked, this, [this] { Defaults(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Sets three of the boxes to fixed values; nothing is stored until accept runs.
void COptionsDialog::Defaults() {
    maximized_->setChecked(true);
    fileManager_->setChecked(true);
    groups_->setChecked(false);
}

// Writes all four boxes back, then calls the base accept, which closes the dialog with the
// Accepted result.
void COptionsDialog::accept() {
    settings_.openMaximized = maximized_->isChecked();
    settings_.autoOpenFileManager = fileManager_->isChecked();
    settings_.groupsManager = groups_->isChecked();
    settings_.autoParallel = parallel_->isChecked();
    QDialog::accept();
}

}  // namespace kestomir::app
