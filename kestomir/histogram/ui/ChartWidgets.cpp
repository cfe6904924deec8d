/*
 * Creates the widget matching the document's type: a histogram chart, an XY chart, or nullptr for
 * any other document.
 */
#include "kestomir/histogram/ChartWidgets.h"

#include "kestomir/histogram/HistogramChart.h"
#include "kestomir/histogram/XYChart.h"

namespace kestomir::histogram {

QWidget* CreateChartWidget(model::CChartDocument& document, model::CDocumentView& view, QWidget* parent) {
    if (auto* histogram = dynamic_cast<CHistogramDoc*>(&document))
        return new CHistogramChart(*histogram, view, parent);
    if (auto* xy = dynamic_cast<CXYDoc*>(&document)) return new CXYChart(*xy, view, parent);
    return nullptr;
}

// One handler for the whole program, held as a function-local static and returned by reference so
// callers can assign it; it stays empty until they do.
StatisticsHandlerFn& StatisticsHandler() {
    static StatisticsHandlerFn handler;
    return handler;
}

}  // namespace kestomir::histogram
