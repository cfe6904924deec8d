/*
 * Connects the main frame to the values dock, the printer and the statistics dialog, all driven by
 * whichever chart window is active. For the values dock, ValuesChartOf picks an IValuesChart for
 * the active chart. That is the window itself if it implements one, a CHistoryAdapter if it has a
 * history chart widget, and a CChartAdapter otherwise. The bridge owns these adapters and replaces
 * them on each rebinding. Printing and statistics pick an IPrintableChart the same way through
 * PrintableOf, with an adapter held by the caller. Every connection uses context_ as its context
 * object, so resetting context_ first in the destructor cuts off all lambdas that capture the
 * bridge.
 */
#include "kestomir/app/NumbersBridge.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/app/TrackBridge.h"
#include "kestomir/charts/ui/ChartPainter.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/charts/ui/TrackWindow.h"
#include "kestomir/histogram/ChartDocuments.h"
#include "kestomir/histogram/ChartWidgets.h"
#include "kestomir/model/ApplicationState.h"
#include "kestomir/numbers/LapChannelsChart.h"
#include "kestomir/numbers/StatisticsDialog.h"
#include "kestomir/numbers/TextExportCfg.h"

namespace kestomir::app {

// The plain chart window as the values window sees it.
class CNumbersBridge::CChartAdapter final : public numbers::IValuesChart {
  public:
    // Holds only a reference; the bridge drops this adapter when the chart window is destroyed, so
    // it never outlives the window.
    explicit CChartAdapter(CChartWindow& chart) : chart_(chart) {}
    model::CChartDocument& Document() override { return chart_.Document(); }
    std::vector<recording::CLapData*> LapChannels() const override { return chart_.View().Channels(); }
    // Histogram and XY charts have their own header line; other plain charts none.
    std::string HeaderText() const override {
        return histogram::ValuesHeaderText(chart_.Document()).value_or(std::string{});
    }
    // A plain chart has no cursor, so the values window gets no position.
    std::optional<numbers::SCursorPosition> Cursor() const override { return std::nullopt; }
    void Redraw() override { chart_.Refresh(); }
    // Plain charts have no groups to open, so this does nothing.
    void OpenGroups(recording::CLapData&) override {}

  private:
    CChartWindow& chart_;
};

// A time or distance chart as the values window and the printer see it: its cursors and cursor text, the
// range it shows, and its picture drawn for paper.
class CNumbersBridge::CHistoryAdapter final : public numbers::IValuesChart, public numbers::IPrintableChart {
  public:
    // Dereferences chart.Chart(), so it needs a window with a history widget; ValuesChartOf and
    // PrintableOf check Chart() for null before building one.
    explicit CHistoryAdapter(CChartWindow& chart) : chart_(chart), widget_(*chart.Chart()) {}
    model::CChartDocument& Document() override { return chart_.Document(); }
    std::vector<recording::CLapData*> LapChannels() const override { return chart_.View().Channels(); }
    std::string HeaderText() const override { return widget_.Model().CursorText(); }
    std::optional<numbers::SCursorPosition> Cursor() const override {
        const charts::CChartModel& m = widget_.Model();
        numbers::SCursorPosition at;
        // The position counts as distance only in Space axis mode; every other mode is read as
        // time.
        at.distance = m.Mode() == charts::EAxisMode::Space;
        at.first = m.Cursor();
        // The second position stays empty unless the model's second cursor is active.
        if (m.SecondCursorActive()) at.second = m.SecondCursor();
        return at;
    }
    void Redraw() override { chart_.Refresh(); }
    void OpenGroups(recording::CLapData&) override { widget_.ShowGroups(); }

    void PaintChart(QPainter& painter, const QRect& area) override {
        // As the screen shows it: grid steps, texts and cursors as placed there.
        numbers::PaintAtWindowSize(
            painter, area, widget_.size(), [this](QPainter& onPicture, const QRect& rect) {
                // Works on a copy of the widget's paint options, so setting print here leaves the
                // on-screen drawing unchanged.
                charts::ui::SChartPaintOptions options = widget_.PaintOptions();
                options.print = true;
                charts::ui::PaintChart(onPicture, widget_.Model(), rect.size(), options);
                // Cursors are painted after the chart so they lie on top of it.
                charts::ui::PaintCursors(onPicture, widget_.Model(), rect.size(), options);
            });
    }
    numbers::SChartRange StatisticsRange() const override {
        const charts::CChartModel& m = widget_.Model();
        numbers::SChartRange range;
        // Space mode gives a distance range and any other mode a time range; start and end are the
        // model's visible limits.
        range.kind =
            m.Mode() == charts::EAxisMode::Space ? numbers::ERangeKind::Distance : numbers::ERangeKind::Time;
        range.start = m.Start();
        range.end = m.End();
        return range;
    }

