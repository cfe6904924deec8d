/*
 * Draws a two-dimensional chart of a map's breakpoint ranges, with a 4 x 4 grid and an axis value
 * at each grid line. When a tracer is present, it adds red lines through the tracer cell's
 * breakpoints and a blue dot at the operating point. SetView stores the view and schedules a
 * repaint, and paintEvent reads only that stored copy. ToPixel maps data coordinates into the
 * inner plot rectangle and clamps them to it.
 */
#include "vantor/pages/map/BreakpointChart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "vantor/pages/map/MapCellFormat.h"

namespace vantor::pages {

CBreakpointChart::CBreakpointChart(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole widget rectangle before anything else, so Qt does not need to
    // erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
}

void CBreakpointChart::SetView(const SMapChartView& view, bool hasTracer) {
    view_ = view;
    hasTracer_ = hasTracer;
    update();
}

QPointF CBreakpointChart::ToPixel(const SMapChartView& view, const QRectF& plot, double x, double y) {
    // The 1e-9 floor keeps a range with xMin equal to xMax from dividing by zero; every x then
    // lands on the plot's left edge or is clamped to its right edge.
    const double spanX = std::max(view.xMax - view.xMin, 1e-9);
    const double spanY = std::max(view.yMax - view.yMin, 1e-9);
    const double px = plot.left() + (x - view.xMin) / spanX * plot.width();
    // Widget y grows downward, so data y is measured up from the plot's bottom edge.
    const double py = plot.bottom() - (y - view.yMin) / spanY * plot.height();
    // Values outside the view stay on the plot's border. For example, with x over 0..100, an x of
    // 130 is drawn at the right edge.
    return {std::clamp(px, plot.left(), plot.right()), std::clamp(py, plot.top(), plot.bottom())};
}

void CBreakpointChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(250, 251, 253));
    p.setPen(QColor(200, 205, 215));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The margins leave 52 pixels on the left for the value labels and 28 pixels below for the x
    // labels.
    const QRectF plot = QRectF(rect()).adjusted(52, 12, -14, -28);
    // A widget too small for a usable plot shows only its frame.
    if (plot.width() < 10 || plot.height() < 10) return;
    p.fillRect(plot, Qt::white);
    // Grid and axis labels: the two ends and the middle of each range.
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i <= 4; ++i) {
        const double fx = plot.left() + plot.width() * i / 4.0;
        const double fy = plot.top() + plot.height() * i / 4.0;
        p.setPen(QPen(QColor(232, 235, 240), 1));
        p.drawLine(QPointF(fx, plot.top()), QPointF(fx, plot.bottom()));
        p.drawLine(QPointF(plot.left(), fy), QPointF(plot.right(), fy));
        p.setPen(QColor(90, 98, 110));
        // With x from 0 to 100, the five labels read 0, 25, 50, 75 and 100. The y labels run from
        // yMax at the top down to yMin, because fy runs top to bottom.
        const double vx = view_.xMin + (view_.xMax - view_.xMin) * i / 4.0;
        const double vy = view_.yMax - (view_.yMax - view_.yMin) * i / 4.0;
        p.drawText(QRectF(fx - 30, plot.bottom() + 4, 60, 14), Qt::AlignCenter,
                   QString::fromStdString(FormatMapCell(vx, 0)));
        p.drawText(QRectF(plot.left() - 50, fy - 7, 46, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(FormatMapCell(vy, 0)));
    }
    p.setPen(QPen(QColor(120, 128, 140), 1));
    p.drawRect(plot);
    if (!hasTracer_) return;
    // The tracer cell's breakpoints.
    p.setPen(QPen(QColor(220, 30, 30), 1.5));
    const QPointF cell = ToPixel(view_, plot, view_.lineX, view_.lineY);
    p.drawLine(QPointF(cell.x(), plot.top()), QPointF(cell.x(), plot.bottom()));
    p.drawLine(QPointF(plot.left(), cell.y()), QPointF(plot.right(), cell.y()));
    // The operating point, 12 x 12 pixels.
    const QPointF point = ToPixel(view_, plot, view_.pointX, view_.pointY);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 70, 220));
    p.drawEllipse(QRectF(point.x() - 6, point.y() - 6, 12, 12));
}

}  // namespace vantor::pages
