#pragma once
// "&Print" and "Prin&ter setup ...": a chart's pages on a printer through Qt Print Support. The print
// dialog offers no page range, selection or file; the job runs in landscape under the application's title
// and is aborted when a page fails. Without any printer installed (or when asked) the same pages go to a
// PDF file.
#include <QPrinter>
#include <filesystem>
#include <functional>
#include <memory>

#include "kestomir/numbers/ReportPainter.h"

class QWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::numbers {

class CChartPrinter {
  public:
    CChartPrinter(common::IUserInteraction& ui, QWidget* parent);
    void PrinterSetup();
    // Asks (print dialog, or a PDF file name without printers) and prints; false when cancelled or failed.
    bool Print(const SReportInput& input);
    // The pages on a set-up printer (landscape, job name); false after aborting the job.
    bool PrintTo(QPrinter& printer, const SReportInput& input);
    bool PrintToPdf(const SReportInput& input, const std::filesystem::path& path);

    // The print dialog, replaceable in tests: true when confirmed.
    std::function<bool(QPrinter& printer)> confirmPrint;
    // Whether a printer is installed; replaceable in tests.
    std::function<bool()> hasPrinter;
    QPrinter& Printer() { return *printer_; }

  private:
    common::IUserInteraction& ui_;
    QWidget* parent_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace kestomir::numbers
