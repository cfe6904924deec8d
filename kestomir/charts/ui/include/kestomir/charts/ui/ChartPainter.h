#pragma once
// Draws a history chart from its model with QPainter: the same code paints the window's cached plot, its
// cursors over that cache, and the command-line tool's picture. Qt GUI only, no widgets, so it draws
// into an offscreen QImage as well as onto a window.
#include <QColor>
#include <QImage>
#include <QSize>
#include <string>

#include "kestomir/charts/ChartModel.h"

class QPainter;
class QRegion;

namespace kestomir::charts::ui {

struct SChartPaintOptions {
    // Printing: white plot, black texts, pure white curves black, cursors as blue outlines.
    bool print = false;
    // The title line above the plot (the lap information); none when empty.
    std::string title;
    // Drawn instead of the plot when not empty (a time chart without an active lap).
    std::string message;
};

// The text a time chart shows instead of its plot without an active lap.
inline constexpr const char* kActiveLapRequiredText = "An active lap is required\nfor time based chart";

// Space around the plot: above it the cursor markers (and the title line), below the labels.
inline constexpr int kPlotTopGap = 16;
inline constexpr int kTitleHeight = 20;
inline constexpr int kPlotRightGap = 10;
inline constexpr int kPlotBottomGap = 30;
// A cursor's line and markers reach this far left and right of its column.
inline constexpr int kCursorHalfWidth = 9;

// The plot rectangle of a picture of the given size (the left margin gives each frame its axis column).
SPlotRect PlotRectFor(const CChartModel& model, QSize size, bool withTitle);

// A 0x00BBGGRR colour; printing turns pure white into black.
QColor ColourOf(std::uint32_t bgr, bool print = false);

// Everything but the cursors: background, grid, labels, the frames' curves and their value axes, the title.
// The model's plot rectangle must already be set (PlotRectFor).
void PaintChart(QPainter& painter, const CChartModel& model, QSize size, const SChartPaintOptions& options);
// The curves of one frame into its band (exposed for the benchmark and the tests).
void PaintFrameCurves(QPainter& painter, const CChartModel& model, const CDataFrame& frame,
                      const SPlotRect& band, bool print);
// The cursor lines and markers and the cursor text, over a picture PaintChart drew. On screen the lines
// invert what lies below them (yellow for the cursor, orange for the second one).
void PaintCursors(QPainter& painter, const CChartModel& model, QSize size, const SChartPaintOptions& options);

// Copies the parts of a cached picture a region covers, in bands of few rows: small copies are made at once,
// where one tall copy would be handed to a pool of threads whose start-up costs more than the copy.
void BlitRegion(QPainter& painter, const QImage& cache, const QRegion& region);

// The whole picture: sets the model's plot rectangle for the size and paints chart and cursors.
QImage RenderChart(CChartModel& model, QSize size, const SChartPaintOptions& options);

}  // namespace kestomir::charts::ui
