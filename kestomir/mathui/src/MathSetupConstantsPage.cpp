/*
 * Builds the constants page's widgets and keeps them in step with the model. names_ holds the
 * model's constant names in combo order, so a combo index maps straight to a name. Refresh reloads
 * both together after any change, and ShowFields fills and enables the fields for the current
 * name. New, Delete and Save hand the current name to the model and refresh only when it reports
 * success.
 */
#include "kestomir/mathui/MathSetupConstantsPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestomir::mathui {

CMathSetupConstantsPage::CMathSetupConstantsPage(CMathSetupModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    choice_ = new QComboBox(this);
    choice_->setMinimumWidth(260);
    top->addWidget(choice_, 1);
    auto* add = new QPushButton("&New", this);
    // Object names let Button find these buttons again when ShowFields enables them.
    add->setObjectName("new");
    connect(add, &QPushButton::clicked, this, [this] { New(); });
    auto* remove = new QPushButton("&Delete", this);
    remove->setObjectName("delete");
    connect(remove, &QPushButton::clicked, this, [this] { Delete(); });
    top->addWidget(add);
    top->addWidget(remove);
    layout->addLayout(top);

    value_ = new QLineEdit(this);
    value_->setMaxLength(40);
    comment_ = new QLineEdit(this);
    comment_->setMaxLength(255);
    auto* form = new QFormLayout;
    for (const auto& [text, edit] : {std::pair{"&Value:", value_}, std::pair{"&Comment:", comment_}}) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }
    layout->addLayout(form);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* save = new QPushButton("&Save", this);
    save->setObjectName("save");
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    bottom->addWidget(save);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // Connected last; Refresh blocks this signal while it rebuilds the combo and then calls
    // ShowFields once itself.
    connect(choice_, &QComboBox::currentIndexChanged, this, [this] { ShowFields(); });
    Refresh();
}

QPushButton* CMathSetupConstantsPage::Button(const char* objectName) const {
    return findChild<QPushButton*>(objectName);
}

void CMathSetupConstantsPage::Refresh(const std::string& name) {
    names_ = model_.ConstantNames();
    // Without the blocker, clear and addItem would call ShowFields for every passing index.
    QSignalBlocker block(choice_);
    choice_->clear();
    // Falls back to the first entry when name is empty or not found; -1 chooses nothing on an
    // empty store, which CurrentName turns into an empty name.
    int chosen = names_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        choice_->addItem(QString::fromStdString(names_[i]));
        if (names_[i] == name) chosen = static_cast<int>(i);
    }
    choice_->setCurrentIndex(chosen);
    ShowFields();
}

std::string CMathSetupConstantsPage::CurrentName() const {
    const int i = choice_->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < names_.size() ? names_[static_cast<std::size_t>(i)]
                                                                 : std::string();
}

void CMathSetupConstantsPage::ShowFields() {
    // An empty or unknown name gives nullopt, which clears and disables both fields and the Delete
    // and Save buttons.
    const std::optional<SConstantFields> fields = model_.ConstantFields(CurrentName());
    value_->setText(QString::fromStdString(fields ? fields->value : std::string()));
    comment_->setText(QString::fromStdString(fields ? fields->comment : std::string()));
    for (QLineEdit* edit : {value_, comment_}) edit->setEnabled(fields.has_value());
    for (const char* name : {"delete", "save"}) Button(name)->setEnabled(fields.has_value());
}

void CMathSetupConstantsPage::New() {
    if (const std::optional<std::string> name = model_.NewConstant()) {
        // The model has already written the new constant with its default value, so refreshing
        // with its name shows and chooses it.
        Refresh(*name);
        value_->setFocus();
        value_->selectAll();
    }
}

void CMathSetupConstantsPage::Delete() {
    if (model_.DeleteConstant(CurrentName())) Refresh();
}

bool CMathSetupConstantsPage::Save() {
    const std::string name = CurrentName();
    if (!model_.SaveConstant(name, {value_->text().toStdString(), comment_->text().toStdString()}))
        return false;
    // Re-reads the store and keeps the saved constant chosen.
    Refresh(name);
    return true;
}

}  // namespace kestomir::mathui
