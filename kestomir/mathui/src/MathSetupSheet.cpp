/*
 * Builds the math setup dialog: one CMathSetupModel over the two stores, shared by a Functions tab
 * and a Constants tab, with a Close button below.
 */
#include "kestomir/mathui/MathSetupSheet.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kestomir/mathui/MathSetupConstantsPage.h"
#include "kestomir/mathui/MathSetupFunctionsPage.h"

namespace kestomir::mathui {

CMathSetupSheet::CMathSetupSheet(math::CMathFunctionStore& functions, math::CMathConstantStore& constants,
                                 common::IUserInteraction& ui, QWidget* parent)
    : QDialog(parent), model_(functions, constants, ui) {
    setWindowTitle(kMathSetupCaption);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    functionsPage_ = new CMathSetupFunctionsPage(model_, ui, tabs_);
    constantsPage_ = new CMathSetupConstantsPage(model_, tabs_);
    // Asked when the wizard opens, so a constant made on the second page is offered at once.
    functionsPage_->constantNames = [this] { return model_.ConstantNames(); };
    tabs_->addTab(functionsPage_, "Functions");
    tabs_->addTab(constantsPage_, "Constants");
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close only rejects the dialog, because saves and deletes have already reached the stores
    // through the model.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 380);
}

CMathSetupSheet::~CMathSetupSheet() = default;

}  // namespace kestomir::mathui
