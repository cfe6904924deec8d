#pragma once
// The histogram chart window's content: "&Configure" (the parameter dialog) and "Statistics Info" above the
// drawing.
#include <QWidget>
#include <functional>

#include "kestomir/histogram/HistogramDoc.h"
#include "kestomir/numbers/PrintableChart.h"

class QPushButton;

namespace kestomir::histogram {

class CHistoView;

class CHistogramChart : public QWidget, public numbers::IPrintableChart {
  public:
    CHistogramChart(CHistogramDoc& doc, model::CDocumentView& view, QWidget* parent = nullptr);

    CHistoView* View() const { return view_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QPushButton* StatisticsButton() const { return statistics_; }
    // Opens the parameter dialog; the chart takes what is confirmed and redraws.
    void Configure();
    std::function<void(class CDlgHistogram&)> prepareDialog;  // tests see the dialog before it runs
    // Page 1 of a printout: the histogram as the window shows it, on paper colours.
    void PaintChart(QPainter& painter, const QRect& area) override;

  private:
    CHistogramDoc& doc_;
    model::CDocumentView& docView_;
    CHistoView* view_;
    QPushButton* configure_;
    QPushButton* statistics_;
};

}  // namespace kestomir::histogram
