#pragma once
// The model behind a time or distance history chart, without windows: frames and their visible set, the
// horizontal range, zoom and its history, the cursors and their texts, the grid, the mapping between pixels,
// coordinates and values, and the column picture of each lap channel. The horizontal coordinate is a whole
// number: a value index (ticks, 1/100 s) in time mode, metres in space mode.
//
// Every mapping is total: a plot of zero width or height, an empty chart, a range of zero span, a range
// starting past a shorter lap's end or a scroll before the start never divide by zero or read outside a
// lap's values.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestomir/charts/ColumnSummary.h"
#include "kestomir/charts/DataFrame.h"
#include "kestomir/model/DesktopFile.h"
#include "recording/LapData.h"

namespace kestomir::charts {

enum class EAxisMode { Time = 0, Space = 1 };
enum class EZoomType { Square = 0, XAxis = 1, YAxis = 2 };
enum class EChartKey { Left, Right, Up, Down };

// The current zoom: the horizontal coordinates and the vertical rows as fractions of the plot height
// (0 the top, 1 the bottom), so that resizing the window keeps the zoom.
struct SZoomElem {
    std::int32_t start = 0, end = 0;
    double topFraction = 0.0, bottomFraction = 1.0;
    bool operator==(const SZoomElem&) const = default;
};

struct SPlotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right > left ? right - left : 0; }
    int Height() const { return bottom > top ? bottom - top : 0; }
};

// The grid: strips `step` coordinate units wide, `strips` of them across the span.
struct SGridStep {
    std::int64_t step = 1;
    std::int64_t strips = 0;
};

struct SPoint {
    double x = 0.0, y = 0.0;
};

struct SAxisLabel {
    double x = 0.0;  // pixel column, centre of the text
    std::string text;
};

// Lookups on a lap channel.
inline constexpr float kNoValue = 3.4028235e38f;     // beyond the channel's values
inline constexpr std::uint16_t kNoDistance = 65535;  // no distance array
float ValueAt(const recording::CLapData& lap, std::int64_t coordinate);
std::uint16_t DistanceAt(const recording::CLapData& lap, std::int64_t index);
// Index of a distance by the chart's binary search (equal ends it; 0 when no step was made).
std::int64_t IndexOfDistance(const recording::CLapData& lap, std::int64_t distance);

// The grid step for a span: k the power of ten below it, halved until at least 7 strips or doubled until at
// most 14; k stays a whole number of at least 1. A span of 0 (or less) gives 10 strips of step 0.
SGridStep GridStep(std::int64_t span);
// A value axis label: the fixed-width value text of width 6 with the frame's decimals, blanks removed.
std::string AxisValueText(double value, int decimals);

class CChartModel {
  public:
    static constexpr int kMaxVisibleFrames = 12;

    explicit CChartModel(EAxisMode mode) : mode_(mode) {}
    EAxisMode Mode() const { return mode_; }

    // Frames. A lap channel joins the frame of its key, or a new frame that is shown while fewer than 12
    // are. Its column summary is built here and reads its values in place: a lap channel whose values change
    // is added again, and one that goes is removed first. The lookup decides whether a new frame's key is
    // autoranged ("auto" in the settings).
    CDataFrame& AddLapChannel(recording::CLapData& lap);
    void RemoveLapChannel(const recording::CLapData& lap);
    std::function<bool(const std::string& key)> isAutorange;
    const std::vector<std::unique_ptr<CDataFrame>>& Frames() const { return frames_; }
    std::vector<CDataFrame*> VisibleFrames() const;
    // Shows or hides a frame; showing a thirteenth is refused with the text for the message box.
    bool ShowFrame(std::size_t frame, bool visible, std::string* message = nullptr);
    static std::string TooManyFramesText();

    // The horizontal range: 0 to the longest lap's ticks (time) or distance (space).
    std::int64_t RangeEnd() const { return rangeEnd_; }

    // Geometry. The caller places the plot; the left margin gives every overlaid frame its axis column.
    bool Parallel() const { return parallel_; }
    void SetParallel(bool on);  // empties the zoom history
    int LeftMargin() const;
    void SetPlotRect(const SPlotRect& plot) { plot_ = plot; }
    const SPlotRect& Plot() const { return plot_; }
    // The rectangles of the visible frames, in order: stacked bands in parallel mode (the bottom trimmed to
    // a whole multiple), otherwise each frame's top to bottom percent of the plot.
    std::vector<SPlotRect> FrameRects() const;

    // Mapping.
    std::int64_t Start() const { return zoom_.start; }
    std::int64_t End() const { return zoom_.end; }
    std::int64_t ColumnToCoordinate(int x) const;
    std::int64_t CoordinateToColumn(std::int64_t coordinate) const;
    // A frame's bottom and top for this drawing: autoranged frames follow the values on display, then the
    // vertical zoom rows cut the range.
    std::pair<double, double> DisplayRange(const CDataFrame& frame) const;
    // The row of a value inside a band, clamped to it; the band's bottom when top equals bottom.
    static double ValueToRow(double value, double bottom, double top, const SPlotRect& band);

    // The column picture of a lap channel over the visible range, one entry per pixel column of the plot.
    // In time mode a column covers the ticks the coordinate mapping gives it; in space mode the values whose
    // distance falls in the column's metres. Empty columns where there is no data.
    std::vector<SColumn> Columns(const recording::CLapData& lap) const;
    const CColumnSummary* Summary(const recording::CLapData& lap) const;
    // Where no column covers more than one value (CColumnSummary::AtMostOnePerColumn over VisibleValues),
    // the curve is the polyline through the values: in time mode one vertex per value from the plot's left
    // edge, ending at the right edge on the range's last value, or at the first missing value of a shorter
    // lap, rows clamped to the band; in space mode one vertex per pixel column at the distance of its value,
    // rows not clamped (the window clips). Nothing when top equals bottom or the range starts past the lap.
    std::vector<SPoint> SparseCurve(const recording::CLapData& lap, const SPlotRect& band, double bottom,
                                    double top) const;
    // The values of a lap channel the visible range covers, [first, last).
    std::pair<std::int64_t, std::int64_t> VisibleValues(const recording::CLapData& lap) const {
        return VisibleSamples(lap);
    }

