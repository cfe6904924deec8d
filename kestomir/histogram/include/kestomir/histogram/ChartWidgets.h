#pragma once
// The drawn content of a histogram or XY chart window, for the main window's chart frame.
#include <QWidget>
#include <functional>

#include "kestomir/model/ChartDocument.h"

namespace kestomir::histogram {

// The chart widget of a histogram or XY document; nullptr for documents of other kinds.
QWidget* CreateChartWidget(model::CChartDocument& document, model::CDocumentView& view, QWidget* parent);

// What "Statistics Info" opens; the statistics window installs it. Without one the button is disabled.
using StatisticsHandlerFn =
    std::function<void(model::CChartDocument&, model::CDocumentView&, QWidget* parent)>;
StatisticsHandlerFn& StatisticsHandler();

}  // namespace kestomir::histogram
