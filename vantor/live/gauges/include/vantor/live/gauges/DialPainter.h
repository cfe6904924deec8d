#pragma once
// Draws a dial gauge with QPainter from the numbers of DialGeometry: face, bezel, scale, bands and
// status line (the face), then value, name, needle and glare (the needle), or the digital read-out.
// Coordinates are logical pixels; the painter's device maps them to the screen's pixels, so the
// dial is crisp at any device pixel ratio.
#include <QColor>
#include <QPixmap>

#include "vantor/live/gauges/Gauge.h"
#include "vantor/live/gauges/TileLayout.h"

class QPainter;

namespace vantor::live {

// 0x00BBGGRR as a colour.
QColor ColourOf(std::uint32_t colourRef, int alpha = 255);

// What a dial's look alone decides (face, bezel, scale, bands), drawn once per look, size and pixel
// ratio and reused for every frame: the labels are most of a dial's drawing.
class CDialFaceCache {
  public:
    const QPixmap& Face(const SGaugeLook& look, int width, int height, qreal devicePixelRatio);

  private:
    SGaugeLook look_;
    int width_ = -1;
    int height_ = -1;
    qreal ratio_ = 0.0;
    QPixmap face_;
};

void PaintDialStatic(QPainter& painter, const SGaugeLook& look, const SGaugeRect& rect);
// The face with its status line; with a cache the look's part comes from it.
void PaintDialFace(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect,
                   CDialFaceCache* cache = nullptr);
void PaintDialNeedle(QPainter& painter, const CGauge& gauge, double value, const SGaugeRect& rect);
// Face then needle with the gauge's shown value: what the page draws for one gauge.
void PaintGauge(QPainter& painter, const CGauge& gauge, const SGaugeRect& rect,
                CDialFaceCache* cache = nullptr);

}  // namespace vantor::live
