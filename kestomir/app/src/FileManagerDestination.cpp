/*
 * Shows one radio button per destination text and turns the checked button's position into an
 * EDestination by casting its index, so the order of DestinationTexts has to follow the enum's
 * values.
 */
#include "kestomir/app/FileManagerDestination.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace kestomir::app {

CFileManagerDestination::CFileManagerDestination(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    for (const std::string& text : model::DestinationTexts()) {
        auto* button = new QRadioButton(QString::fromStdString(text), this);
        buttons_.push_back(button);
        layout->addWidget(button);
    }
    layout->addStretch();
    buttons_.front()->setChecked(true);
}

model::EDestination CFileManagerDestination::Destination() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<model::EDestination>(i);
    return model::EDestination::NewTimeHistory;
}

void CFileManagerDestination::SetDestination(model::EDestination destination) {
    // at() throws std::out_of_range when the destination's value is past the number of buttons.
    buttons_.at(static_cast<std::size_t>(destination))->setChecked(true);
}

}  // namespace kestomir::app
