/*
 * Draws the printed chart as stacked bands, one per loaded lap channel, each scaled to its own
 * minimum and maximum over the chart's index range. Also draws the track outline and the cursor's
 * point for the inset. PaperColour swaps colours too light for paper. PaintTrack and CursorPoint
 * share one coordinate mapping, so the cursor lands on the outline.
 */
#include "kestomir/numbers/LapChannelsChart.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "common/Latin1.h"
#include "kestomir/numbers/Statistics.h"

namespace kestomir::numbers {

namespace {

// 0x00BBGGRR; white or nearly white channels (the default colour) would vanish on paper and take a colour
// of their own.
QColor PaperColour(std::uint32_t bgr, std::size_t index) {
    static const QColor kOwn[] = {Qt::darkBlue,    Qt::darkRed,  Qt::darkGreen,
                                  Qt::darkMagenta, Qt::darkCyan, Qt::black};
    QColor c(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
             static_cast<int>((bgr >> 16) & 0xFF));
    // Lightness above 200 counts as too light: white 0x00FFFFFF (lightness 255) in band 0 becomes
    // dark blue, and in band 6 it wraps back to dark blue.
    if (c.lightness() > 200) c = kOwn[index % std::size(kOwn)];
    return c;
}

}  // namespace

void CLapChannelsChart::PaintChart(QPainter& painter, const QRect& area) {
    if (area.width() < 4 || area.height() < 4) return;
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    const QRect inside = area.adjusted(2, 2, -3, -3);
    const int width = inside.width();
    std::size_t shown = 0;
    // Null channels get no band and do not advance the band index or the colour cycle.
    for (const recording::CLapData* lap : channels_) shown += lap != nullptr ? 1 : 0;
    if (shown == 0) return;
    // One band per lap channel, stacked, each scaled to its own values.
    const int bandHeight = inside.height() / static_cast<int>(shown);
    if (bandHeight < 2) return;
    // Label text is a third of a band high, but no more than a thirtieth of the area height and at
    // least one pixel.
    const int labelHeight = std::max(1, std::min(bandHeight / 3, area.height() / 30));
    QFont font("Calibri");
    font.setPixelSize(labelHeight);
    painter.setFont(font);
    std::size_t band = 0;
    for (const recording::CLapData* lap : channels_) {
        if (lap == nullptr) continue;
        const QRect plot(inside.left(), inside.top() + bandHeight * static_cast<int>(band), width,
                         bandHeight - 1);
        if (band > 0) {
            painter.setPen(QPen(Qt::lightGray, 0));
            painter.drawLine(plot.topLeft(), plot.topRight());
        }
        // Only indices below both Count() and values.size() are read. start_ is clamped into [0,
        // n]. An end_ of 0 or less, or past n, means n, and the end is never below s.
        const auto n = static_cast<std::int64_t>(std::min(lap->Count(), lap->values.size()));
        const std::int64_t s = std::clamp<std::int64_t>(start_, 0, n);
        const std::int64_t e = (end_ <= 0 || end_ > n) ? n : std::max(end_, s);
        const QColor colour = PaperColour(lap->colour, band++);
        painter.setPen(QPen(colour, 0));
        painter.drawText(plot.left() + 4, plot.top() + labelHeight,
                         QString::fromStdString(common::Latin1ToUtf8(lap->key)));
        const SRangeStatistics stats =
            StatisticsOfRange({lap->values.data(), static_cast<std::size_t>(n)}, s, e);
        // The band index has already advanced, so colours stay tied to position. Nothing is
        // plotted for an empty range or a range of only gaps. A flat channel gets span 1, so the
        // scale never divides by zero.
        if (e <= s || !stats.minimum || width <= 0) continue;
        const double lo = *stats.minimum, hi = *stats.maximum;
        const double span = hi > lo ? hi - lo : 1.0;
        auto row = [&](double v) { return plot.bottom() - (v - lo) * plot.height() / span; };
        const std::int64_t count = e - s;
        // Each pixel column covers indices [s + count*x/width, s + count*(x+1)/width), with at
        // least one index. With count 1000 and width 250, column 3 covers 12 to 15. It is drawn
        // from its smallest to its largest value, and gaps (v != v) are skipped.
        for (int x = 0; x < width; ++x) {
            const std::int64_t i0 = s + count * x / width;
            const std::int64_t i1 = std::max(i0 + 1, s + count * (x + 1) / width);
            float a = lap->values[static_cast<std::size_t>(i0)], b = a;
            for (std::int64_t i = i0; i < i1 && i < e; ++i) {
                const float v = lap->values[static_cast<std::size_t>(i)];
                if (v != v) continue;
                a = (a != a || v < a) ? v : a;
                b = (b != b || v > b) ? v : b;
            }
            if (a != a) continue;
            const double px = plot.left() + x;
            painter.drawLine(QPointF(px, row(a)), QPointF(px, row(b) - 0.5));
        }
    }
}

void CTrackPrintSource::PaintTrack(QPainter& painter, const QRectF& area) {
    if (track_.points.empty()) return;
    QPolygonF outline;
    outline.reserve(static_cast<qsizetype>(track_.points.size()));
    const double w = area.width() - 8, h = area.height() - 8;
    for (const charts::STrackPoint& p : track_.points) {
        // Coordinates are taken as 0 to 1000 across the area inside a 4-unit margin. Non-finite
        // ones become 0, and the rest are clamped to ±1e6.
        const double x = std::isfinite(p.x) ? std::clamp(p.x, -1e6f, 1e6f) : 0.0;
        const double y = std::isfinite(p.y) ? std::clamp(p.y, -1e6f, 1e6f) : 0.0;
        outline << QPointF(area.left() + 4 + x * w / 1000, area.top() + 4 + y * h / 1000);
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawPolyline(outline);
}

QPointF CTrackPrintSource::CursorPoint(const QRectF& area) const {
    // Without points the cursor sits at the area's centre. Without a cursor distance, the point
    // for distance 0 is used.
    if (track_.points.empty()) return area.center();
    const charts::STrackPoint& p = track_.points[track_.PointAtDistance(cursor_.value_or(0))];
    const double x = std::isfinite(p.x) ? std::clamp(p.x, -1e6f, 1e6f) : 0.0;
    const double y = std::isfinite(p.y) ? std::clamp(p.y, -1e6f, 1e6f) : 0.0;
    return {area.left() + 4 + x * (area.width() - 8) / 1000, area.top() + 4 + y * (area.height() - 8) / 1000};
}

}  // namespace kestomir::numbers
