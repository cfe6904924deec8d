#pragma once
// The XY chart window's content: "&Configure" (the parameter dialog, which redraws on confirming),
// "&Reduce Zoom", the header line at the cursor and the drawing.
#include <QWidget>

#include "kestomir/histogram/XYDoc.h"
#include "kestomir/numbers/PrintableChart.h"

class QLabel;
class QPushButton;

namespace kestomir::histogram {

class CXYZView;
class CDlgXYZ;

class CXYChart : public QWidget, public numbers::IPrintableChart {
  public:
    CXYChart(CXYDoc& doc, model::CDocumentView& view, QWidget* parent = nullptr);

    CXYZView* View() const { return view_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QLabel* HeaderLabel() const { return header_; }
    // Opens the parameter dialog; prepare (tests) sees it before it runs.
    void Configure();
    std::function<void(CDlgXYZ&)> prepareDialog;
    // Page 1 of a printout: the XY chart as the window shows it, on paper colours.
    void PaintChart(QPainter& painter, const QRect& area) override;

  private:
    void Changed();

    CXYDoc& doc_;
    model::CDocumentView& docView_;
    CXYZView* view_;
    QPushButton* configure_;
    QPushButton* reduceZoom_;
    QLabel* header_;
};

}  // namespace kestomir::histogram
