/*
 * Lays out and paints a landscape statistics report page by page, then writes it out as a PDF.
 * PrintPages starts each page after the first; PaintPage splits the page into regions. On the
 * first page, PaintPage draws the chart and the track inset. On every page, it draws that page's
 * slice of the statistics table, then the header band. WriteReportPdf renders everything into a
 * byte buffer and only then writes the file, so a failed render leaves the path untouched.
 */
#include "kestomir/numbers/ReportPainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>

#include "common/Latin1.h"
#include "common/SafeFile.h"

namespace kestomir::numbers {

namespace {

// SPrintRect's right and bottom are exclusive, while QRect built from two points includes both
// corners, hence the -1. For example, left 0 and right 10 give a width of 10.
QRect ToQRect(const SPrintRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The pixel size is truncated to an integer and kept at least 1, so tiny bands still get a valid
// font.
QFont PixelFont(const char* family, double pixels, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(pixels)));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Texts of the recording are 8-bit; the title is UTF-8 already.
QString Shown(const std::string& latin1) { return QString::fromStdString(common::Latin1ToUtf8(latin1)); }

}  // namespace

void CReportPainter::PrintPageHeader(QPainter& painter, const SPrintRect& header, int number, int pages,
                                     const QDate& date) {
    // An empty or inverted band draws nothing, and the painter state is left unchanged.
    const SPrintRect band = HeaderBand(header);
    const int height = band.Height();
    if (height <= 0 || band.Width() <= 0) return;
    // Save and restore keep this method's fonts and pens out of whatever is painted afterwards.
    painter.save();
    // The logo mark: one character of the symbol font, raised above the band's bottom.
    const QFont markFont = PixelFont("Symbol", 1.5 * height, true);
    const QString mark = QStringLiteral("Q");
    const QFontMetricsF markMetrics(markFont, painter.device());
    const double markWidth = markMetrics.horizontalAdvance(mark);
    const double markHeight = markMetrics.height();
    painter.setFont(markFont);
    painter.setPen(Qt::red);
    // The baseline is lifted 0.37 of the mark's height above the band's bottom, then lowered by
    // the descent.
    painter.drawText(QPointF(band.left, band.bottom - 0.37 * markHeight + markMetrics.descent()), mark);

    const QRectF bandRect(band.left, band.top, band.Width(), height);
    painter.setFont(PixelFont("Calibri", 0.8 * height, true, true));
    // The title starts 1.2 mark widths in from the left so that it clears the logo mark.
    painter.drawText(bandRect.adjusted(1.2 * markWidth, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromLatin1(kReportTitle));
    painter.setPen(Qt::black);
    painter.setFont(PixelFont("Calibri", 0.6 * height));
    // The date is right-aligned and the page number centred, both in the same band as the title.
    painter.drawText(bandRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(PrintDateText(date.day(), date.month(), date.year())));
    painter.drawText(bandRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(PageNumberText(number, pages)));
    painter.restore();
}

void CReportPainter::PrintStatistics(QPainter& painter, const SPrintRect& table, int firstRow, int capacity,
                                     const SReportInput& input) {
    const STableGeometry g = TableGeometry(table, capacity);
    // A table with no row height or no width draws nothing.
    if (g.rowHeight <= 0 || g.right <= g.left) return;
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(PixelFont("Calibri", 0.7 * g.title.Height(), true));
    painter.drawText(ToQRect(g.title), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(input.title));

    // Each cell spans edges[c] to edges[c + 1], so the nine cells need at least ten edges.
    const auto edges = ColumnEdges(g.left, g.right);
    auto paintRow = [&](int top, const std::array<QString, 9>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const QRect cell(QPoint(edges[c], top), QPoint(edges[c + 1] - 1, top + g.rowHeight - 1));
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, cells[c]);
        }
    };
    std::array<QString, 9> titles;
    for (std::size_t c = 0; c < titles.size(); ++c) titles[c] = QString::fromLatin1(kColumnTitles[c]);
    painter.setFont(PixelFont("Calibri", 0.7 * g.rowHeight, true));
    // The column titles take the first row; data row i is drawn one row lower, at (i + 1) row
    // heights.
    paintRow(g.firstRowTop, titles);
    painter.setFont(PixelFont("Calibri", 0.7 * g.rowHeight));
    const STableRows rows = [&] {
        STableRows r;
        r.first = firstRow;
        r.capacity = capacity;
        // Only rows that exist and fit are drawn. For example, 25 rows from first row 20 with
        // capacity 18 gives count 5; a first row past the end gives 0.
        r.count = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(input.rows.size()) - firstRow, 0, capacity));
        return r;
    }();
    for (int i = 0; i < rows.count; ++i) {
        const SPrintedRow& row = input.rows[static_cast<std::size_t>(rows.first + i)];
        paintRow(g.firstRowTop + (i + 1) * g.rowHeight,
                 {Shown(row.channel), Shown(row.event), Shown(row.driver), Shown(row.vehicle),
                  QString::fromStdString(row.date), QString::fromStdString(row.lap),
                  QString::fromStdString(row.minimum), QString::fromStdString(row.maximum),
                  QString::fromStdString(row.average)});
    }
    painter.restore();
}

