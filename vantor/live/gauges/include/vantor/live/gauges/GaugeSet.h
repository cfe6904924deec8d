#pragma once
// The gauges of one page: 32 slots, the value each script call left pending, the places of the
// created gauges and the tile size new gauges get. Operations on "all" act on the created gauges
// unless they say otherwise.
#include <array>
#include <cstdint>
#include <memory>

#include "vantor/live/gauges/Gauge.h"
#include "vantor/live/gauges/TileLayout.h"

namespace vantor::live {

inline constexpr int kMaxGauges = 32;
// The child-window identifier of the first gauge placeholder.
inline constexpr int kFirstGaugeWindowId = 392;
inline constexpr int kInitialTileWidth = 196;
inline constexpr int kInitialTileHeight = 216;

class CGaugeSet {
  public:
    CGaugeSet();

    // Slots 0-31 whether created or not; null outside.
    CGauge* Gauge(int index);
    const CGauge* Gauge(int index) const;
    int Count() const { return count_; }

    // Forgets every gauge: pending values cleared, buffers emptied, looks back to their initial
    // values (with the display mode and glare given), count 0. The window counter keeps counting.
    void Reset(bool digital, bool glare);
    // The next gauge, -1 when all 32 exist.
    int NewGauge();
    int WindowId(int index) const;

    void SetPending(int index, float value);
    float Pending(int index) const;
    // The tick: with the record flag set every created gauge records; then each takes its pending value.
    void ApplyPending(bool recordFlag, std::int64_t nowMs);

    void SetStateAll(EGaugeState state, std::int64_t nowMs);
    void EmptyAll();  // all 32 slots
    void ResetMinMaxAll();
    void FrameDrawnAll();
    // Number of created gauges that hold samples, and whether any of them plays.
    int GaugesWithSamples() const;
    bool AnyPlaying() const;

    // Places.
    const SGaugeRect& Rect(int index) const;
    void SetRect(int index, const SGaugeRect& rect);
    int TileWidth() const { return tileWidth_; }
    int TileHeight() const { return tileHeight_; }
    // Fits the tiles into the area (a degenerate area or no gauges keeps the tile size) and places
    // the created gauges.
    void Layout(int areaWidth, int areaHeight, int areaRight);
    // The first created gauge (in index order) that contains the point, or -1.
    int HitTest(int x, int y) const;

  private:
    std::array<std::unique_ptr<CGauge>, kMaxGauges> gauges_;
    std::array<float, kMaxGauges> pending_{};
    std::array<SGaugeRect, kMaxGauges> rects_{};
    std::array<int, kMaxGauges> windowIds_{};
    int count_ = 0;
    int windowCounter_ = 0;
    int tileWidth_ = kInitialTileWidth;
    int tileHeight_ = kInitialTileHeight;
};

}  // namespace vantor::live
