#pragma once
// "X-Y Chart Parameter Definition": a name (a channel or a formula), Min and Max for each axis, Auto-Fit
// (which disables the four Min and Max fields), scatter or lines, and the chart's colour.
#include <QDialog>
#include <functional>
#include <optional>

#include "kestomir/histogram/XYPicture.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace common {
class IUserInteraction;
}

namespace kestomir::histogram {

class CDlgXYZ : public QDialog {
  public:
    CDlgXYZ(const SXYConfig& config, const std::vector<std::string>& channelNames,
            common::IUserInteraction& ui, QWidget* parent = nullptr);

    const SXYConfig& Config() const { return config_; }
    // Reads the fields; false (after a message) when an axis has no name or a field holds no number.
    bool Collect();
    void accept() override;
    // Asks for a colour (0x00BBGGRR); the system colour dialog unless a test replaces it.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial)> chooseColour;
    void PickColour();

    QComboBox* NameCombo(int axis) const { return names_[axis]; }  // 0 = X, 1 = Y
    QLineEdit* MinEdit(int axis) const { return mins_[axis]; }
    QLineEdit* MaxEdit(int axis) const { return maxes_[axis]; }
    QCheckBox* AutoFitCheck() const { return autoFit_; }
    QRadioButton* ScatterButton() const { return scatter_; }
    QRadioButton* LinesButton() const { return lines_; }
    QPushButton* ColourButton() const { return colour_; }

  private:
    void UpdateEnabled();
    void ShowColour();

    SXYConfig config_;
    common::IUserInteraction& ui_;
    QComboBox* names_[2];
    QLineEdit* mins_[2];
    QLineEdit* maxes_[2];
    QCheckBox* autoFit_;
    QRadioButton* scatter_;
    QRadioButton* lines_;
    QPushButton* colour_;
};

}  // namespace kestomir::histogram
