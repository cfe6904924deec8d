/*
 * Builds the map page window, a Qt widget that places an editable main grid, a hidden read-only
 * alternative grid, a breakpoint chart, a 3D graph panel and a side panel of script controls
 * around one CMapPageModel owned by the base window. Toolbar actions and page keys reach the page
 * model through RunCommand, CMapEditCommands or the map file helpers. RefreshView then pulls the
 * model's state back into the grid models, chart, graph and action states, and ResetView does the
 * same after shape changes while also resizing and re-laying out. Selection is mirrored both ways
 * between the Qt selection model and the page's selection, and a flag stops each side echoing the
 * other. The page model calls back through SMapPageCallbacks to pause the page timer, schedule a
 * delayed write flush and refresh, and the destructor clears those callbacks before the widgets
 * go.
 */
#include "vantor/pages/map/MapPageWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/ControlWidgets.h"
#include "vantor/pages/map/BreakpointChart.h"
#include "vantor/pages/map/MapCellDelegate.h"
#include "vantor/pages/map/MapExport.h"
#include "vantor/pages/map/MapFile.h"
#include "vantor/pages/map/MapGraphPanel.h"
#include "vantor/pages/map/MapGridModel.h"
#include "vantor/pages/map/MapLayout.h"

namespace vantor::pages {

namespace {

// Creates a table view whose headers neither highlight nor resize by themselves, so every section
// size comes from ApplySizes. It allows multi-cell selection and starts editing on a double click,
// the edit key or any typed key.
QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setModel(model);
    // Grid row 0 and column 0 (label and breakpoints) are shown by the view's own headers, which
    // stay in place while the cells scroll; the model's row 0 and column 0 are hidden in the cells.
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum section size of 0 lets the small widths and heights set by ApplySizes take effect
    // instead of being raised to the style's minimum.
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->verticalHeader()->setMinimumSectionSize(0);
    // Disabling the corner button removes select-all on click; the window's event filter still
    // paints the table label on it.
    view->setCornerButtonEnabled(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setGridStyle(Qt::SolidLine);
    view->setStyleSheet("QTableView { gridline-color: #c9ced8; border: 1px solid #9aa3b2; }");
    view->setWordWrap(false);
    return view;
}

}  // namespace

CMapPageWindow::CMapPageWindow(ecu::SScriptContext& context, IPageSite* site, QWidget* parent)
    : CPageWindow(EPageClass::Map, std::make_unique<CMapPageModel>(context, site), parent),
      context_(context) {
    // Relies on Model() returning the CMapPageModel handed to the base constructor just above;
    // page_ is a plain pointer into it.
    page_ = static_cast<CMapPageModel*>(Model());
    commands_ = std::make_unique<CMapEditCommands>(*page_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(this);
    toolbar2_ = new QToolBar(this);
    // Both toolbars get the same small font and style and are stacked in this order above the map
    // area, which takes all remaining height through its stretch of 1.
    for (QToolBar* bar : {toolbar_, toolbar2_}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font = bar->font();
        font.setPixelSize(11);
        bar->setFont(font);
        bar->setStyleSheet("QToolBar { border-bottom: 1px solid #d5d9e0; spacing: 2px; }");
        layout->addWidget(bar);
    }
    area_ = new QWidget(this);
    layout->addWidget(area_, 1);

    gridModel_ = new CMapGridModel(*page_, CMapGridModel::EKind::Main, this);
    altModel_ = new CMapGridModel(*page_, CMapGridModel::EKind::Alternative, this);
    // A stored bGRIDCOLOUR of exactly 1 turns cell colouring off; any other value, or no settings
    // store at all, leaves colouring on.
    if (context_.settings != nullptr)
        gridModel_->SetColoursDisabled(context_.settings->ReadNumber(common::kVantorKey, "bGRIDCOLOUR") == 1);
    grid_ = MakeGrid(area_, gridModel_);
    delegate_ = new CMapCellDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    grid_->installEventFilter(this);
    altGrid_ = MakeGrid(area_, altModel_);
    // The alternative grid never starts an editor and stays hidden until SwapGrids (F6) shows it
    // in place of the main grid.
    altGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    altGrid_->installEventFilter(this);
    altGrid_->hide();
    // The corner above the row breakpoints shows the label.
    for (QTableView* view : {grid_, altGrid_})
        if (auto* corner = view->findChild<QAbstractButton*>()) corner->installEventFilter(this);
    // Only the main grid's selection is mirrored into the page. Both signals call
    // SelectionFromView, which does nothing while SelectionToView is writing, so a programmatic
    // selection change is not read back.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionFromView(); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionFromView(); });

    chart_ = new CBreakpointChart(area_);
    graph_ = new CMapGraphPanel(*page_, context_.settings, true, area_);
    // A cell picked in the 3D graph becomes the grid selection; extend adds the cell to the
    // selection instead of replacing it.
    connect(graph_, &CMapGraphPanel::cellPicked, this,
            [this](int row, int column, bool extend) { SelectPickedCell(row, column, extend); });

    sidePanel_ = new QGroupBox(area_);
    sidePanel_->setTitle(QString::fromStdString("Map"));
    panelBody_ = new QWidget(sidePanel_);
    const SControlFonts fonts =
        context_.settings != nullptr ? ScriptControlFonts(*context_.settings) : SControlFonts{};
    controls_ = std::make_unique<CControlWidgets>(*page_, *panelBody_, fonts);
    // The control widgets observe the page model, which is why the destructor detaches the
    // observer before it resets controls_.
    page_->SetObserver(controls_.get());

    // BuildToolBar must run before the settings block below, because it creates lockTrace_.
    BuildToolBar();

    // Single-shot and restarted by every writeQueued callback, so a burst of queued writes is
    // flushed once, kWriteDelayMs after the last one.
    writeTimer_.setSingleShot(true);
    connect(&writeTimer_, &QTimer::timeout, this, [this] {
        // The shape is taken before the flush so a change made by FlushWrites leads to a full
        // ResetView rather than only a refresh.
        const int rows = page_->Table().Rows();
        const int columns = page_->Table().Columns();
        page_->FlushWrites();
        // A loaded map file reloads the page: its shape may have changed.
        if (rows != page_->Table().Rows() || columns != page_->Table().Columns()) ResetView();
        RefreshView();
    });

    SMapPageCallbacks callbacks;
    // Pauses nest through pauseDepth_. Only the outermost stop records whether the timer was
    // running and stops it. Only the matching last start restarts it, and only if it had been
    // running. For example, stop, stop, start, start moves the depth 1, 2, 1, 0 and restarts at
    // the final start. A start at depth 0 is ignored.
    callbacks.stopPageTimer = [this] {
        if (pauseDepth_++ == 0) {
            resumeAfterPause_ = IsPageTimerRunning();
            StopTimer1();
        }
    };
    callbacks.startPageTimer = [this] {
        if (pauseDepth_ > 0 && --pauseDepth_ == 0 && resumeAfterPause_) StartTimer1(TimerPeriod());
    };
    callbacks.writeQueued = [this] { writeTimer_.start(kWriteDelayMs); };
    callbacks.tableChanged = [this] { RefreshView(); };
    callbacks.selectionMoved = [this] { SelectionToView(); };
    page_->SetCallbacks(std::move(callbacks));

    if (context_.settings != nullptr) {
        const bool lock = context_.settings->ReadNumber(common::kVantorKey, "LockTraceCell") != 0;
        page_->SetLockTraceCell(lock);
        // setChecked emits toggled when the state changes, so the handler from BuildToolBar writes
        // the same value back to the page and the store.
        lockTrace_->setChecked(lock);
    }
    resize(1100, 700);
}

// The write timer is stopped and the model's observer and callbacks are cleared first, so the page
// model cannot call into this window while it is being torn down.
CMapPageWindow::~CMapPageWindow() {
    writeTimer_.stop();
    page_->SetObserver(nullptr);
    page_->SetCallbacks({});
    controls_.reset();
    // The page model goes with the base, before the child widgets: the grids (whose headers ask the
    // grid models for sizes while they hide) and their models must go first.
    delete grid_;
    delete altGrid_;
    grid_ = altGrid_ = nullptr;
    delete gridModel_;
    delete altModel_;
    gridModel_ = altModel_ = nullptr;
}

// The add helper appends an action labelled by MapCommandText to whichever bar toolbar_ currently
// names, keeps the command id in its data and in actions_, and routes its trigger to RunCommand.
// The hint text only goes into the tooltip; no shortcut is bound, and the keys themselves are
// handled by PreTranslatePageKey.
void CMapPageWindow::BuildToolBar() {
    auto add = [this](int command, const QString& shortcutHint = {}) {
        QAction* action = toolbar_->addAction(QString::fromUtf8(MapCommandText(command)));
        action->setData(command);
        if (!shortcutHint.isEmpty()) action->setToolTip(action->text() + " (" + shortcutHint + ")");
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        actions_[command] = action;
        return action;
    };
    operand_ = new QLineEdit(toolbar_);
    operand_->setText("0");
    operand_->setMaximumWidth(70);
    operand_->setMaxLength(32);
    operand_->setToolTip(MapCommandText(kCmdOperand));
    operand_->setAccessibleName(MapCommandText(kCmdOperand));
    toolbar_->addWidget(operand_);
    // Every edit of the operand is passed to the commands object, and the action states are
    // rechecked because the operand can change whether arithmetic is enabled.
    connect(operand_, &QLineEdit::textChanged, this, [this](const QString& text) {
        commands_->SetOperandText(text.toStdString());
        UpdateCommandStates();
    });
    add(kCmdAdd, "PageUp steps");
    add(kCmdSubtract, "PageDown steps");
    add(kCmdMultiply);
    add(kCmdDivide);
    toolbar_->addSeparator();
    add(kCmdInterpolateColumns);
    add(kCmdInterpolateRows);
    add(kCmdSmooth);
    // The second row: history, modes and breakpoints, clipboard.
    std::swap(toolbar_, toolbar2_);
    add(kCmdUndo, "Ctrl+Z");
    add(kCmdRedo, "Ctrl+R");
    add(kCmdResetMap);
    add(kCmdClearBold);
    toolbar_->addSeparator();
    auto* table = add(kCmdTableMode, "F11");
    table->setText("Table");
    auto* rows = add(kCmdRowMode, "F9");
    rows->setText("Row Breakpoints");
    auto* columns = add(kCmdColumnMode, "F8");
    columns->setText("Column Breakpoints");
    // The mode actions are checkable, but their checked state is set from the page mode in
    // UpdateCommandStates, so they behave as one exclusive group.
    for (QAction* mode : {table, rows, columns}) mode->setCheckable(true);
    add(kCmdInsertBreakpoint);
    add(kCmdDeleteBreakpoint);
    toolbar_->addSeparator();
    add(kCmdCopy, "Ctrl+C");
    add(kCmdPaste, "Ctrl+V");
    toolbar_->addSeparator();
    lockTrace_ = new QCheckBox(QString::fromUtf8(MapCommandText(kCmdLockTraceCell)), toolbar_);
    toolbar_->addWidget(lockTrace_);
    std::swap(toolbar_, toolbar2_);
    // Toggling the lock updates the page and, when there is a settings store, persists the choice
    // as 1 or 0 under LockTraceCell.
    connect(lockTrace_, &QCheckBox::toggled, this, [this](bool on) {
        page_->SetLockTraceCell(on);
        if (context_.settings != nullptr)
            context_.settings->WriteNumber(common::kVantorKey, "LockTraceCell", on ? 1 : 0);
    });
    UpdateCommandStates();
}

// Returns null for command ids that have no toolbar action, such as the operand field and the lock
// checkbox.
QAction* CMapPageWindow::Action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void CMapPageWindow::RunCommand(int command) {
    // A disabled action blocks its command here even when the command comes from a key. Ids
    // without an action are not checked.
    if (QAction* action = Action(command); action != nullptr && !action->isEnabled()) return;
    switch (command) {
        case kCmdAdd:
            commands_->Add();
            break;
        case kCmdSubtract:
            commands_->Subtract();
            break;
        case kCmdMultiply:
            commands_->Multiply();
            break;
        case kCmdDivide:
            commands_->Divide();
            break;
        case kCmdInterpolateColumns:
            commands_->InterpolateColumns();
            break;
        case kCmdInterpolateRows:
            commands_->InterpolateRows();
            break;
        case kCmdSmooth:
            commands_->Smooth();
            break;
        case kCmdUndo:
            commands_->Undo();
            break;
        case kCmdRedo:
            commands_->Redo();
            break;
        case kCmdResetMap:
            commands_->ResetMap();
            break;
        case kCmdClearBold:
            commands_->ClearBold();
            break;
        // Inserting or deleting a breakpoint, and switching mode, can change the grid's shape, so
        // these cases rebuild the view with ResetView.
        case kCmdInsertBreakpoint:
            commands_->InsertBreakpoint();
            ResetView();
            break;
        case kCmdDeleteBreakpoint:
            commands_->DeleteBreakpoint();
            ResetView();
            break;
        case kCmdTableMode:
            page_->SetMode(kMapModeTable);
            ResetView();
            break;
        case kCmdRowMode:
            page_->SetMode(kMapModeRowBreakpoints);
            ResetView();
            break;
        case kCmdColumnMode:
            page_->SetMode(kMapModeColumnBreakpoints);
            ResetView();
            break;
        case kCmdCopy:
            CopyToClipboard();
            break;
        case kCmdPaste:
            PasteFromClipboard();
            break;
        // An unknown command returns before RefreshView.
        default:
            return;
    }
    // Each handled command ends with a refresh. For the cases above that already called ResetView,
    // this is a second refresh.
    RefreshView();
}

// ---------------------------------------------------------------------------------------------

bool CMapPageWindow::PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) {
    // Returns true when the key was consumed. The first switch acts on keys regardless of Ctrl,
    // and the second handles only Ctrl chords. PageUp and PageDown step the selected cells up or
    // down, with Shift and Ctrl passed through to Step.
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            commands_->Step(key == Qt::Key_PageUp, shift, ctrl);
            RefreshView();
            return true;
        case Qt::Key_F8:
            RunCommand(kCmdColumnMode);
            return true;
        case Qt::Key_F9:
            RunCommand(kCmdRowMode);
            return true;
        case Qt::Key_F11:
            RunCommand(kCmdTableMode);
            return true;
        case Qt::Key_F5:
            ReloadPage();
            return true;
        case Qt::Key_F6:
            SwapGrids();
            return true;
        case Qt::Key_F7:
            ClearAltGrid();
            return true;
        case Qt::Key_F4:
            // Only Shift+F4 resets the row and column sizes to the table's defaults; plain F4 is
            // left for others to handle.
            if (!shift) return false;
            page_->Table().ResetSizes();
            ApplySizes();
            return true;
        case Qt::Key_Space:
            // Space with no modifier selects the trace cell; with any modifier the key is not
            // consumed.
            if (modifiers != Qt::NoModifier) return false;
            page_->SelectTraceCell();
            return true;
        default:
            break;
    }
    if (!ctrl) return false;
    switch (key) {
        case Qt::Key_Z:
            RunCommand(kCmdUndo);
            return true;
        case Qt::Key_R:
            RunCommand(kCmdRedo);
            return true;
        case Qt::Key_C:
        // Ctrl+X only copies, like Ctrl+C, and goes straight to CopyToClipboard without a refresh.
        case Qt::Key_X:
            CopyToClipboard();
            return true;
        case Qt::Key_V:
            RunCommand(kCmdPaste);
            return true;
        case Qt::Key_Q:
            commands_->RequestQuickMap();
            RefreshView();
            return true;
        case Qt::Key_S:
        case Qt::Key_L:
        case Qt::Key_D:
        case Qt::Key_T:
        case Qt::Key_Y:
            // Ctrl+S, L, D, T and Y map to the save, load, export, group-load and group-save
            // commands in RunFileCommand.
            RunFileCommand(key);
            return true;
        default:
            return false;
    }
}

