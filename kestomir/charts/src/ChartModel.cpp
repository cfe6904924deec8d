/*
 * Implements the chart model. It has free lookups on a lap channel's values and distance array,
 * then the frame list, geometry, the pixel-coordinate mapping, column pictures through one
 * CColumnSummary per lap channel, zoom with its history stack, cursors, grid and labels, lap
 * insertion and layout reading and writing. The methods share the frame list, the summary map
 * keyed by lap channel address, the range end, the plot rectangle, the current zoom with its
 * history, and the two cursors. Every mapping reads Start() and End() from the current zoom
 * together with the plot width. AddLapChannel must come before Columns or DisplayRange can use a
 * lap channel, because without its summary they give empty columns or fall back to the stored
 * axis. Undoable zoom changes go through PushZoom, while Scroll moves the range in place without
 * history.
 */
#include "kestomir/charts/ChartModel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/Archive.h"
#include "kestomir/model/LapText.h"
#include "kestomir/model/ValueText.h"
#include "recording/DataFile.h"

namespace kestomir::charts {

namespace {

// snprintf cuts output longer than 127 characters and always terminates the buffer.
std::string Format(const char* format, auto... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Time mode counts negative ticks as 0; space mode takes lapDistance as given. The chart's range
// end grows to the largest extent.
std::int64_t LapExtent(const recording::CLapData& lap, EAxisMode mode) {
    return mode == EAxisMode::Time ? std::max<std::int64_t>(0, lap.lapTicks) : lap.lapDistance;
}

}  // namespace

// The coordinate is divided by the step (at least 1) to give the value index. For example, step 2
// and coordinate 7 give index 3. A negative coordinate, or an index at or past Count(), gives
// kNoValue instead of reading outside the values.
float ValueAt(const recording::CLapData& lap, std::int64_t coordinate) {
    const std::int64_t step = std::max(1, lap.step);
    if (coordinate < 0) return kNoValue;
    const auto index = static_cast<std::size_t>(coordinate / step);
    return index < lap.Count() ? lap.values[index] : kNoValue;
}

std::uint16_t DistanceAt(const recording::CLapData& lap, std::int64_t index) {
    // Any index outside the distance array, negative ones included, gives kNoDistance.
    if (index < 0 || static_cast<std::size_t>(index) >= lap.distance.size()) return kNoDistance;
    return lap.distance[static_cast<std::size_t>(index)];
}

// Searches only the entries that have both a distance and a value. The result is the last midpoint
// probed, which can lie on either side of the distance. With distances 0,5,10,15: searching 7
// probes 2 then 1 and returns 1; searching 12 probes 2 then 3 and returns 3. With fewer than two
// entries nothing is probed and 0 comes back.
std::int64_t IndexOfDistance(const recording::CLapData& lap, std::int64_t distance) {
    const auto count = static_cast<std::int64_t>(std::min(lap.distance.size(), lap.Count()));
    std::int64_t lo = 0, hi = count, mid = 0;
    while (hi != lo && hi - lo != 1) {
        mid = lo + (hi - lo) / 2;
        const std::int64_t d = lap.distance[static_cast<std::size_t>(mid)];
        if (d < distance)
            lo = mid;
        else if (d > distance)
            hi = mid;
        else
            break;
    }
    return mid;
}

// Traces for two spans. Span 250: k grows to 100, giving n 2. Halving then gives k 50 and n 4,
// then k 25 and n 8, then n is recounted as 10, so the result is {25, 10}. Span 3: k stays 1 and
// halving stops at once, giving {1, 3}.
SGridStep GridStep(std::int64_t span) {
    if (span <= 0) return {0, 10};
    std::int64_t k = 1;
    while (k <= span / 10) k *= 10;
    std::int64_t n = span / k;
    if (n < 8) {
        // Halved at least once; halving stops at a step of 1, so short spans get one strip per unit.
        do {
            if (k == 1) break;
            n *= 2;
            k /= 2;
        } while (n < 7);
        // Recounted from the span, because integer halving (for example 25 to 12) leaves n*k
        // different from the span.
        n = span / k;
    }
    // Doubles the step while more than 14 strips remain, then recounts the strips for the step
    // that was reached.
    if (n > 14) {
        while (n > 14) {
            n /= 2;
            k *= 2;
        }
        n = span / k;
    }
    return {k, n};
}

std::string AxisValueText(double value, int decimals) {
    // The fixed-width rule every value text follows, so a wide value is cut rather than running out of its
    // axis column.
    return model::FixedWidthValueText(value, 6, decimals, true);
}

// ---- frames ----

CDataFrame& CChartModel::AddLapChannel(recording::CLapData& lap) {
    // A frame with the lap's key is reused. Otherwise a new frame is made, titled by the
    // descriptor's long name (or by the key when that is empty) and numbered by its position. It
    // is visible only while fewer than kMaxVisibleFrames frames are shown.
    CDataFrame* frame = nullptr;
    for (auto& f : frames_)
        if (f->key == lap.key) frame = f.get();
    if (!frame) {
        auto created = std::make_unique<CDataFrame>();
        created->key = lap.key;
        created->text = lap.descriptor.longName.empty() ? lap.key : lap.descriptor.longName;
        created->index = static_cast<std::int32_t>(frames_.size());
        created->visible = static_cast<int>(VisibleFrames().size()) < kMaxVisibleFrames;
        // Without an isAutorange lookup set, new frames are never autoranged.
        created->autorange = isAutorange && isAutorange(lap.key);
        frames_.push_back(std::move(created));
        frame = frames_.back().get();
    }
    frame->AddChannel(&lap);
    // Always rebuilt: a lap channel added again may have new values (or be a new one at a freed address).
    summaries_.insert_or_assign(&lap, CColumnSummary(std::span<const float>(lap.values.data(), lap.Count())));
    const std::int64_t extent = LapExtent(lap, mode_);
    // The range only grows here; removing a lap channel leaves rangeEnd_ as it was.
    if (extent > rangeEnd_) {
        // A chart showing its whole range keeps showing all of it.
        if (zoom_.end == rangeEnd_ && zoom_.start == 0) zoom_.end = static_cast<std::int32_t>(extent);
        rangeEnd_ = extent;
    }
    return *frame;
}

void CChartModel::RemoveLapChannel(const recording::CLapData& lap) {
    // Frames left with no lap channel stay in the list, and so does their visibility.
    for (auto& f : frames_) f->RemoveChannel(&lap);
    summaries_.erase(&lap);
}

// Order follows frames_, the order FrameRects and the axis columns use.
std::vector<CDataFrame*> CChartModel::VisibleFrames() const {
    std::vector<CDataFrame*> out;
    for (const auto& f : frames_)
        if (f->visible) out.push_back(f.get());
    return out;
}

std::string CChartModel::TooManyFramesText() { return Format("Only %d selections", kMaxVisibleFrames); }

bool CChartModel::ShowFrame(std::size_t frame, bool visible, std::string* message) {
    // An index past the frame list is refused without a message. Hiding a frame, or showing one
    // already visible, never counts against the limit.
    if (frame >= frames_.size()) return false;
    CDataFrame& f = *frames_[frame];
    if (visible && !f.visible && static_cast<int>(VisibleFrames().size()) >= kMaxVisibleFrames) {
        if (message) *message = TooManyFramesText();
        return false;
    }
    f.visible = visible;
    return true;
}

// ---- geometry ----

void CChartModel::SetParallel(bool on) {
    parallel_ = on;
    // Dropping the stored zooms keeps ReduceZoom from returning to a zoom taken in the other
    // layout.
    history_.clear();
}

int CChartModel::LeftMargin() const {
    const int n = static_cast<int>(VisibleFrames().size());
    // A single frame, or parallel bands, get one 70-pixel axis column. Overlaid frames get 20
    // pixels each plus 10: 3 frames give 70 and 4 give 90.
    return n == 1 || parallel_ ? 70 : 20 * n + 10;
}

std::vector<SPlotRect> CChartModel::FrameRects() const {
    const auto visible = VisibleFrames();
    std::vector<SPlotRect> rects;
    if (visible.empty()) return rects;
    const int n = static_cast<int>(visible.size());
    const int h = plot_.Height();
    for (int i = 0; i < n; ++i) {
        SPlotRect r = plot_;
        if (parallel_) {
            // Integer division leaves the remainder rows below the last band. For example, height
            // 305 with 3 frames gives bands of 101 rows and 2 rows unused.
            const int g = h / n;
            r.top = plot_.top + i * g;
            r.bottom = r.top + g;
        } else {
            // Percents are clamped to 0..100 and truncated to whole rows. For example, height 400
            // with 25% to 75% gives top+100 to top+300.
            const double tp = std::clamp(visible[i]->topPercent, 0.0, 100.0);
            const double bp = std::clamp(visible[i]->bottomPercent, 0.0, 100.0);
            r.top = plot_.top + static_cast<int>(tp * h / 100.0);
            r.bottom = plot_.top + static_cast<int>(bp * h / 100.0);
        }
        rects.push_back(r);
    }
    return rects;
}

// ---- mapping ----

std::int64_t CChartModel::ColumnToCoordinate(int x) const {
    // Integer division rounds toward zero. For example, a plot at left 70 and 500 wide over
    // 0..1000 maps column 320 to 500. A zero-width plot maps every column to Start().
    const std::int64_t w = plot_.Width();
    if (w == 0) return Start();
    return Start() + (static_cast<std::int64_t>(x) - plot_.left) * (End() - Start()) / w;
}

std::int64_t CChartModel::CoordinateToColumn(std::int64_t coordinate) const {
    const std::int64_t span = End() - Start();
    // A span of zero or less puts every coordinate at the left edge instead of dividing. On the
    // plot above, coordinate 250 gives 70 + 250*500/1000 = 195.
    if (span <= 0) return plot_.left;
    return plot_.left + (coordinate - Start()) * plot_.Width() / span;
}

std::pair<double, double> CChartModel::DisplayRange(const CDataFrame& frame) const {
    double bottom = frame.bottom, top = frame.top;
    // Autoranged frames take the smallest and largest visible value over all their lap channels
    // through each summary. Channels without a summary or without a visible value are skipped;
    // when none has any, the stored bottom and top stay.
    if (frame.autorange) {
        bool any = false;
        float lo = 0, hi = 0;
        for (const auto* lap : frame.Channels()) {
            const CColumnSummary* s = Summary(*lap);
            const auto [a, b] = VisibleSamples(*lap);
            float l = 0, h = 0;
            if (!s || a >= b || !s->MinMax(static_cast<std::size_t>(a), static_cast<std::size_t>(b), l, h))
                continue;
            lo = any ? std::min(lo, l) : l;
            hi = any ? std::max(hi, h) : h;
            any = true;
        }
        if (any) bottom = lo, top = hi;
    }
    // Rows as fractions from the top: the value at fraction f is bottom + (top - bottom) * (1 - f).
    const double span = top - bottom;
    // For example, bottom 0, top 100 and fractions 0.25 to 0.75 give (25, 75).
    return {bottom + span * (1.0 - zoom_.bottomFraction), bottom + span * (1.0 - zoom_.topFraction)};
}

double CChartModel::ValueToRow(double value, double bottom, double top, const SPlotRect& band) {
    if (top == bottom) return band.bottom;
    // For example, a band from 100 to 300 with a range of 0..50 puts value 25 at row 200. Values
    // outside the range stick to the band's edge.
    const double y = band.bottom - (value - bottom) * band.Height() / (top - bottom);
    return std::clamp(y, static_cast<double>(band.top), static_cast<double>(band.bottom));
}

const CColumnSummary* CChartModel::Summary(const recording::CLapData& lap) const {
    const auto it = summaries_.find(&lap);
    // Null for a lap channel never added, or already removed.
    return it == summaries_.end() ? nullptr : &it->second;
}

std::pair<std::int64_t, std::int64_t> CChartModel::VisibleSamples(const recording::CLapData& lap) const {
    const auto count = static_cast<std::int64_t>(lap.Count());
    std::int64_t a = 0, b = 0;
    // In time mode the first index rounds down and the end rounds up, so a partly shown value
    // counts. For example, step 4 over 10..21 gives [2, 6).
    if (mode_ == EAxisMode::Time) {
        const std::int64_t step = std::max(1, lap.step);
        a = Start() / step;
        b = (End() + step - 1) / step;
    } else {
        // Space mode uses binary searches, which need the distances in ascending order. They cover
        // only entries that also have values, and a lap channel without distances gives nothing.
        if (lap.distance.empty()) return {0, 0};
        const auto first = lap.distance.begin();
        const auto last =
            first + std::min<std::int64_t>(count, static_cast<std::int64_t>(lap.distance.size()));
        a = std::lower_bound(first, last, Start()) - first;
        b = std::upper_bound(first, last, End()) - first;
    }
    a = std::clamp<std::int64_t>(a, 0, count);
    // The end is never before the start, and both ends stay within Count().
    b = std::clamp<std::int64_t>(b, a, count);
    return {a, b};
}

std::vector<SColumn> CChartModel::Columns(const recording::CLapData& lap) const {
    const std::size_t width = static_cast<std::size_t>(plot_.Width());
    const CColumnSummary* s = Summary(lap);
    // Width 0 gives an empty vector; a missing summary gives a row of empty columns.
    if (!s || width == 0) return std::vector<SColumn>(width);
    if (mode_ == EAxisMode::Time) {
        // Column c covers coordinates [start + c * span / W, start + (c + 1) * span / W).
        const std::int64_t step = std::max(1, lap.step);
        std::vector<SColumn> cols(width);
        const std::int64_t span = std::max<std::int64_t>(0, End() - Start());
        // For example, start 0, span 1000, width 500 and step 1 give column 3 the values [6, 8).
        auto edge = [&](std::size_t c) {
            return (Start() + static_cast<std::int64_t>(c) * span / static_cast<std::int64_t>(width)) / step;
        };
        // Edges kAhead columns ahead are prefetched while the current column is summarised, the
        // first kAhead of them up front. edge(width), the last column's end, is included.
        constexpr std::size_t kAhead = 8;
        for (std::size_t c = 0; c < kAhead && c <= width; ++c)
            if (edge(c) >= 0) s->Prefetch(static_cast<std::size_t>(edge(c)));
        for (std::size_t c = 0; c < width; ++c) {
            if (c + kAhead <= width && edge(c + kAhead) >= 0)
                s->Prefetch(static_cast<std::size_t>(edge(c + kAhead)));
            const std::int64_t from = edge(c);
            const std::int64_t to = edge(c + 1);
            // Negative or empty ranges leave the column empty, as happens when several columns
            // fall within one value at a high zoom.
            if (from < 0 || to <= from) continue;
            cols[c] = s->Column(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        }
        return cols;
    }
    std::vector<SColumn> cols(width);
    if (lap.distance.empty()) return cols;
    const auto first = lap.distance.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(std::min(lap.Count(), lap.distance.size()));
    const std::int64_t span = std::max<std::int64_t>(0, End() - Start());
    // Column c starts at the first value whose distance reaches the column's first metre.
    auto indexAt = [&](std::size_t c) {
        const std::int64_t metres =
            Start() + static_cast<std::int64_t>(c) * span / static_cast<std::int64_t>(width);
        return static_cast<std::size_t>(std::lower_bound(first, last, metres) - first);
    };
    std::size_t from = indexAt(0);
    for (std::size_t c = 0; c < width; ++c) {
        // The last column ends past every value at End(), so those values are included as in
        // VisibleSamples.
        const std::size_t to = c + 1 == width
                                   ? static_cast<std::size_t>(std::upper_bound(first, last, End()) - first)
                                   : indexAt(c + 1);
        cols[c] = s->Column(from, to);
        // from never moves back, so no column rereads values an earlier column already took.
        from = std::max(from, to);
    }
    return cols;
}

std::vector<SPoint> CChartModel::SparseCurve(const recording::CLapData& lap, const SPlotRect& band,
                                             double bottom, double top) const {
    std::vector<SPoint> points;
    const auto count = static_cast<std::int64_t>(lap.Count());
    const std::int64_t span = End() - Start();
    const double w = plot_.Width();
    if (top == bottom || count == 0 || span <= 0 || w == 0) return points;
    const std::int64_t step = std::max(1, lap.step);
    if (mode_ == EAxisMode::Time) {
        const std::int64_t i0 = Start() / step;
        if (i0 >= count) return points;
        // n is the number of value slots across the plot, at least 1, and j is how many of them
        // the lap still fills from i0. For example, span 200 with step 2 gives 100 slots w/100
        // pixels apart, and a lap of 60 values stops the curve after 60.
        const std::int64_t n = std::max<std::int64_t>(1, span / step);
        const std::int64_t j = std::clamp<std::int64_t>(count - i0, 0, n);
        auto row = [&](float v) { return ValueToRow(v, bottom, top, band); };
        points.push_back({static_cast<double>(plot_.left), row(lap.values[static_cast<std::size_t>(i0)])});
        for (std::int64_t p = 1; p < j; ++p)
            points.push_back({plot_.left + static_cast<double>(p) * w / static_cast<double>(n),
                              row(lap.values[static_cast<std::size_t>(i0 + p)])});
        // The closing vertex at the right edge comes only when the lap fills every slot, and only
        // when a value exists at End() - 1.
        if (j >= n) {
            const float last = ValueAt(lap, End() - 1);
            if (last != kNoValue) points.push_back({static_cast<double>(plot_.right), row(last)});
        }
        return points;
    }
    const auto usable = static_cast<std::int64_t>(std::min(lap.distance.size(), lap.Count()));
    if (usable == 0) return points;
    // Starts one step before the start distance and ends one after the end distance, so the curve
    // runs past both plot edges.
    const std::int64_t i0 = std::max<std::int64_t>(0, IndexOfDistance(lap, Start()) / step - 1);
    const std::int64_t i1 = std::min(usable - 1, IndexOfDistance(lap, End()) / step + 1);
    auto row = [&](float v) { return band.bottom - (v - bottom) * band.Height() / (top - bottom); };
    const double d0 = lap.distance[static_cast<std::size_t>(i0)];
    points.push_back({static_cast<double>(plot_.left), row(lap.values[static_cast<std::size_t>(i0)])});
    const auto width = static_cast<std::int64_t>(w);
    for (std::int64_t x = 1; x <= width && i1 > i0; ++x) {
        // Vertices are spread evenly over i0..i1, one per pixel column, each placed by its
        // distance from the first vertex's distance d0. When i1 does not exceed i0, only the first
        // vertex is made.
        const auto i = static_cast<std::size_t>(i0 + x * (i1 - i0) / width);
        points.push_back(
            {plot_.left + (lap.distance[i] - d0) * w / static_cast<double>(span), row(lap.values[i])});
    }
    return points;
}

// ---- zoom ----

void CChartModel::StepZoomType() {
    // The stored type cycles even in parallel mode, where ZoomType() still reports YAxis.
    zoomType_ = static_cast<EZoomType>((static_cast<int>(zoomType_) + 1) % 3);
}

void CChartModel::PushZoom(const SZoomElem& next) {
    history_.push_back(zoom_);
    zoom_ = next;
    // The cursor is pulled into the new range: a cursor at 900 becomes 600 after zooming to
    // 200..600.
    cursor_ = std::clamp(cursor_, Start(), std::max(Start(), End()));
}

bool CChartModel::ZoomToRect(int x0, int y0, int x1, int y1) {
    const EZoomType type = ZoomType();
    // Corners are clamped to the plot first, so a drag that leaves the plot zooms to its edge.
    const int left = std::clamp(std::min(x0, x1), plot_.left, std::max(plot_.left, plot_.right));
    const int right = std::clamp(std::max(x0, x1), plot_.left, std::max(plot_.left, plot_.right));
    const int top = std::clamp(std::min(y0, y1), plot_.top, std::max(plot_.top, plot_.bottom));
    const int bottom = std::clamp(std::max(y0, y1), plot_.top, std::max(plot_.top, plot_.bottom));
    SZoomElem next = zoom_;
    // A Y-axis zoom keeps the horizontal range, and an X-axis zoom keeps the vertical fractions.
    if (type != EZoomType::YAxis) {
        next.start = static_cast<std::int32_t>(ColumnToCoordinate(left));
        next.end = static_cast<std::int32_t>(ColumnToCoordinate(right));
        if (next.end <= next.start) return false;
    }
    if (type != EZoomType::XAxis) {
        const int h = plot_.Height();
        if (h == 0 || bottom <= top) return false;
        // The rows are taken on the zoomed picture, so they cut the current vertical zoom further.
        const double f0 = zoom_.topFraction, f1 = zoom_.bottomFraction;
        // For example, fractions 0.2..0.6, plot top 0, height 400 and rows 100..300 give 0.3..0.5.
        next.topFraction = f0 + (f1 - f0) * (top - plot_.top) / h;
        next.bottomFraction = f0 + (f1 - f0) * (bottom - plot_.top) / h;
    }
    PushZoom(next);
    return true;
}

bool CChartModel::ZoomInAroundCursor() {
    const int w = plot_.Width();
    const int cx =
        static_cast<int>(std::clamp<std::int64_t>(CoordinateToColumn(cursor_), plot_.left, plot_.left + w));
    // For example, with plot left 70, width 400 and the cursor at column 270, the zoom spans
    // 170..370. With the cursor at 460 it spans 360..470, 110 pixels. A plot 101 pixels wide or
    // less never zooms this way.
    const int left = std::max(plot_.left, cx - w / 4);
    const int right = std::min(plot_.left + w, left + w / 2);
    if (right - left <= 50) return false;
    SZoomElem next = zoom_;
    next.start = static_cast<std::int32_t>(ColumnToCoordinate(left));
    next.end = static_cast<std::int32_t>(ColumnToCoordinate(right));
    if (next.end <= next.start) return false;
    PushZoom(next);
    return true;
}

bool CChartModel::ShowRange(std::int64_t start, std::int64_t end) {
    // For example, with rangeEnd 5000, a request for -100..8000 shows 0..5000.
    start = std::clamp<std::int64_t>(start, 0, rangeEnd_);
    end = std::clamp<std::int64_t>(end, 0, rangeEnd_);
    if (end <= start) return false;
    SZoomElem next = zoom_;
    next.start = static_cast<std::int32_t>(start);
    next.end = static_cast<std::int32_t>(end);
    PushZoom(next);
    return true;
}

bool CChartModel::ReduceZoom() {
    if (history_.empty()) return false;
    // Restores the earlier range, but the cursor stays where the narrower zoom clamped it.
    zoom_ = history_.back();
    history_.pop_back();
    return true;
}

void CChartModel::Scroll(int pixels) {
    const int w = plot_.Width();
    // Plots 50 pixels wide or less do not scroll. Scrolling is not kept in the history, so
    // ReduceZoom undoes it only along with the zoom before it.
    if (w <= 50 || pixels == 0) return;
    const std::int64_t span = End() - Start();
    std::int64_t delta = pixels * span / w;
    if (delta == 0 && span > 0) delta = pixels > 0 ? 1 : -1;  // a narrow range still moves
    std::int64_t start = Start() + delta;
    // Keeps the span and holds the start within 0..rangeEnd_ - span. For example, width 500 and
    // span 1000 move 20 units per 10 pixels.
    start = std::min(start, std::max<std::int64_t>(0, rangeEnd_ - span));
    start = std::max<std::int64_t>(0, start);
    zoom_.start = static_cast<std::int32_t>(start);
    zoom_.end = static_cast<std::int32_t>(start + span);
}

void CChartModel::PressKey(EChartKey key, bool shift, bool ctrl) {
    switch (key) {
        case EChartKey::Left:
        case EChartKey::Right: {
            const int sign = key == EChartKey::Left ? -1 : 1;
            if (shift && ctrl)
                Scroll(10 * sign);
            else
                MoveCursor(sign * (ctrl ? 100 : shift ? 10 : 1));
            break;
        }
        case EChartKey::Up:
            // A refused zoom, or a Down with no history, leaves the chart as it is.
            ZoomInAroundCursor();
            break;
        case EChartKey::Down:
            ReduceZoom();
            break;
    }
}

// ---- cursors ----

void CChartModel::SetCursor(std::int64_t coordinate) { cursor_ = std::max<std::int64_t>(0, coordinate); }
void CChartModel::SetSecondCursor(std::int64_t coordinate) {
    // Both setters only keep the coordinate non-negative; unlike MoveCursor they do not clamp it
    // to the visible range.
    cursor2_ = std::max<std::int64_t>(0, coordinate);
}

bool CChartModel::ClickAt(int x, int y) {
    // Plot edges count as inside. Margin clicks, and any click on a zero-width plot, change
    // nothing.
    if (x < plot_.left || x > plot_.right || y < plot_.top || y > plot_.bottom || plot_.Width() == 0)
        return false;
    const std::int64_t c = ColumnToCoordinate(x);
    if (measure_)
        SetSecondCursor(c);
    else
        SetCursor(c);
    return true;
}

void CChartModel::MoveCursor(std::int64_t units) {
    // For example, over 1000..2000 a cursor at 1995 stops at 2000 on Shift+Right.
    cursor_ = std::clamp(cursor_ + units, Start(), std::max(Start(), End()));
}

std::optional<int> CChartModel::CursorColumn() const {
    const std::int64_t x = CoordinateToColumn(cursor_);
    if (plot_.Width() == 0 || x < plot_.left || x > plot_.right) return std::nullopt;
    return static_cast<int>(x);
}

std::optional<int> CChartModel::SecondCursorColumn() const {
    const std::int64_t x = CoordinateToColumn(cursor2_);
    // The second cursor has a column only while measuring.
    if (!measure_ || plot_.Width() == 0 || x < plot_.left || x > plot_.right) return std::nullopt;
    return static_cast<int>(x);
}

bool CChartModel::GrabsCursor(int x, int y) const {
    const auto cx = CursorColumn();
    // The grab area is 12 rows above the plot top and 17 columns centred on the cursor line.
    return cx && std::abs(x - *cx) <= 8 && y < plot_.top && plot_.top - y <= 12;
}

std::string CChartModel::CursorText() const {
    if (mode_ == EAxisMode::Time) {
        // Ticks are hundredths of a second, so 1234 shows Time:12.34. D is the second cursor minus
        // the first.
        if (!measure_) return Format("Time:%3.2f", cursor_ / 100.0);
        return Format("Time:%3.2f :: %3.2f, D= %3.2f", cursor_ / 100.0, cursor2_ / 100.0,
                      (cursor2_ - cursor_) / 100.0);
    }
    // In space mode D is the first cursor minus the second, the reverse of the time text's order.
    const auto first = static_cast<unsigned>(cursor_), second = static_cast<unsigned>(cursor2_);
    if (!measure_) return Format("Space:%u", first);
    // Signed: a second cursor beyond the first gives a negative difference, never an unsigned wrap.
    return Format("Space:%u :: %u, D= %3.2f", first, second, static_cast<double>(cursor_ - cursor2_));
}

std::uint16_t CChartModel::CursorDistance(const recording::CLapData& lap) const {
    // The cursor's metres are looked up like any coordinate of a distance chart, so a lap channel without
    // distance gives no position instead of metres it does not have.
    if (mode_ == EAxisMode::Space)
        return lap.distance.empty() ? kNoDistance : DistanceAt(lap, IndexOfDistance(lap, cursor_));
    // For example, step 2 and ticks 301 give index 150.
    return DistanceAt(lap, cursor_ / std::max(1, lap.step));
}

// ---- grid ----

std::vector<double> CChartModel::GridLines() const {
    const SGridStep g = Grid();
    const double w = plot_.Width();
    std::vector<double> lines;
    if (g.step == 0) {
        for (int i = 1; i < 10; ++i) lines.push_back(plot_.left + w * i / 10.0);
        return lines;
    }
    const double pixelStep = w / static_cast<double>(End() - Start()) * static_cast<double>(g.step);
    for (std::int64_t i = 1; i < g.strips; ++i)
        lines.push_back(plot_.left + pixelStep * static_cast<double>(i));
    return lines;
}

std::vector<SAxisLabel> CChartModel::HorizontalLabels() const {
    std::vector<SAxisLabel> labels;
    if (VisibleFrames().empty()) return labels;
    const SGridStep g = Grid();
    if (g.step == 0) return labels;
    const double pixelStep =
        plot_.Width() / static_cast<double>(End() - Start()) * static_cast<double>(g.step);
    // Strips 0 through strips are labelled, so the first label sits on the left edge. For example,
    // time over 1000..1250 gives 10.00, 10.25 up to 12.50.
    for (std::int64_t i = 0; i <= g.strips; ++i) {
        const std::int64_t c = Start() + i * g.step;
        labels.push_back({plot_.left + pixelStep * static_cast<double>(i),
                          mode_ == EAxisMode::Time ? Format("%2.2f", c / 100.0)
                                                   : Format("%4.0f", static_cast<double>(c))});
    }
    return labels;
}

std::string CChartModel::EndLabel() const {
    return mode_ == EAxisMode::Time ? Format("%2.2f", End() / 100.0) : std::string();
}

std::string CChartModel::LapInfoText(const recording::CLapData* activeLap) const {
    const std::string title = mode_ == EAxisMode::Time ? "Time History" : "Space History";
    // Without an active lap, the title line still names the chart kind.
    if (!activeLap) return title + "\n(No Active Lap)";
    return title + "\n" + activeLap->basePath.filename().string() + "\n" +
           model::LapTitle(activeLap->lapId, activeLap->lapTicks);
}

std::optional<std::int32_t> CChartModel::InsertLapTicks(const recording::CLapData& activeLap) const {
    // In time mode the cursor coordinate already is the ticks; in space mode the index of its
    // metres is multiplied by the step.
    if (mode_ == EAxisMode::Time) return static_cast<std::int32_t>(cursor_);
    if (activeLap.distance.empty()) return std::nullopt;
    return static_cast<std::int32_t>(IndexOfDistance(activeLap, cursor_) * std::max(1, activeLap.step));
}

bool CChartModel::InsertLap(const recording::CLapData& activeLap, std::string* message) const {
    auto refuse = [&](const std::string& why) {
        if (message) *message = why;
        return false;
    };
    const auto ticks = InsertLapTicks(activeLap);
    if (!ticks) return refuse("The cursor's distance has no place in the lap: the lap has no distance");
    // The recording is opened anew for each split. Its LastError text is passed on when there is
    // one, otherwise a generic reason.
    recording::CDataFile file;
    if (!file.Open(activeLap.basePath, false) || !file.LoadLapTable())
        return refuse(file.LastError().empty() ? "Cannot open " + activeLap.basePath.string()
                                               : file.LastError());
    if (!file.SplitLap(activeLap.lapId, *ticks))
        return refuse(file.LastError().empty() ? "Lap " + std::to_string(activeLap.lapId) +
                                                     " cannot be split at " + std::to_string(*ticks)
                                               : file.LastError());
    return true;
}

std::string CChartModel::GroupEntryText(const CDataFrame& frame) {
    // Other frames show their stored bottom and top. Autoranged frames scan every value of their
    // first lap channel, not only the visible ones.
    double lo = frame.bottom, hi = frame.top;
    if (frame.autorange && !frame.Channels().empty()) {
        const auto* lap = frame.Channels().front();
        const auto count = static_cast<std::ptrdiff_t>(lap->Count());
        if (count > 0) {
            const auto [mn, mx] = std::minmax_element(lap->values.begin(), lap->values.begin() + count);
            lo = *mn;
            hi = *mx;
        }
    }
    return Format("%s (%.3f-%.3f)", frame.text.c_str(), lo, hi);
}

std::vector<model::SFrameRecord> CChartModel::FrameRecords() const {
    std::vector<model::SFrameRecord> records;
    // One record per frame in list order, hidden and empty frames included. channelCount is the
    // number of lap channels the frame holds now.
    for (const auto& f : frames_) {
        model::SFrameRecord r;
        r.key = f->key;
        r.index = f->index;
        r.visible = f->visible ? 1 : 0;
        r.channelCount = static_cast<std::int32_t>(f->Channels().size());
        r.topValue = f->top;
        r.bottomValue = f->bottom;
        r.flag = f->flag;
        r.group = f->text;
        r.topPercent = f->topPercent;
        r.bottomPercent = f->bottomPercent;
        r.rect = f->rectangle;
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<std::uint8_t> CChartModel::LayoutBytes() const {
    common::CArchive out;
    // The mode is written as its enum value: 0 for time, 1 for space.
    model::CDesktopFile::WriteFrames(out, static_cast<std::int32_t>(mode_), FrameRecords());
    return out.Bytes();
}

bool CChartModel::LoadLayout(std::span<const std::uint8_t> bytes, std::string* message) {
    common::CArchive in(bytes);
    std::int32_t mode = 0;
    std::vector<model::SFrameRecord> records;
    // Nothing changes on a read failure, because the frames are replaced only after every record
    // was read.
    if (!model::CDesktopFile::ReadFrames(in, mode, records) || !in.Ok()) {
        if (message) *message = in.Error().empty() ? "The layout cannot be read" : in.Error();
        return false;
    }
    std::vector<std::unique_ptr<CDataFrame>> frames;
    int visible = 0;
    // Lap channels whose key no record names leave the chart's frames, though their summaries
    // stay.
    for (const auto& r : records) {
        auto f = std::make_unique<CDataFrame>();
        f->key = r.key;
        // The lap channels shown so far stay: they join the frame of their key. The stored axis wins over
        // the one their descriptors give.
        for (const auto& old : frames_)
            if (old->key == r.key)
                for (auto* lap : old->Channels()) f->AddChannel(lap);
        f->index = r.index;
        // A layout cannot show more frames than a chart can.
        f->visible = r.visible != 0 && visible < kMaxVisibleFrames;
        visible += f->visible ? 1 : 0;
        f->top = r.topValue;
        f->bottom = r.bottomValue;
        f->flag = r.flag;
        f->text = r.group;
        f->topPercent = r.topPercent;
        f->bottomPercent = r.bottomPercent;
        f->rectangle = r.rect;
        // Autorange comes from the lookup, not from the layout.
        f->autorange = isAutorange && isAutorange(r.key);
        frames.push_back(std::move(f));
    }
    // The old frames are destroyed here, so pointers from an earlier VisibleFrames() no longer
    // hold.
    frames_ = std::move(frames);
    return true;
}

}  // namespace kestomir::charts
