#pragma once
// What a printed page asks of the windows it prints: the chart view draws its chart into the chart
// region as on screen, and the track window, when it shows a layout, draws the layout for the inset.
#include <functional>
#include <optional>
#include <string>

#include "kestomir/numbers/Statistics.h"

class QPainter;
class QRect;
class QRectF;
class QSize;
class QPointF;

namespace kestomir::numbers {

class IPrintableChart {
  public:
    virtual ~IPrintableChart() = default;
    // Draws the chart into area of the painter's device; the caller saves and restores the painter's state.
    virtual void PaintChart(QPainter& painter, const QRect& area) = 0;
    // The part of the lap its statistics take (the printed table, "Statistic Info"): the visible range of a
    // history chart; every value by default, as for histogram and XY charts.
    virtual SChartRange StatisticsRange() const { return {}; }
};

// How a chart window prints: painted at the window's own size (the area's while the window has none) and that
// picture scaled into area, so the page keeps the screen's proportions of texts and offsets to the plot.
void PaintAtWindowSize(QPainter& painter, const QRect& area, const QSize& windowSize,
                       const std::function<void(QPainter&, const QRect&)>& paint);

class IPrintableTrack {
  public:
    virtual ~IPrintableTrack() = default;
    virtual bool HasLayout() const = 0;
    virtual std::string TrackName() const = 0;
    // Metres from the lap start at the chart's cursor; nullopt when the cursor has no distance.
    virtual std::optional<unsigned> CursorDistance() const = 0;
    // The layout drawn to fill area, and where the cursor's point lands in that drawing.
    virtual void PaintTrack(QPainter& painter, const QRectF& area) = 0;
    virtual QPointF CursorPoint(const QRectF& area) const = 0;
};

}  // namespace kestomir::numbers
