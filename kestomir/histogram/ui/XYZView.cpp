/*
 * Draws the XY chart and lets the user zoom in or place a cursor with the mouse. PaintXY maps each
 * x/y channel pair of the view through the document's current value range into the plot rectangle
 * from XYPlotRect. It draws each run as a polyline or as points, then the cursor cross, a grid of
 * five divisions with numbers, the axis names and the title. CXYZView tracks a left-button press:
 * a drag longer than 3 pixels shows a dashed rectangle and, on release, zooms the document to the
 * values under it, while a shorter one sets the cursor. The Down key reduces the zoom, and every
 * change ends with onChanged so that the enclosing chart can update.
 */
#include "kestomir/histogram/XYZView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "common/Latin1.h"
#include "kestomir/histogram/ChartTexts.h"

namespace kestomir::histogram {

namespace {

// Red is in the lowest byte: 0x0000FF gives red 255.
QColor ColourOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Numbers keep 6 significant digits and switch to exponent form for very large or small
// magnitudes.
QString AxisNumber(double v) { return QString::number(v, 'g', 6); }

// Five divisions give six labelled values per axis and four inner grid lines in each direction.
constexpr int kDivisions = 5;

}  // namespace

// The margins are 70 pixels on the left for y numbers, 40 at the top for the title and y name, and
// 44 at the bottom for x numbers and the x name. Mouse release uses this same rectangle to turn
// pixels back into values, so the two must agree.
SPlotRect XYPlotRect(const QRect& area) {
    const double left = area.left() + 70.0;
    const double top = area.top() + 40.0;
    return {left, top, std::max(0.0, area.right() - 20.0 - left), std::max(0.0, area.bottom() - 44.0 - top)};
}

void PaintXY(QPainter& painter, const QRect& area, CXYDoc& doc, const model::CDocumentView& view,
             bool printing) {
    const QColor background = printing ? Qt::white : Qt::black;
    const QColor text = printing ? Qt::black : Qt::white;
    painter.fillRect(area, background);
    const SPlotRect plot = XYPlotRect(area);
    const QRectF plotRect(plot.left, plot.top, plot.width, plot.height);
    const SXYRange range = doc.Range(view);

    // The pairs, clipped to the plot: whatever falls outside is not drawn, as if the margins were painted
    // over.
    painter.save();
    painter.setClipRect(plotRect);
    for (const auto& [x, y] : CXYDoc::Pairs(view)) {
        QColor colour = ColourOf(x->colour);
        // On paper a white pen becomes black.
        if (printing && colour == Qt::white) colour = Qt::black;
        painter.setPen(QPen(colour, 1));
        // The spans end at each channel's Count(), so values beyond it are not plotted.
        const auto runs = XYRuns(range, plot, std::span<const float>(x->values.data(), x->Count()),
                                 std::span<const float>(y->values.data(), y->Count()));
        std::vector<QPointF> points;
        for (const auto& run : runs) {
            points.clear();
            points.reserve(run.size());
            // Flooring and then adding 0.5 puts each point on a pixel centre so that 1-pixel lines
            // stay sharp: 12.7 becomes 12.5.
            for (const SPointF& p : run) points.emplace_back(std::floor(p.x) + 0.5, std::floor(p.y) + 0.5);
            // A run of a single point cannot form a line, so it is drawn as a point even in lines
            // mode.
            if (doc.Config().lines && points.size() > 1)
                painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            else
                painter.drawPoints(points.data(), static_cast<int>(points.size()));
        }
    }
    // The cross is drawn before restore, so it is clipped to the plot like the data.
    if (const auto cursor = doc.Cursor()) {
        const SPointF c = PixelOf(range, plot, cursor->x, cursor->y);
        painter.setPen(QPen(printing ? QColor(Qt::blue) : QColor(Qt::cyan), 1, Qt::DashLine));
        painter.drawLine(QPointF(c.x, plot.top), QPointF(c.x, plot.Bottom()));
        painter.drawLine(QPointF(plot.left, c.y), QPointF(plot.Right(), c.y));
    }
    painter.restore();

    // Axes: a dotted grid with the values at each division, the axis names and the title.
    const QPen grid(QColor(192, 192, 192), 1, Qt::DotLine);
    for (int k = 0; k <= kDivisions; ++k) {
        const double x = plot.left + plot.width * k / kDivisions;
        const double y = plot.top + plot.height * k / kDivisions;
        // The outer lines are left out because the frame drawn last covers them.
        if (k > 0 && k < kDivisions) {
            painter.setPen(grid);
            painter.drawLine(QPointF(x, plot.top), QPointF(x, plot.Bottom()));
            painter.drawLine(QPointF(plot.left, y), QPointF(plot.Right(), y));
        }
        painter.setPen(text);
        const double xv = range.xMin + (range.xMax - range.xMin) * k / kDivisions;
        const double yv = range.yMax - (range.yMax - range.yMin) * k / kDivisions;
        painter.drawText(QRectF(x - 40, plot.Bottom() + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
                         AxisNumber(xv));
        painter.drawText(QRectF(area.left(), y - 8, plot.left - 6 - area.left(), 16),
                         Qt::AlignRight | Qt::AlignVCenter, AxisNumber(yv));
    }
    painter.setPen(text);
    // Axis names are stored as Latin-1 and are converted to UTF-8 for QString.
    const QString xName = QString::fromStdString(common::Latin1ToUtf8(doc.Config().xName));
    const QString yName = QString::fromStdString(common::Latin1ToUtf8(doc.Config().yName));
    painter.drawText(QRectF(plot.left, plot.Bottom() + 22, plot.width, 16), Qt::AlignHCenter | Qt::AlignTop,
                     xName);
    painter.drawText(QRectF(area.left() + 4, plot.top - 18, plot.width, 16), Qt::AlignLeft | Qt::AlignBottom,
                     yName);
    QFont title = painter.font();
    title.setBold(true);
    painter.save();
    painter.setFont(title);
    painter.drawText(QRectF(area.left(), area.top() + 4, area.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     kXYTitle);
    painter.restore();
    painter.setPen(QColor(192, 192, 192));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plotRect);
}

CXYZView::CXYZView(CXYDoc& doc, model::CDocumentView& view, QWidget* parent)
    : QWidget(parent), doc_(doc), view_(view) {
    setObjectName("XYZView");
    setMinimumSize(320, 240);
    // StrongFocus lets the view receive the Down key.
    setFocusPolicy(Qt::StrongFocus);
}

void CXYZView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintXY(painter, rect(), doc_, view_, false);
    // The dashed rectangle appears only past the same 3-pixel threshold that release uses to tell
    // a zoom from a click.
    if (pressed_ && (current_ - *pressed_).manhattanLength() > 3) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        // normalized keeps the rectangle's width and height positive when the drag goes up or to
        // the left.
        painter.drawRect(QRect(*pressed_, current_).normalized());
    }
}

