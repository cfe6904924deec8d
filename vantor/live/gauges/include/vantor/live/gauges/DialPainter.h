#pragma once
// Draws a dial gauge with QPainter from the numbers of DialGeometry: face, bezel, scale, bands and
// status line (the face), then value, name, needle and glare (the needle), or the digital read-out.
// Coordinates are logical pixels; the painter's device maps them to the screen's pixels, so the
// dial is crisp at any device pixel ratio.
#include <QColor>

#include "vantor/live/gauges/Gauge.h"
#include "vantor/live/gauges/TileLayout.h"

class QPainter;

namespace vantor::live {

// 0x00BBGGRR as a colour.
QColor ColourOf(std::uint32_t colourRef, int alpha = 255);

void PaintDialFace(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect);
void PaintDialNeedle(QPainter& painter, const CGauge& gauge, double value, const SGaugeRect& rect);
// Face then needle with the gauge's shown value: what the page draws for one gauge.
void PaintGauge(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect);

}  // namespace vantor::live
