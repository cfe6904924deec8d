/*
 * Draws the histogram chart onto any QPainter, both for the on-screen widget and for printing.
 * HistogramPlotRect cuts the plot rectangle out of the area, and the document turns that rectangle
 * into a finished picture of labels, bars and boundaries. PaintHistogram only paints that picture:
 * the title, a dotted grid with value labels, an optional zero line, bars coloured from their
 * channel's lap, bar labels, rotated boundary texts and the plot frame. The printing flag switches
 * to a white background with black text, and CHistoView paints the same way on screen with its own
 * rectangle.
 */
#include "kestomir/histogram/HistoView.h"

#include <QPainter>

#include "kestomir/histogram/ChartTexts.h"

namespace kestomir::histogram {

namespace {

// Colours are stored with red in the lowest byte, so 0x0000FF gives red 255, green 0 and blue 0.
QColor ColourOf(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A bar without a lap is white; in parallel mode the lap's second colour is used instead of its
// first.
QColor BarColour(const recording::CLapData* lap, bool parallel, bool printing) {
    const std::uint32_t bgr = lap == nullptr ? 0x00FFFFFF : (parallel ? lap->secondColour : lap->colour);
    // On paper a pure white bar (the top byte is ignored) becomes black so that it shows on the
    // white page.
    if (printing && (bgr & 0x00FFFFFF) == 0x00FFFFFF) return Qt::black;
    return ColourOf(bgr);
}

}  // namespace

// The margins are 60 pixels on the left for value labels, 50 at the top for the title and 80 at
// the bottom for the rotated boundary texts. For an area of 640 by 480 at the origin, this gives
// left 60, top 50, width 639-40-60=539 and height 479-80-50=349; a tiny area clamps to 0 rather
// than going negative.
SPlotRect HistogramPlotRect(const QRect& area) {
    const double left = area.left() + 60.0;
    const double top = area.top() + 50.0;
    // The right margin holds the last boundary's value, 20 pixels right of the plot's edge.
    return {left, top, std::max(0.0, area.right() - 40.0 - left), std::max(0.0, area.bottom() - 80.0 - top)};
}

void PaintHistogram(QPainter& painter, const QRect& area, CHistogramDoc& doc,
                    const model::CDocumentView& view, bool printing) {
    const QColor background = printing ? Qt::white : Qt::black;
    const QColor text = printing ? Qt::black : Qt::white;
    painter.fillRect(area, background);
    const SPlotRect plot = HistogramPlotRect(area);
    const QRectF plotRect(plot.left, plot.top, plot.width, plot.height);
    // Every coordinate comes from the document, so the plot passed here must be the one used below
    // for the grid, ticks and frame.
    const SHistogramPicture picture = doc.Picture(view, plot);

    painter.setPen(text);
    QFont title = painter.font();
    title.setBold(true);
    // The bold font is set between save and restore so that it does not carry over to the axis
    // labels.
    painter.save();
    painter.setFont(title);
    painter.drawText(QRectF(area.left(), area.top() + 4, area.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     kHistogramTitle);
    painter.restore();

    // Grid and axis labels.
    QPen grid(QColor(192, 192, 192), 1, Qt::DotLine);
    for (const SAxisLabel& label : picture.labels) {
        if (label.grid) {
            painter.setPen(grid);
            painter.drawLine(QPointF(plot.left, label.y), QPointF(plot.Right(), label.y));
        }
        painter.setPen(text);
        // Each value is right-aligned in the strip from the area's left edge to 10 pixels short of
        // the plot, vertically centred on the grid line.
        painter.drawText(QRectF(area.left(), label.y - 8, plot.left - 10 - area.left(), 16),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(label.value));
    }
    // In differential mode a solid line marks the zero value.
    if (picture.differential) {
        painter.setPen(QPen(QColor(192, 192, 192), 1));
        painter.drawLine(QPointF(plot.left, picture.zeroY), QPointF(plot.Right(), picture.zeroY));
    }

    // Bars, then their labels over them.
    const auto& channels = view.Channels();
    for (const SBarShape& bar : picture.bars) {
        // A channel index beyond the view's channel list gives no lap, and so the default colour.
        const recording::CLapData* lap = bar.channel < channels.size() ? channels[bar.channel] : nullptr;
        painter.fillRect(QRectF(QPointF(bar.left, bar.top), QPointF(bar.right, bar.bottom)),
                         BarColour(lap, doc.Parallel(), printing));
    }
    // Labels are drawn in a second pass so that no later bar is painted over an earlier bar's
    // label; they use 80% of the font size.
    painter.setPen(text);
    painter.save();
    QFont small = painter.font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    painter.setFont(small);
    for (const SBarShape& bar : picture.bars) {
        if (bar.label.empty()) continue;
        const double mid = (bar.left + bar.right) / 2;
        painter.drawText(QRectF(mid - 30, bar.labelY, 60, 14), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(bar.label));
    }
    painter.restore();

    // Bar boundaries: a tick below the plot and the boundary's value beside it, reading upwards from its
    // place so that the top of the text faces the tick.
    for (const SBoundary& b : picture.boundaries) {
        painter.setPen(text);
        painter.drawLine(QPointF(b.x, plot.Bottom()), QPointF(b.x, plot.Bottom() + 10));
        painter.save();
        // After the translation and the -90 degree rotation, the 60-pixel box runs upward from
        // labelX, labelY.
        painter.translate(b.labelX, b.labelY);
        painter.rotate(-90);
        painter.drawText(QRectF(0, 0, 60, 16), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(b.text));
        painter.restore();
    }

    // The frame is drawn last, over the bar edges. NoBrush keeps drawRect from filling the plot.
    painter.setPen(QColor(192, 192, 192));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plotRect);
}

CHistoView::CHistoView(CHistogramDoc& doc, model::CDocumentView& view, QWidget* parent)
    : QWidget(parent), doc_(doc), view_(view) {
    setObjectName("HistoView");
    setMinimumSize(320, 240);
}

void CHistoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On screen the printing flag is false, so the chart is drawn on black.
    PaintHistogram(painter, rect(), doc_, view_, false);
}

}  // namespace kestomir::histogram
