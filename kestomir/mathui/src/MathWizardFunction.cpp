/*
 * Forms the wizard's first page: a category list, the built-in functions of the chosen category,
 * read-only syntax and description boxes, and the language notes. Choosing a category refills the
 * function list and selects its first entry. Choosing a function shows its syntax and description.
 * The chosen function is looked up again from the list text by name.
 */
#include "kestomir/mathui/MathWizardFunction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "kestomir/mathui/MathWizardModel.h"

namespace kestomir::mathui {

namespace {

// Returns the word-wrapped, selectable label inside a new group box that spans both grid columns
// at the given row.
QLabel* Boxed(QWidget* parent, QGridLayout* grid, const char* title, int row) {
    auto* box = new QGroupBox(title, parent);
    auto* label = new QLabel(box);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    (new QVBoxLayout(box))->addWidget(label);
    grid->addWidget(box, row, 0, 1, 2);
    return label;
}

}  // namespace

CMathWizardFunction::CMathWizardFunction(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    auto* categoryLabel = new QLabel("&Categories:", this);
    auto* functionLabel = new QLabel("&Functions:", this);
    categories_ = new QListWidget(this);
    functions_ = new QListWidget(this);
    categoryLabel->setBuddy(categories_);
    functionLabel->setBuddy(functions_);
    grid->addWidget(categoryLabel, 0, 0);
    grid->addWidget(functionLabel, 0, 1);
    grid->addWidget(categories_, 1, 0);
    grid->addWidget(functions_, 1, 1);
    syntax_ = Boxed(this, grid, "Function Syntax", 2);
    description_ = Boxed(this, grid, "Description", 3);
    // The notes are broken for a terminal; here the box wraps them.
    auto* notes =
        new QPlainTextEdit(QString::fromUtf8(math::kLanguageNotes).replace('\n', ' ').trimmed(), this);
    notes->setReadOnly(true);
    notes->setMaximumHeight(110);
    grid->addWidget(notes, 4, 0, 1, 2);

    for (const std::string& c : CMathWizardModel::Categories())
        categories_->addItem(QString::fromStdString(c));
    // These are connected before the first row is set, so selecting row 0 fills the function list
    // and the boxes straight away.
    connect(categories_, &QListWidget::currentRowChanged, this, [this] { ShowCategory(); });
    connect(functions_, &QListWidget::currentRowChanged, this, [this] { ShowFunction(); });
    categories_->setCurrentRow(0);
}

const math::SBuiltinFunction* CMathWizardFunction::Chosen() const {
    const QListWidgetItem* item = functions_->currentItem();
    return item ? math::FindBuiltin(item->text().toStdString()) : nullptr;
}

// The category must be selected first, because its signal refills the function list and only then
// can the function be found there. A false return after that step leaves the new category
// selected.
bool CMathWizardFunction::Choose(const std::string& name) {
    const math::SBuiltinFunction* f = math::FindBuiltin(name);
    if (f == nullptr) return false;
    const auto categories = categories_->findItems(
        QString::fromUtf8(f->category.data(), static_cast<int>(f->category.size())), Qt::MatchExactly);
    if (categories.isEmpty()) return false;
    categories_->setCurrentItem(categories.front());
    const auto functions = functions_->findItems(
        QString::fromUtf8(f->name.data(), static_cast<int>(f->name.size())), Qt::MatchExactly);
    if (functions.isEmpty()) return false;
    functions_->setCurrentItem(functions.front());
    return true;
}

void CMathWizardFunction::ShowCategory() {
    functions_->clear();
    if (const QListWidgetItem* item = categories_->currentItem())
        for (const math::SBuiltinFunction* f : CMathWizardModel::FunctionsOf(item->text().toStdString()))
            functions_->addItem(QString::fromUtf8(f->name.data(), static_cast<int>(f->name.size())));
    // In an empty list the row stays -1, so no change signal fires. The direct ShowFunction call
    // still empties the boxes in that case.
    functions_->setCurrentRow(functions_->count() > 0 ? 0 : -1);
    ShowFunction();
}

void CMathWizardFunction::ShowFunction() {
    const math::SBuiltinFunction* f = Chosen();
    syntax_->setText(f ? QString::fromUtf8(f->syntax.data(), static_cast<int>(f->syntax.size())) : QString());
    description_->setText(
        f ? QString::fromUtf8(f->description.data(), static_cast<int>(f->description.size())) : QString());
}

}  // namespace kestomir::mathui
