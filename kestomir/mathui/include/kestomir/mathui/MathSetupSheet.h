#pragma once
// "Mathematic Setup": the "Functions" and "Constants" pages over the two stores. Every "&Save" and
// "&Delete" writes the store files at once, so "Close" has nothing left to write.
#include <QDialog>
#include <memory>

#include "kestomir/mathui/MathSetupModel.h"

class QTabWidget;

namespace kestomir::mathui {

class CMathSetupFunctionsPage;
class CMathSetupConstantsPage;

class CMathSetupSheet : public QDialog {
  public:
    CMathSetupSheet(math::CMathFunctionStore& functions, math::CMathConstantStore& constants,
                    common::IUserInteraction& ui, QWidget* parent = nullptr);
    ~CMathSetupSheet() override;

    QTabWidget* Tabs() const { return tabs_; }
    CMathSetupFunctionsPage& FunctionsPage() const { return *functionsPage_; }
    CMathSetupConstantsPage& ConstantsPage() const { return *constantsPage_; }
    CMathSetupModel& Model() { return model_; }

  private:
    CMathSetupModel model_;
    QTabWidget* tabs_;
    CMathSetupFunctionsPage* functionsPage_;
    CMathSetupConstantsPage* constantsPage_;
};

}  // namespace kestomir::mathui
