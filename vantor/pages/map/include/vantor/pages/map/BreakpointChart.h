#pragma once
// The breakpoint chart: the neighbourhood of the tracer cell, with red lines through the cell's
// breakpoints and the operating point in blue.
#include <QWidget>

#include "vantor/pages/map/MapTracer.h"

namespace vantor::pages {

class CBreakpointChart : public QWidget {
    Q_OBJECT
  public:
    explicit CBreakpointChart(QWidget* parent = nullptr);
    void SetView(const SMapChartView& view, bool hasTracer);
    const SMapChartView& View() const { return view_; }

    // Where a value lands in the plot area (for tests and drawing alike).
    static QPointF ToPixel(const SMapChartView& view, const QRectF& plot, double x, double y);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SMapChartView view_;
    bool hasTracer_ = false;
};

}  // namespace vantor::pages
