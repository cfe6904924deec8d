#pragma once
// Wires the values window, printing, the statistics window and the text export into the main window:
// "&Values Bar" (F7) shows the dock, "&Print" and "Prin&ter setup ..." print the active chart, the File
// Manager's "Text Document" opens "Export Options". A chart window that implements the values or the
// printing seam (numbers::IValuesChart, numbers::IPrintableChart) is used as it is; a time or distance
// chart is adapted through its history chart widget (cursors, cursor text, visible range, its picture on
// paper); any other chart window through its document: no cursor, its lap channels drawn for print.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestomir/model/ApplicationState.h"
#include "kestomir/numbers/ChartPrinter.h"
#include "kestomir/numbers/ValuesWindow.h"

namespace common {
class IUserInteraction;
}

namespace kestomir::app {

class CMainFrame;
class CChartWindow;

class CNumbersBridge {
  public:
    CNumbersBridge(CMainFrame& frame, model::CApplicationState& app, common::IUserInteraction& ui);
    ~CNumbersBridge();

    numbers::CValuesWindow& Values() { return *values_; }
    numbers::CChartPrinter& Printer() { return printer_; }
    // The active chart changed, or what it shows did (after a load).
    void ChartChanged();
    // "Text Document": the export of the File Manager's choice; false when nothing was written.
    bool OpenTextExport(recording::CDataFile& file, const std::vector<int>& lapPositions,
                        const std::vector<std::string>& names);
    // "Statistic &Info" of a chart (the chart windows call it from their menus).
    void ShowStatistics(CChartWindow* chart);
    // "&Print" on the active chart.
    bool PrintActiveChart();
    // "&Smooth" in the values window: the smoothing dialog with "Replace" on one lap channel.
    void SetSmooth(std::function<void(model::CChartDocument&, recording::CLapData&)> smooth) {
        values_->smooth = std::move(smooth);
    }

  private:
    class CChartAdapter;
    class CHistoryAdapter;
    numbers::IValuesChart* ValuesChartOf(CChartWindow* chart);
    // What prints a chart and gives its statistics range; holder keeps an adapter made for the call.
    static numbers::IPrintableChart* PrintableOf(CChartWindow* chart,
                                                 std::unique_ptr<CHistoryAdapter>& holder);

    CMainFrame& frame_;
    model::CApplicationState& app_;
    common::IUserInteraction& ui_;
    numbers::CValuesWindow* values_;
    numbers::CChartPrinter printer_;
    std::unique_ptr<CChartAdapter> adapter_;
    std::unique_ptr<CHistoryAdapter> history_;
    QPointer<QObject> bound_;  // the chart window shown (QObject: it is compared while being destroyed)
    // The receiver of every connection that calls the bridge, so that they end with it.
    std::unique_ptr<QObject> context_;
};

}  // namespace kestomir::app
