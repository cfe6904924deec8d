#pragma once
// The histogram chart window's content: "&Configure" (the parameter dialog) and "Statistics Info" above the
// drawing.
#include <QWidget>
#include <functional>

#include "kestomir/histogram/HistogramDoc.h"

class QPushButton;

namespace kestomir::histogram {

class CHistoView;

class CHistogramChart : public QWidget {
  public:
    CHistogramChart(CHistogramDoc& doc, model::CDocumentView& view, QWidget* parent = nullptr);

    CHistoView* View() const { return view_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QPushButton* StatisticsButton() const { return statistics_; }
    // Opens the parameter dialog; the chart takes what is confirmed and redraws.
    void Configure();
    std::function<void(class CDlgHistogram&)> prepareDialog;  // tests see the dialog before it runs

  private:
    CHistogramDoc& doc_;
    model::CDocumentView& docView_;
    CHistoView* view_;
    QPushButton* configure_;
    QPushButton* statistics_;
};

}  // namespace kestomir::histogram
