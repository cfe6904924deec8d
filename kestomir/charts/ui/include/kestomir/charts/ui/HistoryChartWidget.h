#pragma once
// The drawing area of a time or distance history chart: the plot painted from the chart model into a cached
// image (rebuilt only when the picture changes), the cursors drawn over the cache, the chart's commands,
// keys and mouse. The window that holds it owns the document; lap moves, statistics, the values window and
// inserting a lap reach outside through the hooks.
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "kestomir/charts/ChartModel.h"
#include "kestomir/charts/ui/ChartPainter.h"
#include "kestomir/model/ChartDocument.h"
#include "kestomir/model/KestomirSettings.h"

class QAction;
class QRubberBand;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {

enum class EChartCommand {
    Configure,
    EditLayouts,
    ZoomSquare,
    ZoomXAxis,
    ZoomYAxis,
    ReduceZoom,
    MagnifyArea,
    StatisticInfo,
    NextLap,
    PreviousLap,
    BestLap,
    SecondCursor,
    ParallelMode,
    InsertLap,
};

inline constexpr const char* kZoomStatusText = "Select area to zoom. Press right button for options";

class CHistoryChartWidget : public QWidget {
  public:
    CHistoryChartWidget(model::CChartDocument& document, model::CDocumentView& view,
                        common::IUserInteraction& ui, model::SKestomirSettings& settings,
                        QWidget* parent = nullptr);

    CChartModel& Model() { return model_; }
    QAction* Action(EChartCommand command) const { return actions_.at(command); }
    // The commands as the chart's menu offers them (the window puts it in its menu bar).
    QList<QAction*> MenuActions() const;

    // Takes the view's lap channels again (after loads and lap moves) and redraws.
    void Refresh();
    // The picture changed: the cached plot is drawn again at the next paint.
    void Invalidate();
    // The cached plot (without cursors) and how often it was drawn.
    const QImage& Cache() const { return cache_; }
    int CacheRedraws() const { return cacheRedraws_; }
    bool ZoomToolActive() const { return zoomTool_; }
    // What a cursor step repaints: the title row and the strips of the cursors as drawn and as they are now.
    QRegion CursorRegion() const;
    // The distance of the cursor on the view's lap channel, 65535 when it has none.
    std::uint32_t CursorDistance() const;
    // The options the picture is drawn with (print for black and white).
    SChartPaintOptions PaintOptions() const;
    void SetBlackAndWhite(bool on);

    // The groups window and the layouts dialog (modal).
    void ShowGroups();
    void ShowLayouts();
    // Splits the active lap at the cursor; false after the message when refused.
    bool InsertLapAtCursor();

    // Hooks.
    std::function<void(int movement, int argument)> onMoveLap;
    std::function<void()> onCursorMoved;
    std::function<void()> onStatistics;
    std::function<void()> onValuesWindow;
    std::function<void()> onLapInserted;
    std::function<void(const QString&)> onStatus;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CreateActions();
    void StartZoomTool(EZoomType type);
    void StopZoomTool();
    void UpdateZoomCursor();
    void CursorMoved();
    void EnableActions();
    bool OverLapData(const QPoint& at) const;

    model::CChartDocument& document_;
    model::CDocumentView& view_;
    common::IUserInteraction& ui_;
    model::SKestomirSettings& settings_;
    CChartModel model_;
    std::map<EChartCommand, QAction*> actions_;
    QImage cache_;
    bool dirty_ = true;
    std::optional<int> drawnCursor_, drawnSecondCursor_;
    int cacheRedraws_ = 0;
    bool print_ = false;
    bool zoomTool_ = false;
    bool dragCursor_ = false;
    QPoint bandStart_;
    QRubberBand* rubberBand_ = nullptr;
    std::set<std::string> distanceWarned_;
    struct SLapSignature {
        const float* values;
        std::size_t count;
        int lapId;
        std::string key;
        bool operator==(const SLapSignature&) const = default;
    };
    std::map<recording::CLapData*, SLapSignature> shown_;
};

}  // namespace kestomir::charts::ui
