#pragma once
// "Smooth Options": "Step :" (1 to 30000, first the FFTStep setting) and a button whose text says what
// accepting does (the values window's "Replace"). Accepting stores the step; Apply smooths with it.
#include <QDialog>
#include <span>
#include <string>

#include "kestomir/mathui/SmoothOptionsModel.h"

class QPushButton;
class QSpinBox;

namespace kestomir::mathui {

class CSmoothOptionsDialog : public QDialog {
  public:
    CSmoothOptionsDialog(model::SKestomirSettings& settings, const std::string& buttonText,
                         QWidget* parent = nullptr);

    QSpinBox* StepField() const { return step_; }
    QPushButton* AcceptButton() const { return accept_; }
    int Step() const { return model_.Step(); }
    // FFT smoothing in place with the accepted step (nothing before OK).
    void Apply(std::span<float> values) const { model_.Apply(values); }
    void accept() override;

  private:
    CSmoothOptionsModel model_;
    QSpinBox* step_;
    QPushButton* accept_;
};

}  // namespace kestomir::mathui
