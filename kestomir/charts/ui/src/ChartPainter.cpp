#include "kestomir/charts/ui/ChartPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "common/Latin1.h"

namespace kestomir::charts::ui {

namespace {

const QColor kGridColour(192, 192, 192);
const QColor kScreenMargin(48, 48, 48);
const QColor kCursorColour(255, 255, 0);
const QColor kSecondCursorColour(255, 128, 0);
// The raster engine spreads an operation over more than about 96 rows across its thread pool; a cursor
// step's small pieces are cheaper drawn at once than handed over.
constexpr int kSpanBand = 32;

QString Text(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

// Fonts are looked up once per size: a cursor step draws its text over the cached plot and must stay about as
// cheap as copying the cache. Kept for the program's life (never destroyed after the application object).
const QFont& ChartFont(int pixels) {
    static auto* const fonts = new std::map<int, QFont>;
    const auto found = fonts->find(pixels);
    if (found != fonts->end()) return found->second;
    QFont& font = (*fonts)[pixels];
    font = QFont(QStringLiteral("Sans Serif"));
    font.setPixelSize(pixels);
    return font;
}

QRect PlotQRect(const SPlotRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)); }

int Row(double value, double bottom, double top, const SPlotRect& band) {
    return static_cast<int>(std::lround(CChartModel::ValueToRow(value, bottom, top, band)));
}

// The picture of columns covering several samples each: every column is a vertical run from its largest to
// its smallest value, stretched to the previous column's last value so the curve stays joined. Runs of whole
// pixels are exact: nothing between samples is lost and nothing beyond them is drawn.
void DrawColumns(QPainter& painter, const QColor& colour, const std::vector<SColumn>& columns, int left,
                 double bottom, double top, const SPlotRect& band) {
    // Into an unshared picture of whole pixels the runs are written straight into its rows: a painter's
    // one-pixel-wide rectangles cost far more than their few hundred pixels (tall ones are even handed to a
    // pool of threads).
    QImage* direct = dynamic_cast<QImage*>(painter.device());
    if (direct != nullptr &&
        ((direct->format() != QImage::Format_RGB32 &&
          direct->format() != QImage::Format_ARGB32_Premultiplied &&
          direct->format() != QImage::Format_ARGB32) ||
         !direct->isDetached() || !painter.transform().isIdentity() ||
         painter.compositionMode() != QPainter::CompositionMode_SourceOver || colour.alpha() != 255))
        direct = nullptr;
    const QRgb rgb = colour.rgba();
    QRect clip = PlotQRect(band);
    if (direct != nullptr) {
        clip = clip.intersected(direct->rect());
        if (painter.hasClipping()) clip = clip.intersected(painter.clipBoundingRect().toAlignedRect());
    }
    uchar* bits = direct ? direct->bits() : nullptr;
    const qsizetype stride = direct ? direct->bytesPerLine() : 0;
    bool joined = false;  // the previous column had samples: join its last value
    int previous = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const SColumn& col = columns[c];
        if (col.empty) {
            joined = false;
            continue;
        }
        int high = Row(col.maximum, bottom, top, band), low = Row(col.minimum, bottom, top, band);
        if (joined) {
            high = std::min(high, previous);
            low = std::max(low, previous);
        }
        const int x = left + static_cast<int>(c);
        if (direct) {
            // Rows are clamped to the band already; the band and the picture bound the run.
            if (x >= clip.left() && x <= clip.right())
                for (int y = std::max(high, clip.top()); y <= std::min(low, clip.bottom()); ++y)
                    reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride)[x] = rgb;
        } else {
            painter.fillRect(QRect(x, high, 1, low - high + 1), colour);
        }
        previous = Row(col.last, bottom, top, band);
        joined = true;
    }
}

