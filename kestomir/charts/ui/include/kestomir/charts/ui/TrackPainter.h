#pragma once
// Draws a track layout and the cursor marker with QPainter (Qt GUI only): the track window, the Build Track
// dialog's preview and the command-line tool share it.
#include <QImage>
#include <QRect>
#include <cstdint>

#include "kestomir/charts/Track.h"

class QPainter;

namespace kestomir::charts::ui {

inline const QColor kTrackBackground(192, 192, 192);
inline constexpr int kMarkerSize = 15;

// The layout's points scaled into the area (4 pixels inside it), on the light grey background; segments
// (point range in their first two values, colour 0x00BBGGRR in the fourth) over the line.
void PaintTrack(QPainter& painter, const CTrack* track, const QRect& area);
// The 15 x 15 marker combined (bitwise or) with the picture, centred on the point of the cursor's distance.
// Nothing without a layout.
void PaintTrackMarker(QPainter& painter, const CTrack* track, const QRect& area, std::uint32_t distance);

}  // namespace kestomir::charts::ui