void CMapPageWindow::RunFileCommand(int key) {
    // Without a user-interaction object no file command runs, and no refresh happens either.
    if (context_.ui == nullptr) return;
    common::IUserInteraction& ui = *context_.ui;
    switch (key) {
        case Qt::Key_S:
            CMapFile::SaveCommand(*page_, ui);
            break;
        case Qt::Key_L:
            CMapFile::LoadCommand(*page_, ui);
            break;
        case Qt::Key_D:
            CMapExport::ExportCommand(*page_, ui);
            // Only export is followed by a view reset here; other shape changes are caught by
            // RefreshView's row-count check or by the write timer's check.
            ResetView();
            break;
        case Qt::Key_T:
            CMapFile::GroupLoadCommand(*page_, ui);
            break;
        case Qt::Key_Y:
            CMapFile::GroupSaveCommand(*page_, ui);
            break;
        default:
            break;
    }
    RefreshView();
}

bool CMapPageWindow::eventFilter(QObject* watched, QEvent* event) {
    // Paints the corner button of either grid, which is a child of the view, as a bold header
    // showing the table label. Returning true skips the button's own painting.
    if (event->type() == QEvent::Paint && watched->parent() != nullptr &&
        (watched->parent() == grid_ || watched->parent() == altGrid_)) {
        if (auto* corner = qobject_cast<QAbstractButton*>(watched)) {
            QPainter painter(corner);
            QStyleOptionHeader option;
            option.initFrom(corner);
            // The corner button is disabled (no select-all click) but its label reads as a header.
            option.state |= QStyle::State_Enabled;
            // Uses the active colour group so the corner is not drawn greyed out like a disabled
            // widget.
            option.palette.setCurrentColorGroup(QPalette::Active);
            option.rect = corner->rect();
            option.position = QStyleOptionHeader::OnlyOneSection;
            option.textAlignment = Qt::AlignCenter;
            option.text = QString::fromStdString(page_->Table().Label());
            QFont font = corner->font();
            font.setBold(true);
            painter.setFont(font);
            corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
            return true;
        }
    }
    // Keys pressed on either grid are tried as page keys first; anything not consumed goes on to
    // the base filter.
    if ((watched == grid_ || watched == altGrid_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // While a cell is being edited its editor has the keys; the grid itself gets the page keys.
        if (PreTranslatePageKey(key->key(), key->modifiers())) return true;
    }
    return CPageWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Page operations

void CMapPageWindow::ActivatePage() {
    // Lays the page out again on activation as well as on resize.
    CPageWindow::ActivatePage();
    RelayoutPage();
}

// Sizes the side panel to a quarter of the area's width, at least 120 and at most kSidePanelWidth,
// plus 7 pixels of gap. For example, a 400 pixel area gives max(100, 120) = 120 unless
// kSidePanelWidth is smaller, which leaves a map width of 400 - 120 - 7 = 273.
void CMapPageWindow::RelayoutPage() {
    const int width = area_->width();
    const int height = area_->height();
    const int panelWidth = std::min(kSidePanelWidth, std::max(width / 4, 120));
    const int mapWidth = std::max(width - panelWidth - 7, 0);
    // The grid's natural size is 2 pixels plus the visible header and every data column's width,
    // and likewise for rows below.
    int formRight = 2 + (grid_->verticalHeader()->isVisibleTo(grid_) ? grid_->verticalHeader()->width() : 0);
    for (int c = 1; c <= page_->Table().Columns(); ++c) formRight += grid_->columnWidth(c);
    int formBottom =
        2 + (grid_->horizontalHeader()->isVisibleTo(grid_) ? grid_->horizontalHeader()->height() : 0);
    for (int r = 1; r <= page_->Table().Rows(); ++r) formBottom += grid_->rowHeight(r);
    int gridRight = 0, chartTop = 0;
    // Saved GridRectRight and ChartRectTop values steer ComputeMapLayout; without a settings store
    // both stay 0.
    if (context_.settings != nullptr) {
        gridRight = static_cast<int>(context_.settings->ReadNumber(common::kVantorKey, "GridRectRight"));
        chartTop = static_cast<int>(context_.settings->ReadNumber(common::kVantorKey, "ChartRectTop"));
    }
    // The natural size of an empty page still leaves room for the chart.
    formRight = std::max(formRight, 300);
    // Keeps the grid between 120 pixels tall and 180 less than the area. A 700 pixel area clamps
    // to 120..520; below 300 pixels the range collapses to exactly 120.
    formBottom = std::clamp(formBottom, 120, std::max(height - 180, 120));
    const SMapLayout layout = ComputeMapLayout(mapWidth, height, gridRight, chartTop, formRight, formBottom);
    // All layout rectangles are shifted by a 4 pixel margin. Both grids share one rectangle
    // because only one of them is visible at a time.
    const QRect gridRect(layout.grid.left + 4, layout.grid.top + 4, layout.grid.Width(),
                         layout.grid.Height());
    grid_->setGeometry(gridRect);
    altGrid_->setGeometry(gridRect);
    // The chart takes the width under both the grid and the 3D graph.
    chart_->setGeometry(4, layout.chart.top + 4, std::max(layout.graph.right - 4, layout.chart.Width()),
                        layout.chart.Height());
    graph_->setGeometry(layout.graph.left + 4, 4, std::max(layout.graph.Width() - 4, 0),
                        layout.graph.Height());
    // The side panel sits against the right edge with a 4 pixel margin, and the page model is told
    // its size so the script controls fit inside it.
    sidePanel_->setGeometry(width - panelWidth - 4, 4, panelWidth, std::max(height - 8, 0));
    panelBody_->setGeometry(0, 0, panelWidth, std::max(height - 8, 0));
    page_->SidePanel().SetPanelSize(panelWidth, std::max(height - 8, 0));
}

void CMapPageWindow::resizeEvent(QResizeEvent* event) {
    CPageWindow::resizeEvent(event);
    RelayoutPage();
}

void CMapPageWindow::ShowScriptHelp() {
    // Shows help only when a script state exists and there is a user interface to show it.
    if (!page_->HasState() || context_.ui == nullptr) return;
    const std::string text = page_->ScriptHelp();
    context_.ui->Message(text, "Vantor - map help ");
}

// The period argument is ignored; the timer always runs at TimerPeriod().
void CMapPageWindow::StartPageTimer(int) { StartTimer1(TimerPeriod()); }
void CMapPageWindow::StopPageTimer() { StopTimer1(); }

void CMapPageWindow::RefreshPage() {
    // Only a page that needs it is refreshed, rebuilt and has its timer restarted, but the
    // page-current signal is always emitted.
    if (page_->RefreshNeeded()) {
        page_->Refresh(true);
        ResetView();
        StartPageTimer(0);
    }
    emit pageBecameCurrent(this);
}

void CMapPageWindow::ReloadPage() {
    // The delayed flush is cancelled before the model reloads, so it cannot fire on the reloaded
    // page.
    writeTimer_.stop();
    page_->ReloadPage();
    ResetView();
}

bool CMapPageWindow::LoadScript() {
    // The side panel size is set before the script loads. The height is at least 400 so the
    // controls have room even when the area has not been laid out yet.
    page_->SidePanel().SetPanelSize(std::min(kSidePanelWidth, std::max(area_->width() / 4, 120)),
                                    std::max(area_->height() - 8, 400));
    const bool loaded = page_->LoadScript();
    // The first visible cell is selected and the view rebuilt whether or not the load succeeded;
    // the load result is only returned.
    page_->SelectFirstVisibleCell();
    ResetView();
    return loaded;
}

// Each tick advances the page model and the graph, then redraws the chart with the trace cell and
// rechecks command states, so enablement follows live data.
void CMapPageWindow::OnPageTimer() {
    page_->TimerTick();
    graph_->Tick();
    chart_->SetView(page_->ChartView(), page_->HasTraceCell());
    UpdateCommandStates();
}

// ---------------------------------------------------------------------------------------------
// View

void CMapPageWindow::ApplySizes() {
    // A table row height of 0 hides the row in both grids. Visible rows get 4 pixels of padding
    // and columns get 6.
    const auto& table = page_->Table();
    for (int r = 0; r <= table.Rows(); ++r) {
        const int height = table.GridRowHeight(r);
        grid_->setRowHidden(r, height == 0);
        altGrid_->setRowHidden(r, height == 0);
        if (height > 0) {
            grid_->setRowHeight(r, height + 4);
            altGrid_->setRowHeight(r, height + 4);
        }
    }
    // The header column is wide enough for the label and the row breakpoints.
    const QFontMetrics metrics(grid_->font());
    // The header column must fit the label and every row breakpoint text plus 14 pixels, capped at
    // 160. For example, a 50 pixel label and an 80 pixel widest row header give 94, so a column-0
    // width of 40 becomes max(40, 94 - 6) = 88 and is shown as 94.
    int headerWidth = metrics.horizontalAdvance(QString::fromStdString(table.Label())) + 14;
    for (int r = 0; r < table.Rows(); ++r)
        headerWidth =
            std::max(headerWidth, metrics.horizontalAdvance(QString::fromStdString(table.RowHeader(r))) + 14);
    for (int c = 0; c <= table.Columns(); ++c) {
        int width = table.GridColumnWidth(c);
        if (c == 0 && width > 0) width = std::max(width, std::min(headerWidth, 160) - 6);
        grid_->setColumnHidden(c, width == 0);
        altGrid_->setColumnHidden(c, width == 0);
        if (width > 0) {
            grid_->setColumnWidth(c, width + 6);
            altGrid_->setColumnWidth(c, width + 6);
        }
    }
    // Row 0 and column 0 live in the fixed headers: the header row's height and the header
    // column's width are the headers' sizes, and a hidden header row or column hides its header.
    const int headerRow = table.GridRowHeight(0);
    const int headerColumn = table.GridColumnWidth(0);
    for (QTableView* view : {grid_, altGrid_}) {
        // Hiding is only asked for when the model has rows or columns, so an empty model is left
        // alone.
        if (view->model()->rowCount() > 0) view->setRowHidden(0, true);
        if (view->model()->columnCount() > 0) view->setColumnHidden(0, true);
        view->horizontalHeader()->setVisible(headerRow > 0);
        view->verticalHeader()->setVisible(headerColumn > 0);
        if (headerRow > 0) view->horizontalHeader()->setFixedHeight(headerRow + 4);
        if (headerColumn > 0)
            view->verticalHeader()->setFixedWidth(std::max(headerColumn, std::min(headerWidth, 160) - 6) + 6);
    }
}

// Rebuilds the view in order: the models are reset so the sections exist before sizes are applied,
// then the page selection is reapplied because a reset drops the view's selection, then the layout
// is redone with the new sizes.
void CMapPageWindow::ResetView() {
    gridModel_->Reset();
    altModel_->Reset();
    ApplySizes();
    SelectionToView();
    // If the table no longer offers the alternative grid while it is on show, SwapGrids switches
    // back to the main grid.
    if (!page_->Table().AltShown() && showingAlt_) SwapGrids();
    sidePanel_->setTitle(QString::fromStdString(page_->Table().Label()));
    RelayoutPage();
    RefreshView();
}

void CMapPageWindow::RefreshView() {
    gridModel_->Refresh();
    altModel_->Refresh();
    const auto& table = page_->Table();
    // The model has a header row, so it should hold Rows() + 1 rows; an 8-row table needs 9. On a
    // mismatch in a non-empty table, the whole view is rebuilt. An empty table never triggers
    // this.
    if (grid_->model()->rowCount() != table.Rows() + 1 && table.CellCount() > 0) ResetView();
    chart_->SetView(page_->ChartView(), page_->HasTraceCell());
    UpdateCommandStates();
    if (graph_ != nullptr) graph_->Redraw();
}

void CMapPageWindow::SelectPickedCell(int gridRow, int gridColumn, bool extend) {
    // Graph picks are in grid coordinates that include the header row and column, while the table
    // is 0-based: grid (3, 2) is table cell (2, 1) and model index (3, 2). Picks outside the table
    // are ignored.
    if (!page_->Table().Holds(gridRow - 1, gridColumn - 1)) return;
    auto& selection = page_->Selection();
    if (extend)
        selection.SetCell(gridRow - 1, gridColumn - 1, true);
    else
        selection.SelectCell(gridRow - 1, gridColumn - 1);
    selection.SetFocus(gridRow - 1, gridColumn - 1);
    SelectionToView();
    grid_->scrollTo(gridModel_->index(gridRow, gridColumn));
    if (graph_ != nullptr) graph_->Redraw();
}

void CMapPageWindow::UpdateCommandStates() {
    // The four arithmetic commands share one flag, and so do the two breakpoint commands. Copy,
    // paste, interpolation and clear-bold are never disabled here.
    auto enable = [this](int command, bool on) {
        if (QAction* action = Action(command)) action->setEnabled(on);
    };
    const bool arithmetic = commands_->ArithmeticEnabled();
    for (int command : {kCmdAdd, kCmdSubtract, kCmdMultiply, kCmdDivide}) enable(command, arithmetic);
    enable(kCmdUndo, commands_->CanUndo());
    enable(kCmdRedo, commands_->CanRedo());
    enable(kCmdResetMap, commands_->ResetMapEnabled());
    enable(kCmdSmooth, page_->SmoothEnabled());
    enable(kCmdInsertBreakpoint, commands_->BreakpointCommandsEnabled());
    enable(kCmdDeleteBreakpoint, commands_->BreakpointCommandsEnabled());
    // The three mode actions are checked from the page's single mode, so exactly one of them shows
    // as checked when the mode is one of the three.
    if (QAction* a = Action(kCmdTableMode)) a->setChecked(page_->Mode() == kMapModeTable);
    if (QAction* a = Action(kCmdRowMode)) a->setChecked(page_->Mode() == kMapModeRowBreakpoints);
    if (QAction* a = Action(kCmdColumnMode)) a->setChecked(page_->Mode() == kMapModeColumnBreakpoints);
}

void CMapPageWindow::SelectionFromView() {
    // Rebuilds the page selection from scratch out of the view's selected indexes, skipping the
    // header row and column and shifting each data cell by one. The focus moves only when the
    // current index is a data cell.
    if (syncingSelection_) return;
    auto& selection = page_->Selection();
    selection.Clear();
    for (const QModelIndex& index : grid_->selectionModel()->selectedIndexes()) {
        if (index.row() > 0 && index.column() > 0)
            selection.SetCell(index.row() - 1, index.column() - 1, true);
    }
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (current.isValid() && current.row() > 0 && current.column() > 0)
        selection.SetFocus(current.row() - 1, current.column() - 1);
    if (graph_ != nullptr) graph_->Redraw();
}

void CMapPageWindow::SelectionToView() {
    // The flag makes SelectionFromView ignore the signals raised while this method sets the view's
    // selection.
    syncingSelection_ = true;
    const auto& selection = page_->Selection();
    QItemSelection items;
    for (int r = 0; r < selection.Rows(); ++r) {
        int first = 0, last = 0;
        // RowRun gives the span of selected columns in a row, and each cell in the span is checked
        // again, so gaps inside a span stay unselected.
        if (!selection.RowRun(r, first, last)) continue;
        for (int c = first; c <= last; ++c) {
            if (selection.Contains(r, c))
                items.select(gridModel_->index(r + 1, c + 1), gridModel_->index(r + 1, c + 1));
        }
    }
    // ClearAndSelect replaces the view's selection. The current index is then set with NoUpdate so
    // that moving it does not change the selection, and only when something is selected.
    grid_->selectionModel()->select(items, QItemSelectionModel::ClearAndSelect);
    const SMapCell focus = selection.Focus();
    if (selection.Any())
        grid_->selectionModel()->setCurrentIndex(gridModel_->index(focus.row + 1, focus.column + 1),
                                                 QItemSelectionModel::NoUpdate);
    syncingSelection_ = false;
}

void CMapPageWindow::SwapGrids() {
    // The alternative grid can only be shown when the table offers it, but switching back to the
    // main grid is always allowed.
    if (!page_->Table().AltShown() && !showingAlt_) return;
    showingAlt_ = !showingAlt_;
    grid_->setVisible(!showingAlt_);
    altGrid_->setVisible(showingAlt_);
}

void CMapPageWindow::ClearAltGrid() {
    page_->Table().ClearAlt();
    // One common column width for the data columns.
    for (int c = 1; c <= page_->Table().Columns(); ++c)
        if (!altGrid_->isColumnHidden(c)) altGrid_->setColumnWidth(c, CMapTable::kDefaultColumnWidth + 6);
    RefreshView();
}

void CMapPageWindow::CopyToClipboard() {
    // The copied text comes from the edit commands. No refresh is needed because the map is
    // unchanged.
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(QString::fromStdString(commands_->Copy()));
}

void CMapPageWindow::PasteFromClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard == nullptr) return;
    // The clipboard is outside input: at most a table's worth of text is taken.
    const QString text = clipboard->text().left(256 * 1024);
    commands_->Paste(text.toStdString());
}

}  // namespace vantor::pages
