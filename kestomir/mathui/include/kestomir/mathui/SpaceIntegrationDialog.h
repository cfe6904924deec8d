#pragma once
// "Space Integration Options": "&Enable Smooth" and "Smooth &Step :" for the speed integrated to distance;
// OK stores both at once for the following conversions.
#include <QDialog>

#include "kestomir/mathui/SpaceIntegrationModel.h"

class QCheckBox;
class QSpinBox;

namespace kestomir::mathui {

class CSpaceIntegrationDialog : public QDialog {
  public:
    explicit CSpaceIntegrationDialog(model::SKestomirSettings& settings, QWidget* parent = nullptr);

    QCheckBox* EnableSmooth() const { return enable_; }
    QSpinBox* SmoothStep() const { return step_; }
    void accept() override;

  private:
    CSpaceIntegrationModel model_;
    QCheckBox* enable_;
    QSpinBox* step_;
};

}  // namespace kestomir::mathui
