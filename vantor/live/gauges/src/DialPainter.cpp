/*
 * Draws gauges with QPainter from the geometry that DialGeometry computes. The static dial (face,
 * bezel, scale and bands) is drawn directly or through CDialFaceCache, which keeps it in a pixmap
 * until the look, size or pixel ratio changes. The status line, value text, needle and glare are
 * drawn over it on every frame, so PaintGauge paints the face first and the needle second. A gauge
 * in digital mode is drawn as three lines of text in place of the dial and gets no needle.
 */
#include "vantor/live/gauges/DialPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "vantor/live/gauges/DialGeometry.h"

namespace vantor::live {

namespace {

// The dial's face name; fontconfig gives the metric-compatible sans face for it.
constexpr const char* kDialFont = "Swiss";
// A thin dark outline for the face and the needle.
const QColor kOutline(40, 40, 40);

// Font heights of the dial are cell heights (ascent plus descent); Qt sizes fonts by their em,
// which is about 1.15 times smaller for this face.
QFont DialFont(int cellHeight) {
    QFont font(kDialFont);
    font.setStyleHint(QFont::SansSerif);
    // Example: a 23 px cell gives a 20 px em. The size never drops below 1 px, which Qt needs for
    // a valid pixel size.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight / 1.15))));
    font.setWeight(QFont::Normal);
    return font;
}

QString Text(const std::string& text) {
    // The explicit length keeps embedded NUL bytes and does not depend on a terminator.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Text whose top edge is at y, centred on x.
void DrawCentred(QPainter& painter, double x, double y, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    // Moves the baseline down by the ascent, so y marks the text's top edge.
    painter.drawText(QPointF(x - width / 2.0, y + metrics.ascent()), text);
}

// The dial's angles run clockwise with y downwards; Qt's arcs run counter-clockwise.
void DrawArc(QPainter& painter, const SArc& arc) {
    // Qt measures angles in sixteenths of a degree. Negating both values turns clockwise dial
    // angles into Qt's direction: a start of 135 degrees becomes -2160.
    painter.drawArc(QRectF(arc.left, arc.top, arc.width, arc.height), static_cast<int>(-arc.startDeg * 16.0),
                    static_cast<int>(-arc.sweepDeg * 16.0));
}

// Lays out the name in the small font, then the value and the unit in the large font, each line
// placed below the one before it by the previous font's line spacing.
void PaintDigital(QPainter& painter, const CGauge& gauge, double value, const SGaugeRect& rect) {
    const SGaugeLook& look = gauge.Look();
    const SDigitalGeometry d = ComputeDigital(look, value, rect.width);
    painter.setPen(ColourOf(look.textColour));
    const QFont small = DialFont(d.smallFontHeight);
    const QFont large = DialFont(d.largeFontHeight);
    painter.setFont(small);
    const QFontMetricsF smallMetrics(small);
    painter.drawText(QPointF(rect.x, rect.y + smallMetrics.ascent()), Text(look.name));
    const double line1 = smallMetrics.lineSpacing();
    painter.setFont(large);
    const QFontMetricsF largeMetrics(large);
    painter.drawText(QPointF(rect.x, rect.y + line1 + largeMetrics.ascent()), Text(d.valueText));
    const double line2 = largeMetrics.lineSpacing();
    painter.drawText(QPointF(rect.x, rect.y + line1 + line2 + largeMetrics.ascent()), Text(look.unit));
}

}  // namespace

// Red is in the low byte, green in the next and blue in the third; the top byte is ignored.
// 0x0000FF is red and 0xFF0000 is blue.
QColor ColourOf(std::uint32_t colourRef, int alpha) {
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF), alpha);
}

// save and restore keep the hints, pens and font set here from reaching the caller's painter.
void PaintDialStatic(QPainter& painter, const SGaugeLook& look, const SGaugeRect& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const SDialGeometry g =
        ComputeDial(look, EGaugeState::Stopped, 0, rect.x, rect.y, rect.width, rect.height);

    painter.setPen(QPen(kOutline, 1.0));
    painter.setBrush(ColourOf(look.faceColour));
    painter.drawEllipse(QRectF(g.faceLeft, g.faceTop, g.faceWidth, g.faceHeight));
    // Without clearing the brush, the arcs below would be drawn filled.
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(ColourOf(look.bezelColour), g.bezelPenWidth, Qt::SolidLine, Qt::FlatCap));
    DrawArc(painter, g.bezel);

    // Scale: labels, major and minor ticks.
    painter.setFont(DialFont(g.labelFontHeight));
    painter.setPen(ColourOf(look.textColour));
    for (const SScaleLabel& label : g.labels)
        DrawCentred(painter, label.anchor.x, label.anchor.y, Text(label.text));
    painter.setPen(
        QPen(ColourOf(look.majorTickColour), std::max(1, g.majorPenWidth), Qt::SolidLine, Qt::FlatCap));
    for (const SLineF& tick : g.majorTicks) {
        painter.drawLine(QPointF(tick.from.x, tick.from.y), QPointF(tick.to.x, tick.to.y));
    }
    painter.setPen(
        QPen(ColourOf(look.minorTickColour), std::max(1, g.minorPenWidth), Qt::SolidLine, Qt::FlatCap));
    for (const SLineF& tick : g.minorTicks) {
        painter.drawLine(QPointF(tick.from.x, tick.from.y), QPointF(tick.to.x, tick.to.y));
    }

    // Bands are drawn after the ticks, so they lie over them.
    for (const SBandArc& band : g.bands) {
        painter.setPen(QPen(ColourOf(band.colour), std::max(1.0, band.penWidth), Qt::SolidLine, Qt::FlatCap));
        DrawArc(painter, band.arc);
    }
    painter.restore();
}

