#pragma once
// A printed chart: on every page the header band (logo mark, title, printing date, "Page %d of %d") and
// the statistics table; on page 1 the chart and, when a track layout is shown, the track inset. Paints on
// any paged device (a printer, a PDF writer), so the command-line tool prints the same pages without a
// printer or a display.
#include <QDate>
#include <filesystem>
#include <string>
#include <vector>

#include "kestomir/numbers/PrintLayout.h"
#include "kestomir/numbers/PrintableChart.h"
#include "kestomir/numbers/Statistics.h"

class QPagedPaintDevice;
class QPainter;

namespace kestomir::numbers {

struct SReportInput {
    std::string title;                 // the chart document's title (UTF-8)
    std::vector<SPrintedRow> rows;     // one per lap channel of the chart, in the chart's order
    IPrintableChart* chart = nullptr;  // nothing drawn in the chart region without one
    IPrintableTrack* track = nullptr;  // the inset only when it has a layout
    QDate printDate = QDate::currentDate();
};

class CReportPainter {
  public:
    // Every page onto an open device (the painter is begun on it); false when a page could not be started.
    static bool PrintPages(QPagedPaintDevice& device, QPainter& painter, const SReportInput& input);
    static void PaintPage(QPainter& painter, const SPrintRect& page, int number, const SReportInput& input);
    static void PrintStatistics(QPainter& painter, const SPrintRect& table, int firstRow, int capacity,
                                const SReportInput& input);
    static void PrintPageHeader(QPainter& painter, const SPrintRect& header, int number, int pages,
                                const QDate& date);
    static void PaintTrackInset(QPainter& painter, const SPrintRect& upper, const SPrintRect& lower,
                                IPrintableTrack& track);
};

// The report as a landscape A4 PDF, written atomically; false with a message naming the file.
bool WriteReportPdf(const std::filesystem::path& path, const SReportInput& input, std::string* error);

}  // namespace kestomir::numbers
