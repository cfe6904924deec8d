/*
 * Prints a chart report either to a printer or, when none is installed, to a PDF file the user
 * names. Print chooses the route through the replaceable hasPrinter and confirmPrint hooks that
 * the constructor fills in. PrintTo begins a painter on the kept printer and passes it to
 * CReportPainter::PrintPages. PrinterSetup edits that same printer, so its page settings carry
 * over to the next Print.
 */
#include "kestomir/numbers/ChartPrinter.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>

#include "common/UserInteraction.h"

namespace kestomir::numbers {

CChartPrinter::CChartPrinter(common::IUserInteraction& ui, QWidget* parent)
    : ui_(ui), parent_(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // The default confirmation is the standard print dialog with the page-range, selection,
    // print-to-file and current-page choices turned off.
    confirmPrint = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, parent_);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    };
    hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
}

void CChartPrinter::PrinterSetup() {
    // The dialog edits printer_ itself, so the chosen settings stay for later jobs, although
    // PrintTo still forces landscape.
    QPageSetupDialog dialog(printer_.get(), parent_);
    dialog.exec();
}

bool CChartPrinter::PrintTo(QPrinter& printer, const SReportInput& input) {
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QApplication::applicationDisplayName().isEmpty()
                           ? QStringLiteral("Kestomir")
                           : QApplication::applicationDisplayName());
    QPainter painter;
    if (!painter.begin(&printer)) {
        ui_.Message("The printer could not start the job.", "Print", common::EButtons::Ok,
                    common::EIcon::Error);
        return false;
    }
    // PrintPages needs the painter already begun on the device. On failure the job is aborted
    // before the painter is ended.
    const bool ok = CReportPainter::PrintPages(printer, painter, input);
    if (!ok) {
        printer.abort();
        painter.end();
        ui_.Message("Printing failed; the job was aborted.", "Print", common::EButtons::Ok,
                    common::EIcon::Error);
        return false;
    }
    return painter.end();
}

bool CChartPrinter::PrintToPdf(const SReportInput& input, const std::filesystem::path& path) {
    std::string error;
    if (!WriteReportPdf(path, input, &error)) {
        ui_.Message(error, "Print", common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    return true;
}

bool CChartPrinter::Print(const SReportInput& input) {
    // An empty hasPrinter hook counts as no printer, so the report falls back to PDF. A chosen
    // name without an extension gets ".pdf".
    if (!hasPrinter || !hasPrinter()) {
        std::string path = ui_.SaveFile("Print to PDF", "", "PDF files (*.pdf)");
        if (path.empty()) return false;
        if (std::filesystem::path(path).extension().empty()) path += ".pdf";
        return PrintToPdf(input, path);
    }
    // An empty confirmPrint hook prints nothing and returns false, as a cancelled dialog does.
    if (!confirmPrint || !confirmPrint(*printer_)) return false;
    return PrintTo(*printer_, input);
}

}  // namespace kestomir::numbers
