/*
 * Shows a history chart of a document's view, against time or, for distance histories, distance,
 * and turns keys, mouse, menus and dialogs into calls on a CChartModel. The plot is drawn into
 * cache_ and rebuilt only when dirty_ is set or the size changes. Every paint copies the cache and
 * draws the cursors and cursor text over it, so a cursor move repaints only the old and new cursor
 * strips and the title line. Refresh keeps the model's lap channels in step with the view's. The
 * owner hears of events through optional callbacks, each tested before it is called.
 */
#include "kestomir/charts/ui/HistoryChartWidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRubberBand>

#include "common/UserInteraction.h"
#include "kestomir/charts/LapDistance.h"
#include "kestomir/charts/ui/GroupsDialog.h"
#include "kestomir/charts/ui/LayoutsDialog.h"

namespace kestomir::charts::ui {

namespace {

constexpr const char* kCaption = "Kestomir";

// Only a SpaceHistory document gets a distance axis; every other kind plots against time.
EAxisMode ModeOf(const model::CChartDocument& document) {
    return document.Kind() == model::EChartKind::SpaceHistory ? EAxisMode::Space : EAxisMode::Time;
}

}  // namespace

CHistoryChartWidget::CHistoryChartWidget(model::CChartDocument& document, model::CDocumentView& view,
                                         common::IUserInteraction& ui, model::SKestomirSettings& settings,
                                         QWidget* parent)
    : QWidget(parent),
      document_(document),
      view_(view),
      ui_(ui),
      settings_(settings),
      model_(ModeOf(document)) {
    setObjectName("historyChart");
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouseMoveEvent arrives only while a button is held, which is all the
    // rubber band and the cursor drag need.
    setMouseTracking(false);
    // paintEvent covers every pixel from the cache, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    // True only for an entry that is exactly "auto", which is what the groups dialog writes. It is
    // in place before Refresh adds the first lap channels.
    model_.isAutorange = [this](const std::string& key) {
        const auto it = settings_.autorange.find(key);
        return it != settings_.autorange.end() && it->second == "auto";
    };
    model_.SetParallel(document_.Parallel());
    // The actions must exist before Refresh, because Refresh ends in EnableActions, which uses
    // them.
    CreateActions();
    Refresh();
}

void CHistoryChartWidget::CreateActions() {
    // One row per command: its menu text, its object name and whether it toggles. actions_ maps
    // each command to the action made from its row.
    const struct {
        EChartCommand command;
        const char* text;
        const char* name;
        bool checkable;
    } table[] = {
        {EChartCommand::Configure, "&Configure", "configure", false},
        {EChartCommand::EditLayouts, "Edit Layouts", "editLayouts", false},
        {EChartCommand::ZoomSquare, "Zoom &Square", "zoomSquare", false},
        {EChartCommand::ZoomXAxis, "Zoom &X-Axis", "zoomX", false},
        {EChartCommand::ZoomYAxis, "Zoom &Y-Axis", "zoomY", false},
        {EChartCommand::ReduceZoom, "&Reduce Zoom", "reduceZoom", false},
        {EChartCommand::MagnifyArea, "Magnify Area", "magnifyArea", false},
        {EChartCommand::StatisticInfo, "Statistic &Info", "statisticInfo", false},
        {EChartCommand::NextLap, "&Next", "next", false},
        {EChartCommand::PreviousLap, "&Previous", "previous", false},
        {EChartCommand::BestLap, "&Best", "best", false},
        {EChartCommand::SecondCursor, "Activate Second Cursor", "secondCursor", true},
        {EChartCommand::ParallelMode, "Toggle parallel mode", "parallelMode", true},
        {EChartCommand::InsertLap, "&insert lap", "insertLap", false},
    };
    for (const auto& e : table) {
        auto* a = new QAction(tr(e.text), this);
        a->setObjectName(e.name);
        a->setCheckable(e.checkable);
        actions_[e.command] = a;
    }
    connect(Action(EChartCommand::Configure), &QAction::triggered, this, [this] { ShowGroups(); });
    connect(Action(EChartCommand::EditLayouts), &QAction::triggered, this, [this] { ShowLayouts(); });
    connect(Action(EChartCommand::ZoomSquare), &QAction::triggered, this,
            [this] { StartZoomTool(EZoomType::Square); });
    connect(Action(EChartCommand::ZoomXAxis), &QAction::triggered, this,
            [this] { StartZoomTool(EZoomType::XAxis); });
    connect(Action(EChartCommand::ZoomYAxis), &QAction::triggered, this,
            [this] { StartZoomTool(EZoomType::YAxis); });
    // Magnify Area starts the same square zoom as Zoom Square.
    connect(Action(EChartCommand::MagnifyArea), &QAction::triggered, this,
            [this] { StartZoomTool(EZoomType::Square); });
    connect(Action(EChartCommand::ReduceZoom), &QAction::triggered, this, [this] {
        // Only when ReduceZoom returns true is the plot redrawn and the cursor strips repainted.
        if (model_.ReduceZoom()) {
            Invalidate();
            CursorMoved();
        }
    });
    connect(Action(EChartCommand::StatisticInfo), &QAction::triggered, this, [this] {
        if (onStatistics) onStatistics();
    });
    // Each lap command's move kind and step, passed to onMoveLap: one lap forward, one lap back,
    // or the best lap.
    const std::pair<EChartCommand, std::pair<int, int>> moves[] = {
        {EChartCommand::NextLap, {model::kMoveRelative, 1}},
        {EChartCommand::PreviousLap, {model::kMoveRelative, -1}},
        {EChartCommand::BestLap, {model::kMoveBest, 0}}};
    for (const auto& [command, move] : moves)
        connect(Action(command), &QAction::triggered, this, [this, move = move] {
            if (onMoveLap) onMoveLap(move.first, move.second);
        });
    connect(Action(EChartCommand::SecondCursor), &QAction::toggled, this, [this](bool on) {
        // A second cursor that is switched on starts at the main cursor's position, not where it
        // was last left.
        if (on && !model_.SecondCursorActive()) model_.SetSecondCursor(model_.Cursor());
        model_.SetSecondCursorActive(on);
        CursorMoved();
    });
    connect(Action(EChartCommand::ParallelMode), &QAction::toggled, this, [this](bool on) {
        model_.SetParallel(on);
        // The document keeps the mode too; the constructor reads it back from there.
        document_.SetParallel(on);
        Invalidate();
        EnableActions();
    });
    connect(Action(EChartCommand::InsertLap), &QAction::triggered, this, [this] { InsertLapAtCursor(); });
    // Starts checked when the model, set from the document in the constructor, is in parallel
    // mode.
    Action(EChartCommand::ParallelMode)->setChecked(model_.Parallel());
    EnableActions();
}

QList<QAction*> CHistoryChartWidget::MenuActions() const {
    QList<QAction*> out;
    // The lap moves and Insert lap are left out here: the context menu adds them in a submenu and
    // under a condition.
    for (EChartCommand c : {EChartCommand::Configure, EChartCommand::EditLayouts, EChartCommand::ZoomSquare,
                            EChartCommand::ZoomXAxis, EChartCommand::ZoomYAxis, EChartCommand::ReduceZoom,
                            EChartCommand::MagnifyArea, EChartCommand::StatisticInfo,
                            EChartCommand::SecondCursor, EChartCommand::ParallelMode})
        out.append(Action(c));
    return out;
}

void CHistoryChartWidget::EnableActions() {
    // Reduce Zoom is offered while there is a zoom to go back to.
    Action(EChartCommand::ReduceZoom)->setEnabled(model_.CanReduceZoom());
    // Enabled only once a handler is set. Since the handler may be assigned after construction,
    // this is checked again at every EnableActions call.
    Action(EChartCommand::StatisticInfo)->setEnabled(static_cast<bool>(onStatistics));
}

void CHistoryChartWidget::Refresh() {
    // A lap channel stays while the view shows the same one; a lap move replaces them, and a new one may sit
    // where a freed one was, so each is known by its address together with its values. Frames stay, so the
    // arrangement and edited ranges survive moves from lap to lap.
    auto signature = [](const recording::CLapData* lap) {
        return SLapSignature{lap->values.data(), lap->Count(), lap->lapId, lap->key};
    };
    // The view's channels with their current signatures. A shown lap found here with an equal
    // signature is still the same channel.
    std::map<recording::CLapData*, SLapSignature> keep;
    for (recording::CLapData* lap : view_.Channels()) keep.emplace(lap, signature(lap));
    // A frame whose lap channels are replaced (a move to another lap) keeps the axis it had.
    std::map<CDataFrame*, std::pair<double, double>> replaced;
    // Example: the view swaps lap 3 for lap 4. Lap 3's pointer is missing from keep (or a reused
    // address carries lap 4's data and a different signature), so the bounds of every frame
    // holding it are noted. The channel then leaves the model and shown_, and the loop below adds
    // lap 4.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const auto k = keep.find(it->first);
        if (k == keep.end() || !(k->second == it->second)) {
            for (const auto& frame : model_.Frames())
                if (std::find(frame->Channels().begin(), frame->Channels().end(), it->first) !=
                    frame->Channels().end())
                    replaced.emplace(frame.get(), std::pair{frame->bottom, frame->top});
            model_.RemoveLapChannel(*it->first);
            // erase returns the next element, so iteration carries on past the removed one.
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (recording::CLapData* lap : view_.Channels()) {
        // Channels that are still shown and unchanged are not added a second time.
        if (shown_.count(lap) != 0) continue;
        // A distance chart needs the distance; a time chart uses it for the track map's marker, so only the
        // distance chart says when there is none.
        std::string message;
        if (!EnsureDistance(*lap, &message) && model_.Mode() == EAxisMode::Space) {
            const std::string warned = lap->basePath.string() + "|" + std::to_string(lap->lapId);
            // Warned once per lap file and lap number for the widget's life; later refreshes of
            // the same lap stay silent.
            if (distanceWarned_.insert(warned).second)
                ui_.Message(message, kCaption, common::EButtons::Ok, common::EIcon::Warning);
        }
        // Added even when the distance is missing; only the warning depends on it.
        model_.AddLapChannel(*lap);
        shown_.emplace(lap, signature(lap));
    }
    // Written back after the additions, so whatever adding the new channels did to these frames'
    // bounds, they end with the axis they had before the move.
    for (const auto& [frame, range] : replaced) {
        frame->bottom = range.first;
        frame->top = range.second;
    }
    Invalidate();
    EnableActions();
}

void CHistoryChartWidget::Invalidate() {
    // The next paintEvent rebuilds the cached plot; update schedules a repaint of the whole
    // widget.
    dirty_ = true;
    update();
}

SChartPaintOptions CHistoryChartWidget::PaintOptions() const {
    SChartPaintOptions o;
    o.print = print_;
    const model::CLapObj* active = document_.ActiveLap();
    const recording::CLapData* activeLap = active ? active->FirstLapChannel() : nullptr;
    o.title = model_.LapInfoText(activeLap);
    // A time chart needs an active lap: without one the plot shows only this text and no cursors
    // are drawn. A distance chart draws without one.
    if (model_.Mode() == EAxisMode::Time && activeLap == nullptr) o.message = kActiveLapRequiredText;
    return o;
}

void CHistoryChartWidget::SetBlackAndWhite(bool on) {
    print_ = on;
    Invalidate();
}

std::uint32_t CHistoryChartWidget::CursorDistance() const {
    const recording::CLapData* lap = view_.LapChannel();
    // Without a lap channel in the view the answer is kNoDistance.
    return lap == nullptr ? kNoDistance : model_.CursorDistance(*lap);
}

void CHistoryChartWidget::paintEvent(QPaintEvent* event) {
    const SChartPaintOptions options = PaintOptions();
    if (dirty_ || cache_.size() != size()) {
        // expandedTo keeps the cache at least one pixel in each direction, so a zero-sized widget
        // never paints into a null image.
        cache_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        // The title line is always reserved, even with an empty title, because the cursor text is
        // drawn at its right end.
        model_.SetPlotRect(PlotRectFor(model_, cache_.size(), true));
        const auto rects = model_.FrameRects();
        const auto visible = model_.VisibleFrames();
        // Each visible frame's band is stored on the frame itself as the plot is laid out.
        for (std::size_t i = 0; i < visible.size() && i < rects.size(); ++i)
            visible[i]->rectangle = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        QPainter cachePainter(&cache_);
        // Only the plot goes into the cache; the cursors are drawn on the widget at every paint.
        PaintChart(cachePainter, model_, cache_.size(), options);
        dirty_ = false;
        // Counts rebuilds of the cache.
        ++cacheRedraws_;
    }
    QPainter painter(this);
    // A cursor step repaints a few strips: copied in small pieces; a whole repaint in one copy.
    if (event->region().rectCount() == 1 && event->region().boundingRect().contains(rect()))
        painter.drawImage(0, 0, cache_);
    else
        BlitRegion(painter, cache_, event->region());
    // Copying the strips from the cache wiped the cursors drawn before, so drawing them over the
    // copy leaves exactly one of each.
    PaintCursors(painter, model_, size(), options);
    // Remembered so that the next cursor move also repaints where these were drawn.
    drawnCursor_ = model_.CursorColumn();
    drawnSecondCursor_ = model_.SecondCursorColumn();
}

void CHistoryChartWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt repaints after a resize; the flag makes that paint rebuild the cache.
    dirty_ = true;
}

QRegion CHistoryChartWidget::CursorRegion() const {
    // The title line across the whole width, where the cursor text changes with every move.
    QRegion region(QRect(0, 0, width(), kTitleHeight));
    // Old and new columns of both cursors. Each one present adds a full-height strip centred on
    // it: a cursor at x = 100 covers 100 − kCursorHalfWidth to 100 + kCursorHalfWidth.
    for (const std::optional<int>& x :
         {drawnCursor_, drawnSecondCursor_, model_.CursorColumn(), model_.SecondCursorColumn()})
        if (x) region += QRect(*x - kCursorHalfWidth, 0, 2 * kCursorHalfWidth + 1, height());
    return region;
}

void CHistoryChartWidget::CursorMoved() {
    // Only where the cursors were and are now: the rest of the cached plot stays on the screen.
    update(CursorRegion());
    if (onCursorMoved) onCursorMoved();
}

void CHistoryChartWidget::keyPressEvent(QKeyEvent* event) {
    EChartKey key;
    switch (event->key()) {
        case Qt::Key_Left:
            key = EChartKey::Left;
            break;
        case Qt::Key_Right:
            key = EChartKey::Right;
            break;
        case Qt::Key_Up:
            key = EChartKey::Up;
            break;
        case Qt::Key_Down:
            key = EChartKey::Down;
            break;
        default:
            // Other keys go to QWidget's handler, which leaves them for the parent.
            QWidget::keyPressEvent(event);
            return;
    }
    const SZoomElem before = model_.Zoom();
    // Shift and Control reach the model as two flags; any other modifier is ignored.
    model_.PressKey(key, event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
    // Only a changed range draws the plot again; a cursor step draws over the cache.
    if (!(model_.Zoom() == before)) Invalidate();
    // A key may have zoomed, which changes whether Reduce Zoom has anything to go back to.
    EnableActions();
    CursorMoved();
}

void CHistoryChartWidget::StartZoomTool(EZoomType type) {
    model_.SetZoomType(type);
    // While zoomTool_ is set, left presses draw a rubber band, the right button cycles the zoom
    // type, and no context menu opens.
    zoomTool_ = true;
    UpdateZoomCursor();
    if (onStatus) onStatus(tr(kZoomStatusText));
}

void CHistoryChartWidget::StopZoomTool() {
    zoomTool_ = false;
    unsetCursor();
    if (onStatus) onStatus(QString());
}

void CHistoryChartWidget::UpdateZoomCursor() {
    switch (model_.ZoomType()) {
        case EZoomType::Square:
            setCursor(Qt::CrossCursor);
            break;
        case EZoomType::XAxis:
            setCursor(Qt::SizeHorCursor);
            break;
        case EZoomType::YAxis:
            setCursor(Qt::SizeVerCursor);
            break;
    }
}

void CHistoryChartWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The right button cycles through the zoom types, and the mouse cursor shape follows.
    if (event->button() == Qt::RightButton && zoomTool_) {
        model_.StepZoomType();
        UpdateZoomCursor();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (zoomTool_) {
        bandStart_ = at;
        // Created on the first zoom, then hidden and reused for later ones.
        if (rubberBand_ == nullptr) rubberBand_ = new QRubberBand(QRubberBand::Rectangle, this);
        rubberBand_->setGeometry(QRect(at, QSize()));
        rubberBand_->show();
        return;
    }
    // A press that grabs the cursor starts a drag, which mouseMoveEvent follows until release.
    // Otherwise CursorMoved runs only when ClickAt returns true.
    if (model_.GrabsCursor(at.x(), at.y())) {
        dragCursor_ = true;
        return;
    }
    if (model_.ClickAt(at.x(), at.y())) CursorMoved();
}

void CHistoryChartWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (rubberBand_ != nullptr && rubberBand_->isVisible()) {
        // normalized lets the band grow in any direction: from a start of (200,150) to (120,90) it
        // spans (120,90) to (200,150).
        rubberBand_->setGeometry(QRect(bandStart_, at).normalized());
        return;
    }
    if (dragCursor_) {
        const SPlotRect& plot = model_.Plot();
        // x is kept within the plot. The max keeps the upper bound no smaller than the lower one
        // when the plot has no width, as std::clamp requires.
        const int x = std::clamp(at.x(), plot.left, std::max(plot.left, plot.right));
        model_.SetCursor(model_.ColumnToCoordinate(x));
        CursorMoved();
    }
}

void CHistoryChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (rubberBand_ != nullptr && rubberBand_->isVisible() && event->button() == Qt::LeftButton) {
        rubberBand_->hide();
        // The band's corners go to the model as pressed and released; the plot is redrawn only
        // when ZoomToRect returns true.
        if (model_.ZoomToRect(bandStart_.x(), bandStart_.y(), at.x(), at.y())) {
            Invalidate();
            CursorMoved();
        }
        // The tool ends after one band, whether or not it zoomed.
        StopZoomTool();
        EnableActions();
        return;
    }
    // Any other release ends a cursor drag.
    dragCursor_ = false;
}

void CHistoryChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (onValuesWindow) onValuesWindow();
        return;
    }
    // A left double click acts as a second press, so it can move or grab the cursor as a single
    // click does.
    mousePressEvent(event);
}

bool CHistoryChartWidget::OverLapData(const QPoint& at) const {
    const SPlotRect& plot = model_.Plot();
    if (at.x() < plot.left || at.x() > plot.right || at.y() < plot.top || at.y() > plot.bottom) return false;
    const model::CLapObj* active = document_.ActiveLap();
    return active != nullptr && active->FirstLapChannel() != nullptr && !view_.Channels().empty();
}

void CHistoryChartWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (zoomTool_) return;  // the right button steps the zoom type meanwhile
    QMenu menu(this);
    for (QAction* a : MenuActions()) menu.addAction(a);
    QMenu* lap = menu.addMenu(tr("&Lap"));
    for (EChartCommand c : {EChartCommand::NextLap, EChartCommand::PreviousLap, EChartCommand::BestLap})
        lap->addAction(Action(c));
    // Insert lap is offered only over the plot, with an active lap that has a channel and a view
    // that shows channels.
    if (OverLapData(event->pos())) {
        menu.addSeparator();
        menu.addAction(Action(EChartCommand::InsertLap));
    }
    menu.exec(event->globalPos());
}

