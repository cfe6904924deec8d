/*
 * Runs a two-page dialog for writing a built-in function call: page 0 picks the function and page
 * 1 takes its arguments. Next hands the chosen function to the argument page. Finish turns the
 * arguments into call text with CMathWizardModel::CallText, keeps it in callText_ and accepts.
 * ShowButtons matches the buttons to the current page after every move.
 */
#include "kestomir/mathui/MathWizard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/UserInteraction.h"
#include "kestomir/mathui/MathWizardFunction.h"
#include "kestomir/mathui/MathWizardParams.h"

namespace kestomir::mathui {

CMathWizard::CMathWizard(CMathWizardModel model, common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), ui_(ui) {
    setWindowTitle(kMathWizardCaption);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    functionPage_ = new CMathWizardFunction(pages_);
    // paramsPage_ keeps a reference to model_, which the initialiser list has already filled.
    paramsPage_ = new CMathWizardParams(model_, pages_);
    pages_->addWidget(functionPage_);
    pages_->addWidget(paramsPage_);
    layout->addWidget(pages_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Buttons are found later by these object names through Button(). autoDefault is off so that
    // Enter goes only to the default button chosen by ShowButtons.
    const struct {
        const char* text;
        const char* name;
    } table[] = {{"< &Back", "back"}, {"&Next >", "next"}, {"&Finish", "finish"}, {"Cancel", "cancel"}};
    for (const auto& b : table) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    connect(Button("back"), &QPushButton::clicked, this, [this] { Back(); });
    connect(Button("next"), &QPushButton::clicked, this, [this] { Next(); });
    connect(Button("finish"), &QPushButton::clicked, this, [this] { Finish(); });
    connect(Button("cancel"), &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    ShowButtons();
    resize(520, 460);
}

QPushButton* CMathWizard::Button(const char* objectName) const { return findChild<QPushButton*>(objectName); }

int CMathWizard::Page() const { return pages_->currentIndex(); }

// Does nothing off page 0 or when no function is chosen. SetFunction clears the fields, so
// arguments typed before going Back are lost.
void CMathWizard::Next() {
    if (Page() != 0 || functionPage_->Chosen() == nullptr) return;
    paramsPage_->SetFunction(functionPage_->Chosen());
    pages_->setCurrentIndex(1);
    ShowButtons();
    if (paramsPage_->Count() > 0) paramsPage_->Field(0)->setFocus();
}

void CMathWizard::Back() {
    pages_->setCurrentIndex(0);
    ShowButtons();
}

// Stays open and returns false when off page 1, or when CallText reports a missing argument, whose
// message is shown as a warning.
bool CMathWizard::Finish() {
    if (Page() != 1 || paramsPage_->Function() == nullptr) return false;
    std::string problem;
    const std::optional<std::string> call =
        CMathWizardModel::CallText(*paramsPage_->Function(), paramsPage_->Arguments(), &problem);
    if (!call) {
        ui_.Message(problem, kMathWizardCaption, common::EButtons::Ok, common::EIcon::Warning);
        return false;
    }
    callText_ = *call;
    accept();
    return true;
}

void CMathWizard::ShowButtons() {
    Button("back")->setEnabled(Page() == 1);
    Button("next")->setEnabled(Page() == 0);
    Button("finish")->setEnabled(Page() == 1);
    (Page() == 0 ? Button("next") : Button("finish"))->setDefault(true);
}

}  // namespace kestomir::mathui