void DrawAxisColumn(QPainter& painter, const CDataFrame& frame, const QRect& column, double bottom,
                    double top, bool print) {
    const QColor ink = print ? Qt::black : Qt::white;
    painter.setPen(QPen(print ? Qt::black : kGridColour, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(column.adjusted(0, 0, -1, -1));
    const recording::CLapData* first = frame.Channels().empty() ? nullptr : frame.Channels().front();
    const int decimals = first ? first->descriptor.decimals : 2;
    const QString topText = QString::fromStdString(AxisValueText(top, decimals));
    const QString bottomText = QString::fromStdString(AxisValueText(bottom, decimals));
    const QString name = Text(frame.text);
    painter.setFont(ChartFont(10));
    const QColor nameColour = first ? ColourOf(first->colour, print) : ink;
    if (column.width() >= 40) {
        // A wide column: values across, the name along it.
        painter.setPen(ink);
        painter.drawText(column.adjusted(2, 1, -2, 0), Qt::AlignTop | Qt::AlignHCenter, topText);
        painter.drawText(column.adjusted(2, 0, -2, -1), Qt::AlignBottom | Qt::AlignHCenter, bottomText);
        painter.save();
        painter.translate(column.center().x() + 1, column.center().y() + 1);
        painter.rotate(-90);
        painter.setPen(nameColour);
        const int along = std::max(0, column.height() - 30);
        painter.drawText(QRect(-along / 2, -7, along, 14), Qt::AlignCenter, name);
        painter.restore();
        return;
    }
    // A narrow column of overlaid frames: everything runs along it, read from the bottom.
    painter.save();
    painter.translate(column.left() + 1, column.bottom());
    painter.rotate(-90);
    const QRect along(2, 0, std::max(0, column.height() - 4), std::max(0, column.width() - 2));
    painter.setPen(ink);
    painter.drawText(along, Qt::AlignVCenter | Qt::AlignLeft, bottomText);
    painter.drawText(along, Qt::AlignVCenter | Qt::AlignRight, topText);
    painter.setPen(nameColour);
    painter.drawText(along, Qt::AlignCenter, name);
    painter.restore();
}

}  // namespace

QColor ColourOf(std::uint32_t bgr, bool print) {
    QColor c(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    if (print && c == QColor(Qt::white)) return Qt::black;
    return c;
}

SPlotRect PlotRectFor(const CChartModel& model, QSize size, bool withTitle) {
    SPlotRect r;
    r.left = model.LeftMargin();
    r.top = kPlotTopGap + (withTitle ? kTitleHeight : 0);
    r.right = std::max(r.left, size.width() - kPlotRightGap);
    r.bottom = std::max(r.top, size.height() - kPlotBottomGap);
    return r;
}

void PaintFrameCurves(QPainter& painter, const CChartModel& model, const CDataFrame& frame,
                      const SPlotRect& band, bool print) {
    const auto [bottom, top] = model.DisplayRange(frame);
    if (top == bottom) return;
    const SPlotRect& plot = model.Plot();
    const auto width = static_cast<std::size_t>(plot.Width());
    if (width == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A distance curve is not clamped to its band: the band clips it.
    painter.setClipRect(PlotQRect(band));
    for (const recording::CLapData* lap : frame.Channels()) {
        const CColumnSummary* summary = model.Summary(*lap);
        if (summary == nullptr) continue;
        painter.setPen(QPen(ColourOf(model.Parallel() ? lap->secondColour : lap->colour, print), 0));
        const auto [a, b] = model.VisibleValues(*lap);
        if (CColumnSummary::AtMostOnePerColumn(static_cast<std::size_t>(a), static_cast<std::size_t>(b),
                                               width)) {
            const std::vector<SPoint> points = model.SparseCurve(*lap, band, bottom, top);
            QPolygon line;
            line.reserve(static_cast<int>(points.size()));
            for (const SPoint& p : points)
                line.append(QPoint(static_cast<int>(std::lround(p.x)),
                                   static_cast<int>(std::lround(std::clamp(p.y, -1e6, 1e6)))));
            if (line.size() == 1) painter.drawPoint(line.front());
            if (line.size() > 1) painter.drawPolyline(line);
        } else {
            DrawColumns(painter, painter.pen().color(), model.Columns(*lap), plot.left, bottom, top, band);
        }
    }
    painter.restore();
}

void PaintChart(QPainter& painter, const CChartModel& model, QSize size, const SChartPaintOptions& options) {
    const bool print = options.print;
    const QColor ink = print ? Qt::black : Qt::white;
    const QColor paper = print ? Qt::white : Qt::black;
    painter.fillRect(QRect(QPoint(0, 0), size), print ? QColor(Qt::white) : kScreenMargin);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const SPlotRect& plot = model.Plot();

    if (!options.title.empty()) {
        std::string line = options.title;
        std::replace(line.begin(), line.end(), '\n', ' ');
        painter.setFont(ChartFont(12));
        painter.setPen(ink);
        painter.drawText(QRect(4, 2, std::max(0, size.width() - 8), kTitleHeight - 4),
                         Qt::AlignLeft | Qt::AlignVCenter, Text(line));
    }
    painter.fillRect(PlotQRect(plot), paper);
    if (!options.message.empty()) {
        painter.setFont(ChartFont(14));
        painter.setPen(print ? Qt::black : Qt::yellow);
        painter.drawText(PlotQRect(plot), Qt::AlignCenter, Text(options.message));
        return;
    }

    // Grid: the frame of the plot, the strips of the grid step and 10 bands.
    painter.setPen(QPen(kGridColour, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(plot.left, plot.top, plot.Width(), plot.Height()));
    for (double x : model.GridLines()) {
        const int xi = static_cast<int>(std::lround(x));
        painter.drawLine(xi, plot.top, xi, plot.bottom);
    }
    for (int i = 1; i < 10; ++i) {
        const int y = plot.top + plot.Height() * i / 10;
        painter.drawLine(plot.left, y, plot.right, y);
    }

    // Frames and their value axes.
    const std::vector<CDataFrame*> visible = model.VisibleFrames();
    const std::vector<SPlotRect> rects = model.FrameRects();
    const int n = static_cast<int>(visible.size());
    for (int i = 0; i < n && i < static_cast<int>(rects.size()); ++i) {
        PaintFrameCurves(painter, model, *visible[static_cast<std::size_t>(i)],
                         rects[static_cast<std::size_t>(i)], print);
        const auto [bottom, top] = model.DisplayRange(*visible[static_cast<std::size_t>(i)]);
        QRect column;
        const SPlotRect& band = rects[static_cast<std::size_t>(i)];
        if (model.Parallel() || n == 1)
            column = QRect(QPoint(2, band.top), QPoint(plot.left - 3, band.bottom));
        else
            column = QRect(QPoint(plot.left - 20 * (i + 1), band.top),
                           QPoint(plot.left - 20 * i - 2, band.bottom));
        if (column.width() > 4 && column.height() > 4)
            DrawAxisColumn(painter, *visible[static_cast<std::size_t>(i)], column, bottom, top, print);
    }

    // Horizontal labels, 13 pixels below the plot, on an opaque background.
    painter.setFont(ChartFont(10));
    const QFontMetrics metrics(painter.font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(paper);
    painter.setPen(ink);
    const int labelHeight = metrics.height();
    for (const SAxisLabel& label : model.HorizontalLabels()) {
        const QString text = QString::fromStdString(label.text);
        const int w = metrics.horizontalAdvance(text) + 2;
        painter.drawText(QRect(static_cast<int>(std::lround(label.x)) - w / 2,
                               plot.bottom + 13 - labelHeight / 2, w, labelHeight),
                         Qt::AlignCenter, text);
    }
    if (model.Mode() == EAxisMode::Time && n > 0) {
        const QString end = QString::fromStdString(model.EndLabel());
        painter.setPen(Qt::red);
        const int w = metrics.horizontalAdvance(end) + 2;
        painter.drawText(QRect(plot.right - w, plot.bottom + 13 + labelHeight / 2, w, labelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, end);
    }
    painter.setBackgroundMode(Qt::TransparentMode);
}

void PaintCursors(QPainter& painter, const CChartModel& model, QSize size,
                  const SChartPaintOptions& options) {
    const SPlotRect& plot = model.Plot();
    const bool print = options.print;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (options.message.empty()) {
        auto draw = [&](int x, const QColor& colour) {
            const QPolygon above(
                {QPoint(x - 8, plot.top - 12), QPoint(x + 8, plot.top - 12), QPoint(x, plot.top - 1)});
            const QPolygon below({QPoint(x - 8, plot.bottom + 12), QPoint(x + 8, plot.bottom + 12),
                                  QPoint(x, plot.bottom + 1)});
            if (print) {
                painter.setPen(QPen(Qt::blue, 0));
                painter.setBrush(Qt::NoBrush);
                painter.drawLine(x, plot.top, x, plot.bottom);
                painter.drawPolygon(above);
                painter.drawPolygon(below);
            } else {
                painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                painter.setPen(QPen(colour, 0));
                // In pieces of a few rows: the raster engine hands a tall line's spans to its thread pool,
                // whose hand-over costs a cursor step more than drawing the line.
                for (int y = plot.top; y <= plot.bottom; y += kSpanBand)
                    painter.drawLine(x, y, x, std::min(y + kSpanBand - 1, plot.bottom));
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                // The filled markers row by row: spans cost a cursor step far less than filling polygons.
                for (int i = 0; i < 12; ++i) {
                    const int half = 8 - 8 * i / 11;
                    painter.fillRect(QRect(x - half, plot.top - 12 + i, 2 * half + 1, 1), Qt::cyan);
                    painter.fillRect(QRect(x - half, plot.bottom + 12 - i, 2 * half + 1, 1), Qt::cyan);
                }
            }
        };
        if (const auto x = model.CursorColumn()) draw(*x, kCursorColour);
        if (const auto x = model.SecondCursorColumn()) draw(*x, kSecondCursorColour);
    }
    // The cursor's position in the title line's right end.
    const QString text = QString::fromStdString(model.CursorText());
    painter.setFont(ChartFont(12));
    const QFontMetrics metrics(painter.font());
    const int w = metrics.horizontalAdvance(text) + 8;
    const QRect box(size.width() - kPlotRightGap - w, 2, w, kTitleHeight - 4);
    painter.fillRect(box, print ? QColor(Qt::white) : kScreenMargin);
    painter.setPen(print ? Qt::black : Qt::white);
    painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
}

void BlitRegion(QPainter& painter, const QImage& cache, const QRegion& region) {
    constexpr int kBand = kSpanBand;
    for (const QRect& r : region) {
        const QRect part = r.intersected(cache.rect());
        for (int y = part.top(); y <= part.bottom(); y += kBand) {
            const QRect band(part.left(), y, part.width(), std::min(kBand, part.bottom() + 1 - y));
            painter.drawImage(band.topLeft(), cache, band);
        }
    }
}

QImage RenderChart(CChartModel& model, QSize size, const SChartPaintOptions& options) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    model.SetPlotRect(PlotRectFor(model, image.size(), !options.title.empty()));
    const auto rects = model.FrameRects();
    const auto visible = model.VisibleFrames();
    for (std::size_t i = 0; i < visible.size() && i < rects.size(); ++i)
        visible[i]->rectangle = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    QPainter painter(&image);
    PaintChart(painter, model, image.size(), options);
    PaintCursors(painter, model, image.size(), options);
    return image;
}

}  // namespace kestomir::charts::ui
