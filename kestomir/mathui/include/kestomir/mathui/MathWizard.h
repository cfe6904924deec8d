#pragma once
// "MathWizard": the function page, then the parameter page; "&Finish" gives the call text that the
// functions page inserts into the expression.
#include <QDialog>
#include <string>

#include "kestomir/mathui/MathWizardModel.h"

class QPushButton;
class QStackedWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::mathui {

class CMathWizardFunction;
class CMathWizardParams;

class CMathWizard : public QDialog {
  public:
    CMathWizard(CMathWizardModel model, common::IUserInteraction& ui, QWidget* parent = nullptr);

    CMathWizardFunction& FunctionPage() const { return *functionPage_; }
    CMathWizardParams& ParamsPage() const { return *paramsPage_; }
    QPushButton* Button(const char* objectName) const;
    int Page() const;
    void Next();
    void Back();
    // Checks the arguments and closes with the call text; false (with a message) when one is missing.
    bool Finish();
    const std::string& CallText() const { return callText_; }

  private:
    void ShowButtons();

    CMathWizardModel model_;
    common::IUserInteraction& ui_;
    QStackedWidget* pages_;
    CMathWizardFunction* functionPage_;
    CMathWizardParams* paramsPage_;
    std::string callText_;
};

}  // namespace kestomir::mathui