// Draws two insets. The upper one shows the whole track with a caption and a hatched box at the
// cursor. The lower one shows the track ten times larger, centred on the cursor and clipped to its
// rectangle.
void CReportPainter::PaintTrackInset(QPainter& painter, const SPrintRect& upperRect,
                                     const SPrintRect& lowerRect, IPrintableTrack& track) {
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    const QRectF upper(upperRect.left, upperRect.top, upperRect.Width(), upperRect.Height());
    const QRectF lower(lowerRect.left, lowerRect.top, lowerRect.Width(), lowerRect.Height());
    painter.drawRect(upper);
    // snprintf truncates a caption longer than the buffer rather than overflowing it.
    char caption[160];
    const std::string name = common::Latin1ToUtf8(track.TrackName());
    if (const auto distance = track.CursorDistance())
        std::snprintf(caption, sizeof caption, "%s m.%u", name.c_str(), *distance);
    else
        std::snprintf(caption, sizeof caption, "%s (no space)", name.c_str());
    painter.setFont(PixelFont("Calibri", 0.05 * upper.height()));
    // The caption is drawn on an opaque white fill, which is switched off again before the track
    // is painted.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    painter.drawText(upper.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromUtf8(caption));
    painter.setBackgroundMode(Qt::TransparentMode);
    // The track is inset by a tenth of the rectangle's width and height on each side.
    const QRectF inner =
        upper.adjusted(upper.width() / 10, upper.height() / 10, -upper.width() / 10, -upper.height() / 10);
    track.PaintTrack(painter, inner);
    const QPointF at = track.CursorPoint(inner);
    // The cursor box is a tenth of the inner rectangle in each direction, centred on the cursor
    // point.
    const QSizeF box(inner.width() / 10, inner.height() / 10);
    painter.setPen(QPen(Qt::darkGray, 0));
    painter.setBrush(QBrush(Qt::lightGray, Qt::BDiagPattern));
    painter.drawRect(QRectF(at - QPointF(box.width() / 2, box.height() / 2), box));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(lower);
    // The clip keeps the enlarged track inside the lower rectangle; restore removes it again.
    painter.setClipRect(lower);
    // Ten times the lower half's size, moved so that the cursor's point sits in its middle.
    QRectF big(0, 0, lower.width() * 10, lower.height() * 10);
    // CursorPoint(big) locates the cursor within big, and the translation moves that point onto
    // lower's centre. For example, a 200 by 100 lower rectangle gives a 2000 by 1000 big one.
    big.translate(lower.center() - track.CursorPoint(big));
    track.PaintTrack(painter, big);
    painter.restore();
}

void CReportPainter::PaintPage(QPainter& painter, const SPrintRect& page, int number,
                               const SReportInput& input) {
    const int pages = PrintPageCount(input.rows.size());
    // The inset needs both a track object and a layout; without one, PageRegions is asked for a
    // page without the track.
    const bool trackShown = input.track != nullptr && input.track->HasLayout();
    const SPageRegions regions = PageRegions(page, number, trackShown);
    // The chart and the track inset appear only on the first page; the table and header follow on
    // every page.
    if (number <= 1) {
        if (input.chart != nullptr && !regions.chart.Empty()) {
            painter.save();
            // The clip stops the chart from painting outside its region.
            painter.setClipRect(ToQRect(regions.chart));
            input.chart->PaintChart(painter, ToQRect(regions.chart));
            painter.restore();
        }
        if (trackShown && !regions.trackUpper.Empty())
            PaintTrackInset(painter, regions.trackUpper, regions.trackLower, *input.track);
    }
    const STableRows rows = TableRowsOfPage(number, input.rows.size());
    PrintStatistics(painter, regions.table, rows.first, rows.capacity, input);
    // The header is painted last, over anything the regions above drew.
    PrintPageHeader(painter, regions.header, number, pages, input.printDate);
}

// The device already holds the first page, so newPage is called only before pages 2 onward. A
// refused page stops printing with false. With zero pages, nothing is painted and the result is
// true.
bool CReportPainter::PrintPages(QPagedPaintDevice& device, QPainter& painter, const SReportInput& input) {
    const int pages = PrintPageCount(input.rows.size());
    for (int number = 1; number <= pages; ++number) {
        if (number > 1 && !device.newPage()) return false;
        PaintPage(painter, PageRect(device.width(), device.height()), number, input);
    }
    return true;
}

// Renders the whole PDF into memory first. A failure to start painting or to add a page returns
// false, with a message in error when one is given, and nothing is written to path.
bool WriteReportPdf(const std::filesystem::path& path, const SReportInput& input, std::string* error) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        // At 300 dots per inch, the device's width and height, and so every pixel-sized font, are
        // measured in 300-dpi pixels.
        writer.setResolution(300);
        writer.setTitle(QString::fromStdString(input.title));
        writer.setCreator(QStringLiteral("Kestomir"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error != nullptr) *error = "Cannot start the PDF for " + path.string();
            return false;
        }
        const bool ok = CReportPainter::PrintPages(writer, painter, input);
        painter.end();
        if (!ok) {
            if (error != nullptr) *error = "Cannot add a page to the PDF for " + path.string();
            return false;
        }
    }
    return common::WriteFileAtomically(
        path,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())),
        error);
}

}  // namespace kestomir::numbers
