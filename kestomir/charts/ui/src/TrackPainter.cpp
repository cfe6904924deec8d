/*
 * Draws a track map and a position marker with QPainter. PaintTrack fills the area and draws the
 * whole track as a thin black line. It then overdraws each valid segment in its own colour and
 * marks the first point with a dot. Points are placed on a 0–1000 grid inside a 4-pixel margin.
 * PaintTrackMarker asks the track for the pixel at a distance and ORs a small ring image onto the
 * painter at that spot.
 */
#include "kestomir/charts/ui/TrackPainter.h"

#include <QPainter>
#include <QPolygon>

namespace kestomir::charts::ui {

namespace {

QPoint Place(const STrackPoint& p, const QRect& area) {
    // The window's whole-number mapping with the point's coordinates truncated.
    const int left = area.left(), top = area.top(), right = area.left() + area.width(),
              bottom = area.top() + area.height();
    // Example: an area at x 0 with width 1000 gives right - left - 8 = 992, so x 500 maps to 4 +
    // 500 * 992 / 1000 = 500. Multiplying before dividing keeps the integer result precise.
    return QPoint(left + 4 + static_cast<int>(p.x) * (right - left - 8) / 1000,
                  top + 4 + static_cast<int>(p.y) * (bottom - top - 8) / 1000);
}

}  // namespace

void PaintTrack(QPainter& painter, const CTrack* track, const QRect& area) {
    painter.fillRect(area, kTrackBackground);
    if (track == nullptr || track->points.empty()) return;
    // save and restore keep the antialiasing, pen and brush changes from reaching the caller; the
    // background fill above uses the caller's state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPolygon line;
    line.reserve(static_cast<int>(track->points.size()));
    for (const STrackPoint& p : track->points) {
        const QPoint at = Place(p, area);
        // Consecutive points that land on the same pixel are dropped, so dense tracks on a small
        // area give shorter polylines.
        if (line.isEmpty() || line.back() != at) line.append(at);
    }
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    for (const STrackSegment& s : track->segments) {
        const std::size_t from = s.first, to = s.second;
        // Segments whose ends are reversed, equal or past the last point are skipped rather than
        // clamped.
        if (from >= to || to >= track->points.size()) continue;
        QPolygon part;
        for (std::size_t i = from; i <= to; ++i) part.append(Place(track->points[i], area));
        // The colour is read as 0x00BBGGRR: the low byte is red, the next is green, and the next
        // is blue.
        const std::uint32_t c = s.fourth;
        painter.setPen(
            QPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPolyline(part);
    }
    // The start line.
    painter.setPen(QPen(Qt::darkGreen, 0));
    painter.setBrush(Qt::darkGreen);
    // A dot of radius 3 around the first point's pixel.
    painter.drawEllipse(Place(track->points.front(), area), 3, 3);
    painter.restore();
}

void PaintTrackMarker(QPainter& painter, const CTrack* track, const QRect& area, std::uint32_t distance) {
    if (track == nullptr || track->points.empty()) return;
    const int right = area.left() + area.width(), bottom = area.top() + area.height();
    const auto [x, y] = track->PointPosition(distance, area.left(), area.top(), right, bottom);
    // The marker is drawn into its own black image so that, under the OR mode below, the black
    // corners leave the map unchanged and only the red and yellow discs show.
    QImage marker(kMarkerSize, kMarkerSize, QImage::Format_RGB32);
    marker.fill(Qt::black);
    {
        QPainter m(&marker);
        m.setPen(Qt::NoPen);
        m.setBrush(QColor(255, 0, 0));
        m.drawEllipse(QRect(1, 1, kMarkerSize - 2, kMarkerSize - 2));
        m.setBrush(QColor(255, 255, 0));
        m.drawEllipse(QRect(5, 5, kMarkerSize - 10, kMarkerSize - 10));
    }
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    // The image is centred on the pixel PointPosition returned.
    painter.drawImage(x - kMarkerSize / 2, y - kMarkerSize / 2, marker);
    painter.restore();
}

}  // namespace kestomir::charts::ui
