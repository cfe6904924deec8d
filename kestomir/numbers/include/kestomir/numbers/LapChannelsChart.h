#pragma once
// A plain drawing of lap channels for the chart region of a printed page, where no chart view paints
// its own (the command-line report): each lap channel over a range of value indices, scaled to its own
// minimum and maximum across the region, one vertical stroke per pixel column from the column's smallest
// to its largest value, so no spike is lost; each key at the top left in the channel's colour.
#include <cstdint>
#include <optional>
#include <vector>

#include "kestomir/charts/Track.h"
#include "kestomir/numbers/PrintableChart.h"
#include "recording/LapData.h"

namespace kestomir::numbers {

class CLapChannelsChart final : public IPrintableChart {
  public:
    // [start, end) in value indices; end 0 or past a lap's values means its end.
    CLapChannelsChart(std::vector<const recording::CLapData*> channels, std::int64_t start = 0,
                      std::int64_t end = 0)
        : channels_(std::move(channels)), start_(start), end_(end) {}
    void PaintChart(QPainter& painter, const QRect& area) override;

  private:
    std::vector<const recording::CLapData*> channels_;
    std::int64_t start_, end_;
};

// A track layout for the inset, drawn as its outline with the points' own 0..1000 scale.
class CTrackPrintSource final : public IPrintableTrack {
  public:
    CTrackPrintSource(const charts::CTrack& track, std::optional<unsigned> cursorDistance)
        : track_(track), cursor_(cursorDistance) {}
    bool HasLayout() const override { return !track_.points.empty(); }
    std::string TrackName() const override { return track_.trackName; }
    std::optional<unsigned> CursorDistance() const override { return cursor_; }
    void PaintTrack(QPainter& painter, const QRectF& area) override;
    QPointF CursorPoint(const QRectF& area) const override;

  private:
    const charts::CTrack& track_;
    std::optional<unsigned> cursor_;
};

}  // namespace kestomir::numbers