  private:
    CChartWindow& chart_;
    charts::ui::CHistoryChartWidget& widget_;
};

// values_ is created with the frame as parent, so the frame owns it; context_ is a bare QObject
// used only as the receiver of this bridge's connections.
CNumbersBridge::CNumbersBridge(CMainFrame& frame, model::CApplicationState& app, common::IUserInteraction& ui)
    : frame_(frame),
      app_(app),
      ui_(ui),
      values_(new numbers::CValuesWindow(ui, &frame)),
      printer_(ui, &frame),
      context_(std::make_unique<QObject>()) {
    frame.addDockWidget(Qt::LeftDockWidgetArea, values_);
    const model::SWindowPlace& place = app.Settings().values;
    // The stored flag treats any nonzero value as shown.
    values_->setVisible(place.shown != 0);
    QAction* bar = frame.Action(ECommand::ValuesBar);
    bar->setEnabled(true);
    bar->setCheckable(true);
    bar->setChecked(place.shown != 0);
    QObject::connect(bar, &QAction::toggled, values_, &QWidget::setVisible);
    // Reads isVisible() rather than the signal argument, so the check mark and the stored flag
    // both follow the dock's actual visible state.
    QObject::connect(values_, &QDockWidget::visibilityChanged, context_.get(), [this, bar](bool) {
        bar->setChecked(values_->isVisible());
        app_.Settings().values.shown = values_->isVisible() ? 1 : 0;
    });
    values_->placeChanged = [this](const QRect& r) {
        model::SWindowPlace& p = app_.Settings().values;
        p.left = r.left();
        p.top = r.top();
        // QRect's right() and bottom() are inclusive, so one is added to store an exclusive edge;
        // left 10 with width 200 gives right() 209, stored as 210.
        p.right = r.right() + 1;
        p.bottom = r.bottom() + 1;
    };
    frame.Action(ECommand::PrinterSetup)->setEnabled(true);
    QObject::connect(frame.Action(ECommand::PrinterSetup), &QAction::triggered, context_.get(),
                     [this] { printer_.PrinterSetup(); });
    QObject::connect(frame.Action(ECommand::Print), &QAction::triggered, context_.get(),
                     [this] { PrintActiveChart(); });
    // Each change of active MDI subwindow rebinds the values window through ChartChanged.
    QObject::connect(frame.Area(), &QMdiArea::subWindowActivated, context_.get(), [this] { ChartChanged(); });
    // A histogram's or XY chart's "Statistics Info" covers all values of each lap channel.
    histogram::StatisticsHandler() = [this](model::CChartDocument& document, model::CDocumentView& view,
                                            QWidget* parent) {
        // Copies the view's lap channels into const pointers for the dialog; the empty SChartRange
        // stands for the whole lap.
        std::vector<const recording::CLapData*> laps(view.Channels().begin(), view.Channels().end());
        numbers::CStatisticsDialog dialog(document.Title(), laps, numbers::SChartRange{},
                                          parent != nullptr ? parent : &frame_);
        dialog.exec();
    };
    // Binds the chart already active at construction, since no activation signal has fired for it
    // yet.
    ChartChanged();
}

CNumbersBridge::~CNumbersBridge() {
    // The window's widgets (the dock among them) go after the bridge: nothing of theirs may call it then.
    context_.reset();
    // The statistics hook is global, so it is cleared to keep histogram code from calling into a
    // destroyed bridge.
    histogram::StatisticsHandler() = nullptr;
    values_->placeChanged = nullptr;
    values_->Rebind(nullptr);
}

numbers::IValuesChart* CNumbersBridge::ValuesChartOf(CChartWindow* chart) {
    // Both adapters are dropped first, so a pointer returned earlier is invalid after the next
    // call.
    adapter_.reset();
    history_.reset();
    if (chart == nullptr) return nullptr;
    // A window that implements the interface itself is used directly, with no adapter.
    if (auto* own = dynamic_cast<numbers::IValuesChart*>(chart)) return own;
    if (chart->Chart() != nullptr) {
        history_ = std::make_unique<CHistoryAdapter>(*chart);
        return history_.get();
    }
    adapter_ = std::make_unique<CChartAdapter>(*chart);
    return adapter_.get();
}

void CNumbersBridge::ChartChanged() {
    CChartWindow* chart = frame_.ActiveChart();
    frame_.Action(ECommand::Print)->setEnabled(chart != nullptr);
    // Only a change of chart rebinds; the same chart just refreshes the values window.
    if (static_cast<QObject*>(chart) != bound_.data()) {
        if (chart != nullptr)
            QObject::connect(chart, &QObject::destroyed, context_.get(), [this](QObject* gone) {
                // Reacts only if the dying object is the bound chart or the guard is already
                // cleared; a chart destroyed after being replaced leaves the current binding
                // alone.
                if (bound_.isNull() || bound_.data() == gone) {
                    values_->Rebind(nullptr);
                    adapter_.reset();
                    // Both adapters refer to the dying window, so they are dropped along with the
                    // values window's binding.
                    history_.reset();
                }
            });
        bound_ = chart;
        // bound_ is updated before rebinding, so a later activation of this same chart takes the
        // refresh path.
        values_->Rebind(ValuesChartOf(chart));
    } else {
        values_->Refresh();
    }
}

bool CNumbersBridge::OpenTextExport(recording::CDataFile& file, const std::vector<int>& lapPositions,
                                    const std::vector<std::string>& names) {
    // Returns true only if the user accepts the dialog.
    numbers::CTextExportCfg dialog(file, lapPositions, names, ui_, &frame_);
    // The chosen names include stored functions ("@NAME"): they load as in every chart. The dialog lists
    // what could not be loaded once the file is written, so no message per lap and channel here.
    model::CLapChannelLoader& loader = app_.ChannelLoader();
    // BeginLoad is called before the dialog can call the loader callback below.
    loader.BeginLoad();
    // Captures the loader by reference; the callback is valid only while this function runs, which
    // covers the modal exec.
    dialog.loader = [&loader](recording::CDataFile& f, int lapId, const std::string& name,
                              std::string* error) {
        auto lap = loader.Load(f, lapId, name, model::CLapChannelLoader::EDistance::None, nullptr);
        // On failure the error text is filled only when the dialog passes a place for it; the
        // empty result is returned either way.
        if (!lap && error != nullptr) *error = loader.LastError();
        return lap;
    };
    return dialog.exec() == QDialog::Accepted;
}

// Tries three sources in turn: the window, then its drawn histogram or XY chart, then a new
// history adapter stored in holder. The result is null when none applies. The chart must not be
// null, and holder must outlive every use of the result.
numbers::IPrintableChart* CNumbersBridge::PrintableOf(CChartWindow* chart,
                                                      std::unique_ptr<CHistoryAdapter>& holder) {
    if (auto* own = dynamic_cast<numbers::IPrintableChart*>(chart)) return own;
    // Histogram and XY charts draw themselves for paper.
    if (auto* drawn = dynamic_cast<numbers::IPrintableChart*>(chart->DrawnChart())) return drawn;
    if (chart->Chart() == nullptr) return nullptr;
    holder = std::make_unique<CHistoryAdapter>(*chart);
    return holder.get();
}

void CNumbersBridge::ShowStatistics(CChartWindow* chart) {
    if (chart == nullptr) return;
    // Taken from the view before PrintableOf, which may build an adapter in history.
    std::vector<const recording::CLapData*> laps(chart->View().Channels().begin(),
                                                 chart->View().Channels().end());
    // A chart that shows a range says so; the plain window's lap channels count whole.
    std::unique_ptr<CHistoryAdapter> history;
    // history keeps any adapter alive until the dialog has read its range.
    const numbers::IPrintableChart* own = PrintableOf(chart, history);
    numbers::CStatisticsDialog dialog(chart->Document().Title(), laps,
                                      own != nullptr ? own->StatisticsRange() : numbers::SChartRange{},
                                      &frame_);
    dialog.exec();
}

bool CNumbersBridge::PrintActiveChart() {
    CChartWindow* chart = frame_.ActiveChart();
    // Returns false, printing nothing, when no chart is active.
    if (chart == nullptr) return false;
    std::vector<const recording::CLapData*> laps(chart->View().Channels().begin(),
                                                 chart->View().Channels().end());
    numbers::SReportInput input;
    input.title = chart->Document().Title();
    // Fallback picture drawing the lap channels, used when the window offers nothing printable.
    numbers::CLapChannelsChart drawn(laps);
    std::unique_ptr<CHistoryAdapter> history;
    numbers::IPrintableChart* own = PrintableOf(chart, history);
    input.chart = own != nullptr ? own : &drawn;
    // Every row uses the range of the chart being printed, so the printed numbers match the
    // printed picture.
    const numbers::SChartRange range = input.chart->StatisticsRange();
    for (const recording::CLapData* lap : laps) input.rows.push_back(numbers::PrintedRow(*lap, range));
    // The track inset, when the track window shows a layout: the marker where the chart's cursor stands.
    std::optional<numbers::CTrackPrintSource> track;
    if (CTrackBridge* bridge = frame_.TrackBridge();
        bridge != nullptr && bridge->Dock()->isVisible() && bridge->Window()->Layout() != nullptr) {
        // Distances of 65535 or more give no marker on the track inset.
        const std::uint32_t distance = bridge->Window()->Area()->Distance();
        track.emplace(*bridge->Window()->Layout(),
                      distance < 65535 ? std::optional<unsigned>(distance) : std::nullopt);
        // Points into the local optional, which stays alive until Print returns.
        input.track = &*track;
    }
    return printer_.Print(input);
}

}  // namespace kestomir::app
