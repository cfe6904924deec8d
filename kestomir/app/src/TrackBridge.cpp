/*
 * Creates the track dock holding a CTrackWindow and ties the frame's TrackWindow command to it,
 * keeping settings.track.shown in step with its visibility. ChartActivated gives the track window
 * the active chart's document, and CursorMoved passes on that chart's cursor distance. Charts that
 * are not active, or have no history widget, are ignored. The bridge is a child of the frame, so
 * the frame owns it.
 */
#include "kestomir/app/TrackBridge.h"

#include <QAction>
#include <QDockWidget>

#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/charts/ui/TrackWindow.h"

namespace kestomir::app {

CTrackBridge::CTrackBridge(CMainFrame& frame, model::SKestomirSettings& settings,
                           common::IUserInteraction& ui, const std::filesystem::path& configFolder)
    : QObject(&frame), frame_(frame), settings_(settings) {
    dock_ = new QDockWidget(tr("Track"), &frame);
    dock_->setObjectName("trackDock");
    // The track window is parented to the dock, so the dock owns it.
    window_ = new charts::ui::CTrackWindow(settings, ui, dock_);
    window_->SetConfigFolder(configFolder);
    // Captures the settings and the user-interaction object by reference, so both must outlive the
    // track window.
    window_->chooseLap = [&settings, &ui](QWidget* parent) {
        return CFileManagerDialog::ChooseLap(settings, ui, parent);
    };
    dock_->setWidget(window_);
    frame.addDockWidget(Qt::RightDockWidgetArea, dock_);
    QAction* toggle = frame.Action(ECommand::TrackWindow);
    toggle->setEnabled(true);
    toggle->setCheckable(true);
    toggle->setChecked(settings.track.shown != 0);
    dock_->setVisible(settings.track.shown != 0);
    // Turning the command on also binds the active chart at once, rather than waiting for the next
    // activation.
    connect(toggle, &QAction::toggled, this, [this](bool on) {
        dock_->setVisible(on);
        settings_.track.shown = on ? 1 : 0;
        if (on) ChartActivated(frame_.ActiveChart());
    });
    connect(dock_, &QDockWidget::visibilityChanged, this, [this, toggle](bool visible) {
        // Closed by its own title bar button: the command follows.
        if (!visible && !dock_->isVisible() && toggle->isChecked() && !frame_.isMinimized()) {
            // Signals are blocked so unchecking does not run the toggled handler, which would hide
            // the dock again.
            toggle->blockSignals(true);
            toggle->setChecked(false);
            toggle->blockSignals(false);
            settings_.track.shown = 0;
        }
    });
}

void CTrackBridge::ChartActivated(CChartWindow* chart) {
    // A null chart clears the document; CursorMoved then returns early for it.
    window_->SetDocument(chart ? &chart->Document() : nullptr);
    CursorMoved(chart);
}

void CTrackBridge::CursorMoved(CChartWindow* chart) {
    if (chart == nullptr || chart->Chart() == nullptr) return;
    if (chart != frame_.ActiveChart()) return;
    // Resets the document when it differs, or when the number of places shown no longer matches
    // the document's track count.
    if (window_->Document() != &chart->Document() ||
        window_->PlacesShown() != chart->Document().Tracks().size())
        window_->SetDocument(&chart->Document());
    window_->SetCursorDistance(chart->Chart()->CursorDistance());
}

}  // namespace kestomir::app