void CHistoryChartWidget::ShowGroups() {
    CGroupsDialog dialog(model_, settings_, ui_, this);
    dialog.exec();
    // Redrawn whether or not the dialog ended with Ok, because visibility, names and the auto flag
    // changed in the model while it was open.
    Invalidate();
}

void CHistoryChartWidget::ShowLayouts() {
    CLayoutsDialog dialog(model_, settings_.layoutFolder, ui_, this);
    dialog.exec();
    if (dialog.Loaded()) {
        // The layout's frames took the lap channels of their keys with the stored axes; the others get
        // frames of their own.
        for (const auto& [lap, sig] : shown_) {
            bool placed = false;
            for (const auto& frame : model_.Frames())
                for (const recording::CLapData* c : frame->Channels()) placed = placed || c == lap;
            if (!placed) model_.AddLapChannel(*lap);
        }
    }
    Invalidate();
}

bool CHistoryChartWidget::InsertLapAtCursor() {
    // The document says so itself when no lap is active, as every command that needs one does.
    const model::CLapObj* active = document_.RequireActiveLap();
    if (active == nullptr) return false;
    const recording::CLapData* lap = active->FirstLapChannel();
    if (lap == nullptr) {
        ui_.Message("GetActiveLap returned false", "Error", common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    std::string message;
    // On failure the model's own reason is shown and false is returned.
    if (!model_.InsertLap(*lap, &message)) {
        ui_.Message(message, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    // The owner is told only after a successful insert.
    if (onLapInserted) onLapInserted();
    return true;
}

}  // namespace kestomir::charts::ui
