/*
 * Draws a faint large title and a one-line hint across the middle of the MDI area's viewport, on
 * top of the normal background painting, while the area is empty.
 */
#include "vantor/app/MdiBackdrop.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantor::app {

CMdiBackdrop::CMdiBackdrop(QWidget* parent) : QMdiArea(parent) {}

void CMdiBackdrop::paintEvent(QPaintEvent* event) {
    QMdiArea::paintEvent(event);
    // Nothing is drawn once any subwindow exists or the background is a texture brush, so the text
    // never shows behind windows or over an image.
    if (!subWindowList().isEmpty() || background().style() == Qt::TexturePattern) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect area = viewport()->rect();
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 3.2);
    big.setBold(true);
    big.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(big);
    p.setPen(QColor(255, 255, 255, 70));
    // The title sits in a 60-pixel band ending just above the vertical centre, bottom-aligned, and
    // the hint starts 4 pixels above the centre, top-aligned, so the two lines stay close whatever
    // the viewport height.
    const QRect upper(area.left(), area.center().y() - 70, area.width(), 60);
    p.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, "VANTOR");
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 1.1);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255, 110));
    const QRect lower(area.left(), area.center().y() - 4, area.width(), 40);
    p.drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
               "Open a page from the ECU pane, or load a calibration with \"Open Cal for Offline Edit\".");
}

}  // namespace vantor::app
