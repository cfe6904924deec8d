#pragma once
// One dial gauge as a widget of its own (the gauges page draws its gauges itself with the same
// painter; this is the control for any other window that wants a dial).
#include <QWidget>

namespace vantor::live {

class CGauge;

class CDialGaugeWidget : public QWidget {
    Q_OBJECT
  public:
    // gauge must outlive the widget.
    explicit CDialGaugeWidget(const CGauge& gauge, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 200}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const CGauge& gauge_;
};

}  // namespace vantor::live