const QPixmap& CDialFaceCache::Face(const SGaugeLook& look, int width, int height, qreal devicePixelRatio) {
    // Rebuilds when the look (compared with its ==), the size or the ratio changes, or when
    // nothing has been drawn yet.
    if (!(look == look_) || width != width_ || height != height_ || devicePixelRatio != ratio_ ||
        face_.isNull()) {
        look_ = look;
        width_ = width;
        height_ = height;
        ratio_ = devicePixelRatio;
        // The pixmap is sized in device pixels, at least 1 by 1: 100 by 80 at ratio 1.5 gives 150
        // by 120.
        face_ = QPixmap(std::max(1, static_cast<int>(std::ceil(width * devicePixelRatio))),
                        std::max(1, static_cast<int>(std::ceil(height * devicePixelRatio))));
        face_.setDevicePixelRatio(devicePixelRatio);
        // The page behind a dial is black: an opaque face is copied, not blended, on every frame.
        face_.fill(Qt::black);
        // This painter ends when the if block closes, so painting into the pixmap is finished
        // before it is returned.
        QPainter painter(&face_);
        PaintDialStatic(painter, look, {0, 0, width, height});
    }
    return face_;
}

void PaintDialFace(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect, CDialFaceCache* cache) {
    const SGaugeLook& look = gauge.Look();
    if (look.digital) {
        // A digital gauge is text only: nothing of the dial is drawn.
        PaintDigital(painter, gauge, gauge.ShownValue(), rect);
        return;
    }
    // An empty rectangle, or no cache, draws the dial directly each time.
    if (cache != nullptr && rect.width > 0 && rect.height > 0) {
        // A painter with no device is treated as ratio 1.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(QPointF(rect.x, rect.y), cache->Face(look, rect.width, rect.height, ratio));
    } else {
        PaintDialStatic(painter, look, rect);
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Status line: opaque, in the gauge's lower left corner.
    painter.setFont(DialFont(std::max(10, rect.width / 16)));
    const QFontMetricsF metrics(painter.font());
    const QString status = Text(StatusText(gauge.State(), gauge.SampleCount()));
    // A box sized to the text plus 2 px on each side, sitting on the rectangle's bottom edge. It
    // is filled black so it hides the face beneath.
    const QRectF statusBox(rect.x, rect.y + rect.height - metrics.height(),
                           metrics.horizontalAdvance(status) + 4, metrics.height());
    painter.fillRect(statusBox, Qt::black);
    painter.setPen(ColourOf(look.textColour));
    painter.drawText(QPointF(statusBox.left() + 2, statusBox.top() + metrics.ascent()), status);
    painter.restore();
}

// The value is passed separately from the gauge, so any value can be drawn. The gauge's look
// supplies everything else.
void PaintDialNeedle(QPainter& painter, const CGauge& gauge, double value, const SGaugeRect& rect) {
    const SGaugeLook& look = gauge.Look();
    if (look.digital) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const SNeedleGeometry n = ComputeNeedle(look, value, rect.x, rect.y, rect.width, rect.height);
    painter.setFont(DialFont(std::max(10, rect.width / 13)));
    painter.setPen(ColourOf(look.textColour));
    DrawCentred(painter, n.valueAnchor.x, n.valueAnchor.y, Text(n.valueText));
    DrawCentred(painter, n.nameAnchor.x, n.nameAnchor.y, Text(look.name));

    QPolygonF needle;
    for (const SPointF& p : n.polygon) needle << QPointF(p.x, p.y);
    painter.setPen(QPen(kOutline, 1.0));
    painter.setBrush(ColourOf(look.needleColour));
    painter.drawPolygon(needle);

    if (look.glare) {
        const SGlareGeometry glare = ComputeGlare(look, rect.x, rect.y, rect.width, rect.height);
        painter.setPen(Qt::NoPen);
        const QRectF upper(glare.upperLeft, glare.upperTop, glare.upperWidth, glare.upperHeight);
        // The upper glare fades from white at its top to clear at its bottom. The lower glare runs
        // the other way.
        QLinearGradient top(upper.topLeft(), upper.bottomLeft());
        top.setColorAt(0.0, QColor(255, 255, 255, glare.upperAlpha));
        top.setColorAt(1.0, QColor(0, 0, 0, 0));
        painter.setBrush(top);
        painter.drawEllipse(upper);
        const QRectF lower(glare.lowerLeft, glare.lowerTop, glare.lowerWidth, glare.lowerHeight);
        QLinearGradient bottom(lower.topLeft(), lower.bottomLeft());
        bottom.setColorAt(0.0, QColor(0, 0, 0, 0));
        bottom.setColorAt(1.0, QColor(255, 255, 255, glare.lowerAlpha));
        painter.setBrush(bottom);
        painter.drawEllipse(lower);
    }
    painter.restore();
}

// The face must come first, because the needle, texts and glare are drawn over it.
void PaintGauge(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect, CDialFaceCache* cache) {
    PaintDialFace(painter, gauge, rect, cache);
    PaintDialNeedle(painter, gauge, gauge.ShownValue(), rect);
}

}  // namespace vantor::live
