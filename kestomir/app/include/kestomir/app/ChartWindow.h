#pragma once
// The window of a chart document. Until the charts are drawn it lists the document's laps (active one
// marked) and, under each, its channels; the lap buttons move the window's channels to another lap. It
// reads the document through its CDocumentView, so a drawn chart can take its place at the same seam.
#include <QWidget>

#include "kestomir/model/ChartDocument.h"

class QTreeWidget;
class QLabel;

namespace kestomir::app {

class CChartWindow : public QWidget {
  public:
    // The window owns the document.
    CChartWindow(std::unique_ptr<model::CChartDocument> document, QWidget* parent = nullptr);
    ~CChartWindow() override;

    model::CChartDocument& Document() { return *document_; }
    model::CDocumentView& View() { return *view_; }
    QTreeWidget* List() const { return list_; }
    // The drawn chart, for the kinds that have one (histogram, XY); nullptr otherwise.
    QWidget* Chart() const { return chart_; }
    // Rebuilds the list from the document.
    void Refresh();
    // The lap buttons: previous, next and best lap of the view's lap.
    void MoveLap(int movement, int argument);

  private:
    std::unique_ptr<model::CChartDocument> document_;
    model::CDocumentView* view_;
    QTreeWidget* list_;
    QLabel* empty_;
    QWidget* chart_ = nullptr;  // the drawn chart of a histogram or XY document
};

}  // namespace kestomir::app