void CXYZView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the left button starts a drag; pressed_ being set marks a drag in progress.
    pressed_ = event->position().toPoint();
    current_ = *pressed_;
}

void CXYZView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    current_ = event->position().toPoint();
    update();
}

void CXYZView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    const QPoint start = *pressed_;
    // pressed_ is cleared first so that the repaint below no longer draws the dashed rectangle.
    pressed_.reset();
    const QPoint end = event->position().toPoint();
    const SPlotRect plot = XYPlotRect(rect());
    // The range is read before any zoom, so the pixels convert through the range that was on
    // screen during the drag.
    const SXYRange range = doc_.Range(view_);
    if ((end - start).manhattanLength() > 3) {
        // A dragged rectangle zooms into the values it covers.
        const SPointF a = ValueAt(range, plot, start.x(), start.y());
        const SPointF b = ValueAt(range, plot, end.x(), end.y());
        // min and max order the corners because the drag may go in any direction and screen y
        // grows opposite to value y.
        doc_.ZoomTo({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    } else {
        const SPointF v = ValueAt(range, plot, end.x(), end.y());
        doc_.SetCursor(v.x, v.y);
    }
    update();
    if (onChanged) onChanged();
}

void CXYZView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && doc_.CanReduceZoom()) {
        doc_.ReduceZoom();
        update();
        if (onChanged) onChanged();
        return;
    }
    // Other keys, and Down when there is no zoom to reduce, go to the default handling.
    QWidget::keyPressEvent(event);
}

}  // namespace kestomir::histogram