    // Zoom.
    const SZoomElem& Zoom() const { return zoom_; }
    // In parallel mode every zoom is of the value axis.
    EZoomType ZoomType() const { return parallel_ ? EZoomType::YAxis : zoomType_; }
    void SetZoomType(EZoomType type) { zoomType_ = type; }
    void StepZoomType();  // right click while zooming: 0 -> 1 -> 2 -> 0
    // A dragged rectangle (any corner order), clamped to the plot; false when it would leave nothing to show.
    bool ZoomToRect(int x0, int y0, int x1, int y1);
    // Up: half the plot width starting a quarter of it left of the cursor; only when wider than 50 pixels.
    bool ZoomInAroundCursor();
    bool CanReduceZoom() const { return !history_.empty(); }
    bool ReduceZoom();
    // Shows a range of coordinates (clamped to the chart's range) as a zoom step; false when nothing is left.
    bool ShowRange(std::int64_t start, std::int64_t end);
    // Ctrl+Shift+Left/Right: moves the visible range by pixels, clamped to the chart's range.
    void Scroll(int pixels);

    // The chart window's keys: Left/Right move the cursor (Shift 10, Ctrl 100) or, with Ctrl and Shift,
    // scroll by 10 pixels; Up zooms in around the cursor, Down takes the last zoom back.
    void PressKey(EChartKey key, bool shift, bool ctrl);

    // Cursors.
    std::int64_t Cursor() const { return cursor_; }
    std::int64_t SecondCursor() const { return cursor2_; }
    bool SecondCursorActive() const { return measure_; }
    void SetSecondCursorActive(bool on) { measure_ = on; }
    void SetCursor(std::int64_t coordinate);
    void SetSecondCursor(std::int64_t coordinate);
    // A left click: the cursor (or the second one while measuring) to the clicked column, only inside the
    // plot; a click on the labels or the title line moves nothing.
    bool ClickAt(int x, int y);
    // Left/Right: by 1, Shift 10, Ctrl 100; never outside the visible range.
    void MoveCursor(std::int64_t units);
    // The cursor's column when it lies within the plot.
    std::optional<int> CursorColumn() const;
    std::optional<int> SecondCursorColumn() const;
    // A press within 8 pixels of the cursor line and at most 12 pixels above the plot top grabs it.
    bool GrabsCursor(int x, int y) const;
    std::string CursorText() const;
    // The track map's marker distance: the distance array entry of a lap channel at the cursor (its value
    // index in time mode, the index of its metres in space mode); kNoDistance without a distance array.
    std::uint16_t CursorDistance(const recording::CLapData& lap) const;

    // The grid of the visible range and its labels (none without a visible frame).
    SGridStep Grid() const { return GridStep(End() - Start()); }
    std::vector<double> GridLines() const;  // interior vertical lines, pixel columns
    std::vector<SAxisLabel> HorizontalLabels() const;
    std::string EndLabel() const;  // time charts: the range end in seconds, drawn in red

    // Title area: about the active lap, or ending "\n(No Active Lap)".
    std::string LapInfoText(const recording::CLapData* activeLap) const;

    // Insert lap: the ticks from the lap start at which the active lap splits at the cursor. A distance
    // chart turns the cursor's metres into the index of that distance; nothing without a distance array.
    std::optional<std::int32_t> InsertLapTicks(const recording::CLapData& activeLap) const;
    // "&insert lap": splits the active lap's recording at the cursor. False with the reason when the
    // recording cannot be opened for writing or refuses the split; the caller then keeps its charts open.
    bool InsertLap(const recording::CLapData& activeLap, std::string* message) const;

    // The groups window's entry of a frame: "%s (%.3f-%.3f)", an autoranged frame with its first lap
    // channel's smallest and largest value.
    static std::string GroupEntryText(const CDataFrame& frame);

    // Layouts: the frame list (mode word 0 time, 1 space). Loading replaces the frames by one per entry
    // with the stored key and fields; lap channels added later join them by key.
    std::vector<std::uint8_t> LayoutBytes() const;
    // The frame list as a layout stores it (also a desktop file's frame list of the chart).
    std::vector<model::SFrameRecord> FrameRecords() const;
    // The layout's mode word: 0 time, 1 space.
    std::int32_t LayoutMode() const { return static_cast<std::int32_t>(mode_); }
    bool LoadLayout(std::span<const std::uint8_t> bytes, std::string* message = nullptr);

  private:
    std::pair<std::int64_t, std::int64_t> VisibleSamples(const recording::CLapData& lap) const;
    void PushZoom(const SZoomElem& next);

    EAxisMode mode_;
    std::vector<std::unique_ptr<CDataFrame>> frames_;
    std::map<const recording::CLapData*, CColumnSummary> summaries_;
    std::int64_t rangeEnd_ = 0;
    bool parallel_ = false;
    SPlotRect plot_;
    SZoomElem zoom_;
    std::vector<SZoomElem> history_;
    EZoomType zoomType_ = EZoomType::Square;
    std::int64_t cursor_ = 0, cursor2_ = 0;
    bool measure_ = false;
};

}  // namespace kestomir::charts
