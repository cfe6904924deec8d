#pragma once
// The oscilloscope control: shows a scope recorder. Live, it keeps two images of its size: the grid
// (background, frame, axis labels, time span, legend) and the plot, which each live step scrolls left
// and extends by the newest pixel column only, so a tick costs the same however long the recording
// is. Paused, the visible window is rebuilt from the recorder's frames with the cursor read-out.
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "vantor/live/scope/ScopeColumns.h"
#include "vantor/live/scope/ScopeRecorder.h"

namespace vantor::live {

QColor ColourOf(std::uint32_t colorref);

class COScopeWidget : public QWidget {
    Q_OBJECT
  public:
    explicit COScopeWidget(CScopeRecorder& recorder, QWidget* parent = nullptr);
    ~COScopeWidget() override;

    // scope.Reset: both images at the control's size, the grid drawn, the plot empty.
    void ResetImages();
    // One live step into the plot image (scroll, clear the new strip, draw the new columns).
    void DrawLive(const SLiveStep& step);
    // What the control shows now (grid, plot or paused view, state text, legend values).
    QImage Composed();

    const QImage& GridImage() const { return grid_; }
    const QImage& PlotImage() const { return plot_; }
    // Draws a paused view into an image of the control's size (used by painting and the benchmark).
    void DrawPausedView(QImage& target, const SPausedView& view) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void EnsureGrid();
    void DrawGrid();
    void DrawOverlay(QPainter& p);
    void ComposeInto(QPainter& p);
    void RequestRepaint(const QRect& area);

    static constexpr qint64 kRepaintMs = 40;

    CScopeRecorder& recorder_;
    QImage grid_;
    QImage plot_;
    QImage paused_;
    std::uint64_t gridRevision_ = ~0ull;
    std::uint64_t pausedRevision_ = ~0ull;
    int pausedPosition_ = -1;
    QTimer repaintTimer_;
    QElapsedTimer sinceRepaint_;
    QRect pendingRepaint_;
};

}  // namespace vantor::live
