#pragma once
// The track window in the main window: a dock shown and hidden by "Show or hide track window", offering the
// layouts of the active chart's places, its marker following that chart's cursor.
#include <QObject>
#include <filesystem>

#include "kestomir/model/KestomirSettings.h"

class QDockWidget;

namespace common {
class IUserInteraction;
}

namespace kestomir::charts::ui {
class CTrackWindow;
}

namespace kestomir::app {

class CMainFrame;
class CChartWindow;

class CTrackBridge : public QObject {
  public:
    // configFolder: where the program's math stores are, for the Build Track dialog's lateral G.
    CTrackBridge(CMainFrame& frame, model::SKestomirSettings& settings, common::IUserInteraction& ui,
                 const std::filesystem::path& configFolder);
    charts::ui::CTrackWindow* Window() const { return window_; }
    QDockWidget* Dock() const { return dock_; }
    // The active chart changed, or its cursor moved.
    void ChartActivated(CChartWindow* chart);
    void CursorMoved(CChartWindow* chart);

  private:
    CMainFrame& frame_;
    model::SKestomirSettings& settings_;
    QDockWidget* dock_;
    charts::ui::CTrackWindow* window_;
};

}  // namespace kestomir::app
