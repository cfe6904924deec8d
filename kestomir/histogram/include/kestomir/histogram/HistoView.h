#pragma once
// The histogram's drawing: the picture of CHistogramDoc painted on screen (black plot, white texts) or on
// paper (white plot, black texts).
#include <QWidget>

#include "kestomir/histogram/HistogramDoc.h"

namespace kestomir::histogram {

// The plot inside a drawing area: room for the axis labels left, the title and bar labels above and the
// boundary values below.
SPlotRect HistogramPlotRect(const QRect& area);
// Paints the whole chart into area.
void PaintHistogram(QPainter& painter, const QRect& area, CHistogramDoc& doc,
                    const model::CDocumentView& view, bool printing);

class CHistoView : public QWidget {
  public:
    CHistoView(CHistogramDoc& doc, model::CDocumentView& view, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CHistogramDoc& doc_;
    model::CDocumentView& view_;
};

}  // namespace kestomir::histogram
