/*
 * Builds the functions page and keeps it in step with the model, like the constants page but with
 * six fields and the formula wizard. names_ and the combo's texts both come from the model in the
 * same order, so combo index i is names_[i], and a new unsaved function is the last of them. Save
 * maps the model's three results onto the widgets, and the wizard's call text goes in at the
 * expression's cursor.
 */
#include "kestomir/mathui/MathSetupFunctionsPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kestomir/mathui/MathWizard.h"

namespace kestomir::mathui {

namespace {

QLineEdit* Field(QWidget* parent, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

CMathSetupFunctionsPage::CMathSetupFunctionsPage(CMathSetupModel& model, common::IUserInteraction& ui,
                                                 QWidget* parent)
    : QWidget(parent), model_(model), ui_(ui) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    choice_ = new QComboBox(this);
    choice_->setMinimumWidth(260);
    top->addWidget(choice_, 1);
    // A table of text, object name and member slot, connected directly without a lambda.
    const struct {
        const char* text;
        const char* name;
        void (CMathSetupFunctionsPage::*slot)();
    } buttons[] = {{"&New", "new", &CMathSetupFunctionsPage::New},
                   {"&Delete", "delete", &CMathSetupFunctionsPage::Delete}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.name);
        connect(button, &QPushButton::clicked, this, b.slot);
        top->addWidget(button);
    }
    layout->addLayout(top);

    // The record's field sizes, less the terminating byte.
    expression_ = Field(this, 255);
    low_ = Field(this, 40);
    top_ = Field(this, 40);
    decimals_ = Field(this, 2);
    unit_ = Field(this, 11);
    comment_ = Field(this, 255);
    auto* form = new QFormLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"&Expression:", expression_}, {"&Low Limit:", low_}, {"&Top Limit:", top_},
        {"No.&Dec:", decimals_},       {"&Unit:", unit_},     {"&Comment:", comment_}};
    for (const auto& [text, edit] : rows) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    layout->addLayout(form);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* wizard = new QPushButton("&Wizard", this);
    wizard->setObjectName("wizard");
    connect(wizard, &QPushButton::clicked, this, [this] { OpenWizard(); });
    auto* save = new QPushButton("&Save", this);
    save->setObjectName("save");
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    bottom->addWidget(wizard);
    bottom->addWidget(save);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(choice_, &QComboBox::currentIndexChanged, this, [this] { ShowFields(); });
    Refresh();
}

QPushButton* CMathSetupFunctionsPage::Button(const char* objectName) const {
    return findChild<QPushButton*>(objectName);
}

void CMathSetupFunctionsPage::Refresh(const std::string& name) {
    names_ = model_.FunctionNames();
    const std::vector<std::string> choices = model_.FunctionChoices();
    QSignalBlocker block(choice_);
    choice_->clear();
    // Falls back to the first entry, or -1 when there are no functions.
    int chosen = names_.empty() ? -1 : 0;
    // The loop runs over choices but indexes names_, so it relies on FunctionChoices and
    // FunctionNames having the same length and order.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        choice_->addItem(QString::fromStdString(choices[i]));
        if (names_[i] == name) chosen = static_cast<int>(i);
    }
    choice_->setCurrentIndex(chosen);
    ShowFields();
}

std::string CMathSetupFunctionsPage::CurrentName() const {
    const int i = choice_->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < names_.size() ? names_[static_cast<std::size_t>(i)]
                                                                 : std::string();
}

void CMathSetupFunctionsPage::ShowFields() {
    const std::optional<SFunctionFields> fields = model_.FunctionFields(CurrentName());
    // value_or gives empty texts for an empty or unknown name, so every field is cleared before it
    // is disabled.
    const SFunctionFields f = fields.value_or(SFunctionFields{});
    expression_->setText(QString::fromStdString(f.expression));
    low_->setText(QString::fromStdString(f.lowLimit));
    top_->setText(QString::fromStdString(f.topLimit));
    decimals_->setText(QString::fromStdString(f.decimals));
    unit_->setText(QString::fromStdString(f.unit));
    comment_->setText(QString::fromStdString(f.comment));
    for (QLineEdit* edit : {expression_, low_, top_, decimals_, unit_, comment_})
        edit->setEnabled(fields.has_value());
    // The wizard goes disabled with the fields, since all it does is insert into the expression.
    for (const char* name : {"delete", "save", "wizard"}) Button(name)->setEnabled(fields.has_value());
}

void CMathSetupFunctionsPage::New() {
    if (const std::optional<std::string> name = model_.NewFunction()) {
        // The model holds the new name only until Save, so Refresh shows it with default fields.
        Refresh(*name);
        expression_->setFocus();
    }
}

void CMathSetupFunctionsPage::Delete() {
    if (model_.DeleteFunction(CurrentName())) Refresh();
}

bool CMathSetupFunctionsPage::Save() {
    const std::string name = CurrentName();
    const SFunctionFields fields{expression_->text().toStdString(), low_->text().toStdString(),
                                 top_->text().toStdString(),        decimals_->text().toStdString(),
                                 unit_->text().toStdString(),       comment_->text().toStdString()};
    // Only a successful save refreshes; after a refusal the typed texts stay in the fields to be
    // corrected.
    switch (model_.SaveFunction(name, fields)) {
        case ESaveResult::Saved:
            Refresh(name);
            return true;
        case ESaveResult::SyntaxError:
            // Selecting the whole expression after the "Syntax error!" message lets it be retyped
            // at once.
            expression_->setFocus();
            expression_->selectAll();
            return false;
        case ESaveResult::Refused:
            return false;
    }
    return false;
}

void CMathSetupFunctionsPage::OpenWizard() {
    std::vector<std::string> functions;
    // The function being edited is left out of the "@NAME" choices, so the wizard does not offer a
    // call of itself.
    for (const std::string& f : model_.FunctionNames())
        if (f != CurrentName()) functions.push_back(f);
    // Unset channelNames or constantNames give empty lists, so the wizard still opens without a
    // recording.
    CMathWizard wizard(CMathWizardModel(channelNames ? channelNames() : std::vector<std::string>{}, functions,
                                        constantNames ? constantNames() : std::vector<std::string>{}),
                       ui_, this);
    // Only an accepted wizard inserts; cancelling leaves the expression as it was.
    if (wizard.exec() == QDialog::Accepted) InsertIntoExpression(wizard.CallText());
}

void CMathSetupFunctionsPage::InsertIntoExpression(const std::string& text) {
    // insert replaces any selected text and puts the call at the cursor.
    expression_->insert(QString::fromStdString(text));
    expression_->setFocus();
}

}  // namespace kestomir::mathui
