#pragma once
// The XY chart's drawing: every X/Y pair as pixels or lines in the chart's colour over the visible range,
// the axes, the cursor (a click) and zooming (a dragged rectangle; Down or "&Reduce Zoom" go back).
#include <QWidget>
#include <functional>
#include <optional>

#include "kestomir/histogram/XYDoc.h"

namespace kestomir::histogram {

SPlotRect XYPlotRect(const QRect& area);
void PaintXY(QPainter& painter, const QRect& area, CXYDoc& doc, const model::CDocumentView& view,
             bool printing);

class CXYZView : public QWidget {
  public:
    CXYZView(CXYDoc& doc, model::CDocumentView& view, QWidget* parent = nullptr);
    // Called after the cursor moved or the range changed.
    std::function<void()> onChanged;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    CXYDoc& doc_;
    model::CDocumentView& view_;
    std::optional<QPoint> pressed_;
    QPoint current_;
};

}  // namespace kestomir::histogram
