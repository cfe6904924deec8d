/*
 * Draws a recorder's scope into a Qt widget from three images: a grid image with the frame, dotted
 * lines, labels and channel names; a transparent plot image that live steps scroll and draw into;
 * and a paused image rebuilt from the recorded frames while the state is paused. The recorder asks
 * for repaints through the grid listener, and its grid revision, together with the widget size,
 * decides when the grid is redrawn. DrawLive marks a dirty area and RequestRepaint uses
 * repaintTimer_ to limit how often the screen follows. paintEvent and Composed both go through
 * ComposeInto, which draws the value overlay last.
 */
#include "vantor/live/scope/OScopeWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace vantor::live {

namespace {

// Every scope label uses this font, sized in pixels so the fixed 16-pixel name rows and offsets
// stay matched to the text; bold marks the axis channel.
QFont ScopeFont(bool bold = false) {
    QFont font("Arial");
    font.setPixelSize(14);
    font.setWeight(bold ? QFont::Bold : QFont::Light);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// y is the baseline and x is an anchor; e.g. Right with a 40-pixel text at x=170 starts at 130,
// and Centre starts half the width left of x.
void DrawAligned(QPainter& p, int x, int baseline, ETextAlign align, const QString& text) {
    const int width = p.fontMetrics().horizontalAdvance(text);
    const int left = align == ETextAlign::Left ? x : align == ETextAlign::Right ? x - width : x - width / 2;
    p.drawText(left, baseline, text);
}

// The labels are placed by their top edge, as the window system places text by default.
void DrawTopAligned(QPainter& p, const SGridText& t) {
    // Adding the ascent turns the top edge into the baseline that DrawAligned expects.
    DrawAligned(p, t.x, t.y + p.fontMetrics().ascent(), t.align, QString::fromStdString(t.text));
}

}  // namespace

// Red is the low byte: 0x000000FF is red, 0x00FF0000 is blue.
QColor ColourOf(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The listener lambda captures this, so the destructor must clear it before the widget goes away.
COScopeWidget::COScopeWidget(CScopeRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder) {
    // Qt need not clear the widget first, because ComposeInto covers it with an opaque grid or
    // paused image of the full size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 40);
    recorder_.SetGridListener([this] { update(); });
}

// Without this the recorder would call update() on a destroyed widget.
COScopeWidget::~COScopeWidget() { recorder_.SetGridListener({}); }

// The recorder gets the size first, so the layout and grid texts used by DrawGrid match the
// current widget.
void COScopeWidget::ResetImages() {
    recorder_.SetClientSize(width(), height());
    DrawGrid();
    update();
}

// Redraws only when the widget size or the recorder's grid revision has changed since the last
// DrawGrid.
void COScopeWidget::EnsureGrid() {
    if (grid_.size() != size() || gridRevision_ != recorder_.GridRevision()) DrawGrid();
}

void COScopeWidget::DrawGrid() {
    // Keeps the images at least 1x1 when the widget has no area yet.
    const QSize s = size().expandedTo(QSize(1, 1));
    // Reallocates only on a size change; the plot image has alpha so it can lie transparently over
    // the grid.
    if (grid_.size() != s) {
        grid_ = QImage(s, QImage::Format_RGB32);
        plot_ = QImage(s, QImage::Format_ARGB32_Premultiplied);
    }
    const QColor background = ColourOf(recorder_.Background());
    const QColor gridColour = ColourOf(recorder_.GridColour());
    grid_.fill(background);
    // The traces lie over the grid: where nothing is drawn the plot image is transparent.
    plot_.fill(Qt::transparent);
    // Remembered so EnsureGrid skips redrawing until the recorder changes the revision.
    gridRevision_ = recorder_.GridRevision();

    const SScopeLayout l = recorder_.Layout();
    const SScopeChannel& axis = recorder_.Channel(recorder_.AxisChannel());
    QPainter p(&grid_);
    p.setPen(gridColour);
    p.drawRect(l.plotLeft, l.plotTop, l.PlotWidth() + 1, l.PlotHeight() + 1);
    const int middle = l.plotTop + l.PlotHeight() / 2;
    // Dotted lines every 4 pixels at a quarter, half and three quarters of the height; e.g. top 20
    // and height 200 give rows 70, 120 and 170.
    for (int y : {middle - l.PlotHeight() / 4, middle, middle + l.PlotHeight() / 4})
        for (int x = l.plotLeft; x < l.plotRight; x += 4) p.drawPoint(x, y);

    p.setFont(ScopeFont());
    p.setPen(ColourOf(axis.colour));
    const SGridTexts texts = GridTexts(l, axis, recorder_.MsPerPixel());
    DrawTopAligned(p, texts.axisTitle);
    for (const SGridText& label : texts.valueLabels)
        DrawAligned(p, label.x, label.y, label.align, QString::fromStdString(label.text));
    DrawAligned(p, texts.zero.x, texts.zero.y, texts.zero.align, "0");
    DrawAligned(p, texts.timeSpan.x, texts.timeSpan.y, texts.timeSpan.align,
                QString::fromStdString(texts.timeSpan.text));
    // The x units sit centred under the plot on the bottom pixel row of the widget.
    DrawAligned(p, (l.plotLeft + l.plotRight) / 2, l.clientHeight - 1, ETextAlign::Centre,
                QString::fromStdString(recorder_.XUnits()));
    p.save();
    // Rotating about the middle of the left margin makes the y units read bottom to top; half the
    // ascent as baseline roughly centres the glyphs across that point.
    p.translate(l.plotLeft / 2, middle);
    p.rotate(-90);
    DrawAligned(p, 0, p.fontMetrics().ascent() / 2, ETextAlign::Centre,
                QString::fromStdString(recorder_.YUnits()));
    p.restore();

    for (int c = 0; c < kScopeChannels; ++c) {
        const SScopeChannel& ch = recorder_.Channel(c);
        if (ch.name.empty()) continue;
        p.setFont(ScopeFont(c == recorder_.AxisChannel()));
        p.setPen(ColourOf(ch.colour));
        // Rows follow the channel index (baseline 32 + 16 per channel), so unnamed channels leave
        // gaps; DrawOverlay puts values in the same rows.
        DrawAligned(p, 2, 32 + 16 * c, ETextAlign::Left, QString::fromStdString(ch.name));
    }
}

// Applies one live step: optionally scrolls the plot image left by step.shift, clears the strip it
// will draw, draws each segment at the right edge and schedules a repaint. A shift of zero or less
// draws nothing.
void COScopeWidget::DrawLive(const SLiveStep& step) {
    EnsureGrid();
    if (step.shift <= 0) return;
    const SScopeLayout l = recorder_.Layout();
    // Bounds are clamped to the image so scanLine and memmove stay inside it.
    const int top = std::max(0, l.plotTop);
    const int bottom = std::min(plot_.height() - 1, l.plotBottom);
    const int left = std::max(0, l.plotLeft + 1);
    const int right = std::min(plot_.width() - 1, l.plotRight);
    if (step.scroll) {
        // Scroll the plot area left in place: only the rows of the plot move.
        const int shift = step.shift;
        // Pixels that survive the scroll; e.g. left 51, right 450 and shift 3 keep 397; a shift as
        // wide as the plot gives keep <= 0 and moves no row.
        const int keep = right - left + 1 - shift;
        for (int y = top; y <= bottom && keep > 0; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(plot_.scanLine(y));
            // memmove because source and destination overlap in the same row; each pixel of the
            // ARGB32 image is one 32-bit word.
            std::memmove(row + left, row + left + shift,
                         static_cast<std::size_t>(keep) * sizeof(std::uint32_t));
        }
    }
    QPainter p(&plot_);
    // When scrolling, only the new shift columns are cleared; e.g. shift 3 clears right-2 to
    // right. Otherwise the whole plot width is cleared.
    const int strip = step.scroll ? step.shift : right - left + 1;
    // Source mode makes the transparent fill replace pixels; SourceOver would blend nothing over
    // them and leave the old trace.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(std::max(left, right - strip + 1), top), QPoint(right, bottom)), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Nothing is drawn outside the plot, so a value beyond the range leaves no trace around it.
    p.setClipRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    for (const SLiveSegment& s : step.segments) {
        p.setPen(ColourOf(recorder_.Channel(s.channel).colour));
        // A join links the previous column's y, step.shift pixels to the left, to this column's
        // midpoint; the vertical line then spans the column's minimum to maximum.
        if (s.join) p.drawLine(l.plotRight - step.shift, s.joinFromY, l.plotRight, s.midY);
        p.drawLine(l.plotRight, s.minY, l.plotRight, s.maxY);
    }
    p.end();
    RequestRepaint(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Areas are collected in pendingRepaint_; while the timer runs a new area only joins the pending
// one.
void COScopeWidget::RequestRepaint(const QRect& area) {
    // The timer may tick every 10 ms; the screen follows at most every kRepaintMs, so a tick costs
    // its new column and not a full repaint each time.
    pendingRepaint_ |= area;
    if (repaintTimer_.isActive()) return;
    // Before any paint the elapsed time counts as a full interval, so the first repaint is due at
    // once; otherwise the wait is kRepaintMs minus the elapsed time, never negative.
    const qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.elapsed() : kRepaintMs;
    repaintTimer_.start(static_cast<int>(std::max<qint64>(0, kRepaintMs - since)));
}

// Draws each trace onto target as vertical min–max lines plus joins between neighbouring
// midpoints, one drawLines call per channel; the clip leaves out the left frame line.
void COScopeWidget::DrawPausedView(QImage& target, const SPausedView& view) const {
    const SScopeLayout l = recorder_.Layout();
    QPainter p(&target);
    p.setClipRect(QRect(QPoint(l.plotLeft + 1, l.plotTop), QPoint(l.plotRight, l.plotBottom)));
    std::vector<QLine> lines;
    for (const SChannelTrace& trace : view.traces) {
        lines.clear();
        lines.reserve(trace.columns.size() * 2);
        const SColumnSpan* previous = nullptr;
        for (const SColumnSpan& c : trace.columns) {
            lines.emplace_back(c.x, c.minY, c.x, c.maxY);
            // joined is set only when the column before had samples, and the first column has no
            // previous, so gaps in the data stay open.
            if (c.joined && previous != nullptr) lines.emplace_back(previous->x, previous->midY, c.x, c.midY);
            previous = &c;
        }
        p.setPen(ColourOf(recorder_.Channel(trace.channel).colour));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
}

// While paused, a cached paused image is shown and rebuilt only when the grid revision, the
// recorder position or the size differs from what it was built for; otherwise the live plot is
// drawn over the grid. The overlay comes last in both cases.
void COScopeWidget::ComposeInto(QPainter& p) {
    EnsureGrid();
    const EScopeState state = recorder_.State();
    if (IsPaused(state)) {
        if (pausedRevision_ != recorder_.GridRevision() || pausedPosition_ != recorder_.Position() ||
            paused_.size() != grid_.size()) {
            // A copy, so the traces do not end up in grid_.
            paused_ = grid_.copy();
            // BuildPausedView also sets each channel's cursor value, which DrawOverlay reads
            // afterwards.
            const SPausedView view = BuildPausedView(recorder_);
            DrawPausedView(paused_, view);
            const int cursor = recorder_.CursorX();
            // A cursor x of zero or less means no cursor line; the line takes channel 0's colour.
            if (cursor > 0) {
                const SScopeLayout l = recorder_.Layout();
                QPainter c(&paused_);
                c.setPen(ColourOf(recorder_.Channel(0).colour));
                c.drawLine(cursor, l.plotBottom, cursor, l.plotTop);
            }
            pausedRevision_ = recorder_.GridRevision();
            pausedPosition_ = recorder_.Position();
        }
        p.drawImage(0, 0, paused_);
    } else {
        p.drawImage(0, 0, grid_);
        p.drawImage(0, 0, plot_);
    }
    DrawOverlay(p);
}

void COScopeWidget::DrawOverlay(QPainter& p) {
    const SScopeLayout l = recorder_.Layout();
    const EScopeState state = recorder_.State();
    p.setFont(ScopeFont());
    p.setPen(Qt::white);
    // The state text ends at the plot's right edge, 12 pixels below the top of the plot.
    DrawAligned(p, l.plotRight, l.plotTop + 12 + p.fontMetrics().ascent(), ETextAlign::Right,
                ScopeStateText(state));
    const bool cursor = IsPaused(state) && recorder_.CursorX() > 0;
    for (int c = 0; c < kScopeChannels; ++c) {
        const SScopeChannel& ch = recorder_.Channel(c);
        if (ch.name.empty()) continue;
        // A paused view with a cursor shows the value under it; otherwise the last plotted value.
        // kNoValue shows nothing.
        const double value = cursor ? ch.cursorValue : ch.lastPlotted;
        if (value == kNoValue) continue;
        const QString text = QString::fromStdString(FormatScopeNumber(value, ch.decimals));
        const int width = p.fontMetrics().horizontalAdvance(text);
        const int baseline = 32 + 16 * c;
        // Values end at x=170 on a black box, so a long channel name drawn in the same row does
        // not show through.
        p.fillRect(QRect(170 - width, baseline - p.fontMetrics().ascent(), width, p.fontMetrics().height()),
                   Qt::black);
        p.setPen(ColourOf(ch.colour));
        p.drawText(170 - width, baseline, text);
    }
}

// Renders the same picture as paintEvent into a new image of the grid's size, without a screen.
QImage COScopeWidget::Composed() {
    EnsureGrid();
    QImage image(grid_.size(), QImage::Format_RGB32);
    QPainter p(&image);
    ComposeInto(p);
    return image;
}

void COScopeWidget::paintEvent(QPaintEvent*) {
    // Restarted here so RequestRepaint measures its interval from the latest paint.
    sinceRepaint_.start();
    QPainter p(this);
    ComposeInto(p);
}

void COScopeWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the recorder is told; EnsureGrid rebuilds the images on the next draw because their
    // size no longer matches.
    recorder_.SetClientSize(width(), height());
}

void COScopeWidget::mousePressEvent(QMouseEvent* event) {
    // Only the x position of a left click is passed on; the base handler still runs.
    if (event->button() == Qt::LeftButton) recorder_.ClickAt(static_cast<int>(event->position().x()));
    QWidget::mousePressEvent(event);
}

}  // namespace vantor::live
