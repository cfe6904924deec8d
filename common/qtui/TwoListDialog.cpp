/*
 * Builds the dialog's widgets and grid, wires every button and double click to the subclass's
 * virtual handlers, and refills both lists on request with their signals blocked. Cancel alone is
 * handled here, by rejecting the dialog; adding, removing, editing and saving belong to the
 * subclass.
 */
#include "common/TwoListDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace common {

CTwoListDialog::CTwoListDialog(const SNames& names, QWidget* parent) : QDialog(parent) {
    // Creation order is the tab order: the lists, the arrows, then the row of buttons.
    available_ = new QListWidget(this);
    available_->setObjectName(names.availableList);
    selected_ = new QListWidget(this);
    selected_->setObjectName(names.selectedList);
    add_ = new QPushButton("-->", this);
    remove_ = new QPushButton("<--", this);
    edit_ = new QPushButton("Edit", this);
    save_ = new QPushButton("Save", this);
    cancel_ = new QPushButton("Cancel", this);
    // Enter in the dialog triggers Save.
    save_->setDefault(true);

    // Captions sit in row 0. Each list spans rows 1 to 4, in columns 0 and 2, and the arrows sit
    // in rows 2 and 3 of the middle column. The button row spans all three columns in row 5.
    grid_ = new QGridLayout(this);
    grid_->addWidget(new QLabel(names.availableCaption, this), 0, 0);
    grid_->addWidget(new QLabel(names.selectedCaption, this), 0, 2);
    grid_->addWidget(available_, 1, 0, 4, 1);
    grid_->addWidget(add_, 2, 1);
    grid_->addWidget(remove_, 3, 1);
    grid_->addWidget(selected_, 1, 2, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(edit_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    grid_->addLayout(buttons, 5, 0, 1, 3);

    // The lambdas call the virtual handlers only when a signal fires, by which time the subclass
    // is fully built, so its overrides run.
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { AddSelected(); });
    connect(selected_, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
    connect(add_, &QPushButton::clicked, this, [this] { AddSelected(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CTwoListDialog::ShowLists(const std::vector<std::string>& available,
                               const std::vector<std::string>& selected) {
    // The blockers last until the function returns, so clearing and refilling emit no row or
    // selection signals.
    const QSignalBlocker blockAvailable(available_);
    const QSignalBlocker blockSelected(selected_);
    Refill(available, selected);
}

void CTwoListDialog::ShowLists(const std::vector<std::string>& available,
                               const std::vector<std::string>& selected, int availableRow, int selectedRow) {
    const QSignalBlocker blockAvailable(available_);
    const QSignalBlocker blockSelected(selected_);
    Refill(available, selected);
    // Setting the rows inside the blockers keeps these changes silent too.
    available_->setCurrentRow(availableRow);
    selected_->setCurrentRow(selectedRow);
}

void CTwoListDialog::Refill(const std::vector<std::string>& available,
                            const std::vector<std::string>& selected) {
    // Both lists are emptied first, so the vectors replace their contents rather than extend them;
    // vector order is display order.
    available_->clear();
    selected_->clear();
    for (const std::string& name : available) available_->addItem(QString::fromStdString(name));
    for (const std::string& name : selected) selected_->addItem(QString::fromStdString(name));
}

}  // namespace common
