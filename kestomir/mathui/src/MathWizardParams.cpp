/*
 * Forms the wizard's argument page: a heading with the function's syntax, then two rows of label,
 * text field and "..." button. SetFunction shows as many rows as the function takes and clears
 * them. Each "..." button offers the model's choices for its argument's kind and writes a pick
 * into the field in formula form. Arguments hands back the shown fields' text untrimmed, for
 * CallText to check.
 */
#include "kestomir/mathui/MathWizardParams.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace kestomir::mathui {

// Keeps a reference to the model, which must outlive the page.
CMathWizardParams::CMathWizardParams(const CMathWizardModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* grid = new QGridLayout(this);
    // The chosen function's syntax above its arguments, so the user sees which argument is which.
    heading_ = new QLabel(this);
    grid->addWidget(heading_, 0, 0, 1, 3);
    // Two rows: no built-in function takes more arguments.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(this);
        auto* field = new QLineEdit(this);
        field->setMaxLength(255);
        label->setBuddy(field);
        auto* button = new QToolButton(this);
        button->setText("...");
        // i is captured by value so each button opens the menu for its own row.
        connect(button, &QToolButton::clicked, this, [this, i] { Offer(i); });
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(field, i + 1, 1);
        grid->addWidget(button, i + 1, 2);
        labels_.push_back(label);
        fields_.push_back(field);
        buttons_.push_back(button);
    }
    // Row 3 sits below the heading and the two argument rows and takes the spare height, which
    // keeps them at the top.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

// A null function hides both rows and empties the heading. Every field is cleared, hidden ones
// included.
void CMathWizardParams::SetFunction(const math::SBuiltinFunction* function) {
    function_ = function;
    const int count = function ? function->argCount : 0;
    heading_->setText(
        function ? QString::fromUtf8(function->syntax.data(), static_cast<int>(function->syntax.size()))
                 : QString());
    for (int i = 0; i < 2; ++i) {
        const bool shown = i < count;
        const auto index = static_cast<std::size_t>(i);
        labels_[index]->setVisible(shown);
        fields_[index]->setVisible(shown);
        buttons_[index]->setVisible(shown);
        fields_[index]->clear();
        if (shown) {
            const math::SBuiltinArg& arg = function->args[index];
            labels_[index]->setText(QString::fromUtf8(arg.label.data(), static_cast<int>(arg.label.size())) +
                                    ":");
            buttons_[index]->setToolTip(arg.kind == math::EArgKind::Channel ? "Channels" : "Values");
        }
    }
}

// Returns an empty list when no function is set or i is not one of its arguments.
std::vector<std::string> CMathWizardParams::Choices(int i) const {
    if (function_ == nullptr || i < 0 || i >= function_->argCount) return {};
    return model_.ChoicesFor(function_->args[static_cast<std::size_t>(i)].kind);
}

void CMathWizardParams::Take(int i, const std::string& choice) {
    if (i < 0 || i >= 2) return;
    fields_[static_cast<std::size_t>(i)]->setText(
        QString::fromStdString(CMathWizardModel::ChoiceText(choice)));
}

std::vector<std::string> CMathWizardParams::Arguments() const {
    std::vector<std::string> out;
    const int count = function_ ? function_->argCount : 0;
    for (int i = 0; i < count; ++i) out.push_back(fields_[static_cast<std::size_t>(i)]->text().toStdString());
    return out;
}

// exec blocks until the user picks or dismisses the menu, which opens under the button's
// bottom-left corner. An empty choice list shows one disabled "(None)" entry.
void CMathWizardParams::Offer(int i) {
    const std::vector<std::string> choices = Choices(i);
    QMenu menu(this);
    for (const std::string& c : choices)
        menu.addAction(QString::fromStdString(c), this, [this, i, c] { Take(i, c); });
    if (choices.empty()) menu.addAction("(None)")->setEnabled(false);
    QToolButton* button = buttons_[static_cast<std::size_t>(i)];
    menu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace kestomir::mathui
