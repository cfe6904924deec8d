#pragma once
// "Statistic Info": minimum, maximum and average of every lap channel of a chart over the part of the lap
// the chart shows, one row per lap channel in the chart's order.
#include <QDialog>
#include <vector>

#include "kestomir/numbers/Statistics.h"
#include "recording/LapData.h"

class QLineEdit;
class QTreeWidget;

namespace kestomir::numbers {

class CStatisticsDialog : public QDialog {
  public:
    CStatisticsDialog(const std::string& documentTitle,
                      const std::vector<const recording::CLapData*>& lapChannels, const SChartRange& range,
                      QWidget* parent = nullptr);
    QTreeWidget* Report() const { return report_; }
    QLineEdit* WindowTitleEdit() const { return window_; }
    QLineEdit* MinimumEdit() const { return min_; }
    QLineEdit* MaximumEdit() const { return max_; }

  private:
    QTreeWidget* report_;
    QLineEdit *window_, *min_, *max_;
};

}  // namespace kestomir::numbers
