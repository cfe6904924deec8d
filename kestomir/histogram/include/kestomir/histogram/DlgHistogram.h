#pragma once
// "Histogram Chart Parameter Definition": range, bars, the conditioned counting with its channel and tests,
// and differential mode (offered only when the document has two lap channels to compare).
#include <QDialog>

#include "kestomir/histogram/HistogramCount.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace common {
class IUserInteraction;
}

namespace kestomir::histogram {

class CDlgHistogram : public QDialog {
  public:
    CDlgHistogram(const SHistogramConfig& config, const std::vector<std::string>& channelNames,
                  bool differentialAvailable, common::IUserInteraction& ui, QWidget* parent = nullptr);

    // The configuration as entered; valid after accept().
    const SHistogramConfig& Config() const { return config_; }
    // Reads the fields; false (after a message naming the field) when one holds no number.
    bool Collect();
    void accept() override;

    QLineEdit* BottomEdit() const { return bottom_; }
    QLineEdit* TopEdit() const { return top_; }
    QComboBox* BarsCombo() const { return bars_; }
    QCheckBox* ConditionedCheck() const { return conditioned_; }
    QComboBox* ChannelCombo() const { return channel_; }
    QCheckBox* DifferentialCheck() const { return differential_; }
    // The tests in the order greater, less, equal, not-equal.
    QCheckBox* TestCheck(int i) const { return testChecks_[i]; }
    QLineEdit* TestEdit(int i) const { return testEdits_[i]; }

  private:
    void UpdateEnabled();

    SHistogramConfig config_;
    common::IUserInteraction& ui_;
    QLineEdit* bottom_;
    QLineEdit* top_;
    QComboBox* bars_;
    QCheckBox* conditioned_;
    QComboBox* channel_;
    QCheckBox* differential_;
    QCheckBox* testChecks_[4];
    QLineEdit* testEdits_[4];
};

// A number typed in the dialogs: C locale, surrounding blanks allowed, finite.
bool ParseNumberText(const QString& text, double& out);

}  // namespace kestomir::histogram
