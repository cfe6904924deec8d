#pragma once
// The window of a chart document. Time and distance charts are drawn (CHistoryChartWidget) under the
// chart's menus; the other kinds list the document's laps (active one marked) and, under each, its
// channels. The lap buttons move the window's channels to another lap. The list is kept for every kind:
// it is the window's plain account of what it holds.
#include <QWidget>
#include <functional>

#include "kestomir/model/ChartDocument.h"
#include "kestomir/model/KestomirSettings.h"

class QTreeWidget;
class QLabel;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {
class CHistoryChartWidget;
}

namespace kestomir::app {

class CChartWindow : public QWidget {
  public:
    // The window owns the document.
    CChartWindow(std::unique_ptr<model::CChartDocument> document, common::IUserInteraction& ui,
                 model::SKestomirSettings& settings, QWidget* parent = nullptr);
    ~CChartWindow() override;

    model::CChartDocument& Document() { return *document_; }
    model::CDocumentView& View() { return *view_; }
    QTreeWidget* List() const { return list_; }
    // The drawn chart of a time or distance document; nullptr for the other kinds.
    charts::ui::CHistoryChartWidget* Chart() const { return chart_; }
    // The drawn chart of any kind that has one (time, distance, histogram, XY); nullptr otherwise.
    QWidget* DrawnChart() const;
    // What a desktop file keeps of this chart: the document's record with, for a time or distance chart,
    // its frame list as a layout stores it (the window rectangles are the main window's to add).
    model::SDesktopDocument DesktopRecord() const;
    // Rebuilds the list and the chart from the document.
    void Refresh();
    // After the File Manager loaded into the document: the groups window when the option asks for it.
    void AfterLoad();
    // The lap buttons: previous, next and best lap of the view's lap.
    void MoveLap(int movement, int argument);

    std::function<void()> onCursorMoved;
    std::function<void()> onLapInserted;
    std::function<void(const QString&)> onStatus;

  private:
    std::unique_ptr<model::CChartDocument> document_;
    model::CDocumentView* view_;
    model::SKestomirSettings& settings_;
    QTreeWidget* list_;
    QLabel* empty_;
    charts::ui::CHistoryChartWidget* chart_ = nullptr;
    QWidget* otherChart_ = nullptr;  // the drawn chart of a histogram or XY document
};

}  // namespace kestomir::app
