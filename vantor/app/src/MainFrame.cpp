/*
 * The main window: an MDI area for page windows, the ECU pane docked on the left, File, ECU and
 * Help menus, a quick-access tool bar and a page tool bar, and a status bar with the save
 * indicator, progress bar, online box and connection light. The constructor first creates every
 * command as a QAction keyed by its id, then the bridges for session, pages, live gauges, compare,
 * update, scope, power, programming and logger. Most window calls are passed on to a bridge and do
 * nothing while it is absent. An application-wide event filter offers keys to the current page
 * before shortcuts fire. The destructor removes the bridges in a fixed order and saves the session
 * on the way.
 */
#include "vantor/app/MainFrame.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "vantor/app/CommandIds.h"
#include "vantor/app/CompareBridge.h"
#include "vantor/app/KeyRouting.h"
#include "vantor/app/LiveBridge.h"
#include "vantor/app/LoggerBridge.h"
#include "vantor/app/Looks.h"
#include "vantor/app/MdiBackdrop.h"
#include "vantor/app/PagesBridge.h"
#include "vantor/app/PowerBridge.h"
#include "vantor/app/ProgrammingBridge.h"
#include "vantor/app/ScopeBridge.h"
#include "vantor/app/SessionBridge.h"
#include "vantor/app/ShellCommands.h"
#include "vantor/app/UpdateBridge.h"
#include "vantor/app/WindowTitles.h"

namespace vantor::app {

namespace {

// A round status light.
QPixmap Light(const QColor& centre, const QColor& rim) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre at (6, 6) sits up and to the left of the disc's centre (8, 8), which
    // gives the light a bright spot.
    QRadialGradient g(QPointF(6, 6), 8);
    g.setColorAt(0, centre.lighter(160));
    g.setColorAt(1, centre);
    p.setBrush(g);
    p.setPen(QPen(rim, 1.2));
    // The 12-pixel disc leaves a 2-pixel margin in the 16-pixel map, so the antialiased rim is not
    // clipped.
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return pm;
}

// The save-to-ECU indicator: a memory chip, amber while the ECU's RAM holds writes not yet kept.
QIcon ChipIcon(bool unsaved) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 78, 90), 1.2));
    // Three pins above and three below, at x = 6, 10 and 14; the body drawn after them covers
    // their inner ends.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(6 + i * 4, 1), QPointF(6 + i * 4, 4));
        p.drawLine(QPointF(6 + i * 4, 16), QPointF(6 + i * 4, 19));
    }
    p.setBrush(unsaved ? QColor(232, 160, 32) : QColor(150, 158, 168));
    p.drawRoundedRect(QRectF(3, 4, 14, 12), 2, 2);
    return QIcon(pm);
}

QIcon PlugIcon(bool connected) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor body = connected ? QColor(46, 160, 67) : QColor(96, 108, 122);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 8, 14, 10), 2.5, 2.5);
    // Two prongs on top and a cable stub below, all in the body colour: green when connected,
    // grey-blue otherwise.
    p.drawRect(QRectF(8, 3, 2.5, 6));
    p.drawRect(QRectF(13.5, 3, 2.5, 6));
    p.drawRect(QRectF(11, 17, 2, 5));
    return QIcon(pm);
}

}  // namespace

CMainFrame::CMainFrame(CStartupController& startup, ecu::CInterface& iface, common::ISettingsStore& settings,
                       common::IUserInteraction& ui, QWidget* parent)
    : QMainWindow(parent), startup_(startup), iface_(iface), settings_(settings), ui_(ui) {
    setObjectName("MainFrame");
    // Taken from the start-up settings before any bridge exists; SetLockTraceCell writes later
    // changes back to the settings.
    lockTraceCell_ = startup_.Settings().lockTraceCell;
    setMinimumHeight(kMinimumHeight);
    resize(1280, 800);

    mdi_ = new CMdiBackdrop(this);
    mdi_->setObjectName("MdiArea");
    // Sub-windows, not tabs: a calibration page and a live page can stand side by side.
    mdi_->setViewMode(QMdiArea::SubWindowView);
    // The background needs mdi_, so it is set only after the area has been created.
    ApplyMdiBackground();
    setCentralWidget(mdi_);

    // The actions must exist before the menus and the bridges, which find them through Action(id).
    CreateActions();
    CreateMenusAndToolBar();
    CreateStatusBar();
    CreateEcuPane();

    // The order matters: live_ and scope_ take pages_->Controller(), and power_ takes the shell's
    // busy flag, so pages_ and shell_ are created before them.
    session_ = std::make_unique<CSessionBridge>(*this, iface_, settings_, ui_);
    pages_ = std::make_unique<CPagesBridge>(*this, iface_, settings_, ui_);
    shell_ = new CShellCommands(*this, settings_, ui_);
    live_ = std::make_unique<CLiveBridge>(*this, pages_->Controller());
    compare_ = std::make_unique<CCompareBridge>(*this, iface_, ui_);
    // Taking an update ends the program as closing the window does; the installer starts after.
    update_ = std::make_unique<CUpdateBridge>(*this, settings_, ui_, [this] {
        close();
        // quit is queued, so it runs only after close() has returned and the current handler has
        // finished.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    scope_ = std::make_unique<CScopeBridge>(*this, pages_->Controller());
    power_ = new CPowerBridge(*this, shell_->Busy(), this);
    // Every move or resize restarts this single-shot timer, so FrameResized runs once,
    // kResizeSettleMs after the last one.
    resizeEnded_ = new QTimer(this);
    resizeEnded_->setSingleShot(true);
    resizeEnded_->setInterval(kResizeSettleMs);
    connect(resizeEnded_, &QTimer::timeout, this, [this] {
        if (pages_) pages_->FrameResized();
    });
    programming_ = std::make_unique<CProgrammingBridge>(*this, iface_, ui_);
    logger_ = std::make_unique<CLoggerBridge>(*this, iface_, ui_);

    SetWindowTitle(StartupTitle());
    // The offline state is shown through the session bridge from the start.
    SetOnline(false);
    // The start-up title stays until a file is loaded or the session changes it.
    SetWindowTitle(StartupTitle());

    // Every key of the application passes the main window first (see RouteKey).
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
    // The filter is removed first, so no key is routed into a window that is being taken apart.
    qApp->removeEventFilter(this);
    // The logger and programming bridges go first; the logger looks up the pages bridge through
    // the frame.
    logger_.reset();
    programming_.reset();
    // The session is saved whenever the window goes. Pages go first (they use the session and the memory
    // access), then the session closes.
    compare_.reset();
    // The session is saved while pages_ still holds its open pages.
    if (pages_) pages_->SaveSession();
    live_.reset();
    scope_.reset();
    pages_.reset();
    // Close is called explicitly before the bridge is destroyed, after every page user is gone.
    if (session_) session_->Close();
    session_.reset();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // closeGuard_ returns true to keep the window open; without a guard every close goes ahead.
    if (closeGuard_ && closeGuard_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::ApplyLook(QApplication& app) { CLooks::Apply(app, CLooks::kProgramLook); }

void CMainFrame::ApplyMdiBackground() {
    const QString picture = QCoreApplication::applicationDirPath() + "/desktop.png";
    QPixmap desktop;
    // A desktop.png next to the executable replaces the gradient; a missing or unreadable file
    // falls back to the gradient.
    if (QFileInfo::exists(picture) && desktop.load(picture)) {
        mdi_->setBackground(QBrush(desktop));
        return;
    }
    QLinearGradient g(0, 0, 0, 1);
    // ObjectBoundingMode makes the stops 0 to 1 span the area's full height at any size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(74, 92, 112));
    g.setColorAt(1, QColor(38, 50, 64));
    mdi_->setBackground(QBrush(g));
}

QAction* CMainFrame::AddCommand(int commandId, const QString& text, const QIcon& icon) {
    auto* action = new QAction(icon, text, this);
    action->setData(commandId);
    action->setObjectName(QString("Command%1").arg(commandId));
    // Adding the same id a second time replaces the map entry; the first action stays alive as the
    // window's child.
    actions_[commandId] = action;
    return action;
}

void CMainFrame::CreateActions() {
    QStyle* st = style();
    QAction* open =
        AddCommand(kCmdOpenCalOffline, kOpenCalText, st->standardIcon(QStyle::SP_DialogOpenButton));
    open->setShortcut(QKeySequence::Open);
    open->setStatusTip("Load a calibration file and edit it offline");
    connect(open, &QAction::triggered, this, &CMainFrame::OnOpenCalibration);

    QAction* save = AddCommand(kCmdSaveCalAs, kSaveCalAsText, st->standardIcon(QStyle::SP_DialogSaveButton));
    save->setStatusTip("Save the calibration to a file");
    save->setEnabled(false);  // until a calibration has been loaded or read
    connect(save, &QAction::triggered, this, &CMainFrame::OnSaveCalibrationAs);

    QAction* link = AddCommand(kCmdConnect, "&Connect to ECU", PlugIcon(false));
    link->setCheckable(true);
    link->setStatusTip("Connect to the ECU or disconnect from it");
    // The lambda ignores the checked argument of triggered; the session decides the check state
    // and shows it through ShowConnectState.
    connect(link, &QAction::triggered, this, [this] { OnConnect(); });

    QAction* exit = AddCommand(kCmdExit, kExitText, st->standardIcon(QStyle::SP_DialogCloseButton));
    // Not the desktop's standard quit key: that is Ctrl+Q on many desktops, which the map page
    // uses. Alt+F4 is a key no page uses; the exit itself offers to save a changed calibration.
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QAction* about = AddCommand(kCmdAbout, kAboutText, st->standardIcon(QStyle::SP_MessageBoxInformation));
    connect(about, &QAction::triggered, this, &CMainFrame::OnAbout);

    // Commands whose work lives in other modules: each module connects to its action through
    // Action(id) and enables it by its own rules. Until then they stay disabled.
    const struct {
        int id;
        const char* text;
    } kForeignCommands[] = {
        {kCmdProgramEcu, "Program ECU from File"},
        {kCmdCalibrationCompare, "Calibration Compare"},
        {kCmdRecord, "Record"},
        {kCmdSearch, "Search"},
        {kCmdLaunchHelp, "&Launch Help"},
        {kCmdCheckForUpdates, "&Check For Updates"},
        {kCmdCheckForUpdatesAlt, "&Check For Updates"},  // in no menu
    };
    // These actions have no icon and no handler here, so a disabled entry stays inert until its
    // module takes it over.
    for (const auto& command : kForeignCommands) AddCommand(command.id, command.text)->setEnabled(false);
}

void CMainFrame::CreateMenusAndToolBar() {
    QMenu* file = menuBar()->addMenu("&File");
    // actions_[] is used on the map here, so CreateActions must already have added every id named
    // below.
    file->addAction(actions_[kCmdOpenCalOffline]);
    file->addAction(actions_[kCmdSaveCalAs]);
    file->addSeparator();
    file->addAction(actions_[kCmdProgramEcu]);
    file->addSeparator();
    file->addAction(actions_[kCmdCalibrationCompare]);
    file->addAction(actions_[kCmdRecord]);
    file->addAction(actions_[kCmdSearch]);
    file->addSeparator();
    file->addAction(actions_[kCmdExit]);
    QMenu* ecuMenu = menuBar()->addMenu("&ECU");
    ecuMenu->addAction(actions_[kCmdConnect]);
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction(actions_[kCmdLaunchHelp]);
    help->addAction(actions_[kCmdCheckForUpdates]);
    help->addAction(actions_[kCmdAbout]);

    QToolBar* bar = addToolBar("Quick Access");
    bar->setObjectName("QuickAccess");
    bar->setMovable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setStyleSheet("QToolBar { border-bottom: 1px solid #c4cbd3; spacing: 6px; padding: 2px 4px; }");
    // The quick-access commands, in their fixed order.
    for (int id : {kCmdConnect, kCmdOpenCalOffline, kCmdSaveCalAs, kCmdSearch, kCmdProgramEcu})
        bar->addAction(actions_[id]);

    // The commands a page kind adds while one of its pages is current ("Edit Custom Gauges", "Edit
    // Custom Plots") stand beside the quick-access bar, which keeps exactly its own five.
    QToolBar* pageBar = addToolBar("Page");
    // LiveBridge finds this bar by its object name with findChild, so the name must not change.
    pageBar->setObjectName(kPageCommandsBarName);
    pageBar->setMovable(false);
    pageBar->setIconSize(QSize(20, 20));
    pageBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pageBar->setStyleSheet(bar->styleSheet());
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);
    bar->setStyleSheet("QStatusBar { border-top: 1px solid #c4cbd3; } QStatusBar::item { border: none; }");

    statusText_ = new QLabel(bar);
    statusText_->setObjectName("StatusText");
    statusText_->setMinimumWidth(120);
    statusText_->setContentsMargins(6, 0, 0, 0);
    statusText_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Stretch 1 lets the status text take the space the permanent widgets leave.
    bar->addWidget(statusText_, 1);

    // The save-to-ECU indicator's place: shown while online when the scripts can save the ECU's RAM.
    saveIndicator_ = new QToolButton(bar);
    saveIndicator_->setObjectName("SaveToEcuIndicator");
    saveIndicator_->setAutoRaise(true);
    saveIndicator_->setIcon(ChipIcon(false));
    saveIndicator_->setToolTip("Store the calibration in the ECU");
    saveIndicator_->setVisible(false);
    connect(saveIndicator_, &QToolButton::clicked, this, [this] {
        // The session decides what the click stores and updates the indicator through
        // ShowSaveIndicatorState.
        if (session_) session_->SaveIndicatorClicked();
    });
    bar->addPermanentWidget(saveIndicator_);

    ecuPaneText_ = new QLabel(bar);
    ecuPaneText_->setObjectName("EcuPaneText");
    ecuPaneText_->setVisible(false);
    bar->addPermanentWidget(ecuPaneText_);

    progress_ = new QProgressBar(bar);
    progress_->setObjectName("Progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(180, 14);
    bar->addPermanentWidget(progress_);

    onlineBox_ = new QCheckBox(kOnlineBoxText, bar);
    onlineBox_->setObjectName("OnlineBox");
    onlineBox_->setProperty("controlId", kOnlineCheckBoxId);
    connect(onlineBox_, &QCheckBox::clicked, this, [this](bool) {
        // The box only asks; the session decides what it shows.
        onlineBox_->setChecked(online_);
        OnConnect();
    });
    bar->addPermanentWidget(onlineBox_);

    // Both lights are drawn once here; UpdateConnectionLight only swaps the pixmap.
    lightOff_ = Light(QColor(200, 60, 50), QColor(120, 30, 25));
    lightOn_ = Light(QColor(40, 170, 70), QColor(20, 100, 40));
    connectionLight_ = new QLabel(bar);
    connectionLight_->setObjectName("ConnectionLight");
    connectionLight_->setContentsMargins(2, 0, 6, 0);
    bar->addPermanentWidget(connectionLight_);
    // online_ starts false, so the window opens with the red light and the tool tip "Not
    // connected".
    UpdateConnectionLight();
}

void CMainFrame::CreateEcuPane() {
    ecuDock_ = new QDockWidget(kEcuPaneTitle, this);
    ecuDock_->setObjectName("EcuPane");
    ecuDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    ecuDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    ecuDock_->setMinimumWidth(160);
    ecuDock_->setStyleSheet(
        "QDockWidget { font-weight: bold; }"
        "QDockWidget::title { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dfe4ea, stop:1 "
        "#cdd4dc);"
        " padding: 4px 6px; border-bottom: 1px solid #b4bcc6; }");
    addDockWidget(Qt::LeftDockWidgetArea, ecuDock_);
    // Gives the pane a starting width of 200 pixels; the user can resize it afterwards.
    resizeDocks({ecuDock_}, {200}, Qt::Horizontal);
}

void CMainFrame::SetEcuPaneWidget(QWidget* widget) {
    QWidget* old = ecuDock_->widget();
    ecuDock_->setWidget(widget);
    // deleteLater defers the deletion to the event loop, so a widget whose own handler swapped
    // itself out is not deleted while it runs. Setting the same widget again keeps it.
    if (old != nullptr && old != widget) old->deleteLater();
}

QWidget* CMainFrame::EcuPaneWidget() const { return ecuDock_->widget(); }

QAction* CMainFrame::Action(int commandId) const {
    auto it = actions_.find(commandId);
    // An unknown id gives null, so modules can probe for commands that may not exist.
    return it == actions_.end() ? nullptr : it->second;
}

bool CMainFrame::IsCommandEnabled(int commandId) const {
    QAction* action = Action(commandId);
    return action != nullptr && action->isEnabled();
}

void CMainFrame::SetCommandEnabled(int commandId, bool enabled) {
    if (QAction* action = Action(commandId)) action->setEnabled(enabled);
}

void CMainFrame::SetWindowTitle(const std::string& title) {
    const QString text = QString::fromStdString(title);
    setWindowTitle(text);
    // The title also goes into the status text; SetStatusText later replaces only the status text.
    statusText_->setText(text);
}

QString CMainFrame::StatusText() const { return statusText_->text(); }

void CMainFrame::UpdateConnectionLight() {
    connectionLight_->setPixmap(online_ ? lightOn_ : lightOff_);
    connectionLight_->setToolTip(online_ ? "Connected" : "Not connected");
}

// Shows the state that the session owns. online_ also answers IsOnline while no session bridge
// exists.
void CMainFrame::ShowConnectState(bool online, const std::string& caption) {
    online_ = online;
    QAction* link = actions_[kCmdConnect];
    link->setText(QString::fromStdString(caption));
    link->setIcon(PlugIcon(online));
    link->setChecked(online);
    onlineBox_->setChecked(online);
    // Record is usable only while online.
    SetCommandEnabled(kCmdRecord, online);
    UpdateConnectionLight();
}

void CMainFrame::ShowSaveIndicatorState(bool visible, bool unsaved) {
    saveIndicator_->setIcon(ChipIcon(unsaved));
    // The tool tip follows the unsaved flag, and the button itself shows only when visible is set.
    saveIndicator_->setToolTip(unsaved ? "The ECU holds changes: click to store them"
                                       : "Nothing to store in the ECU");
    saveIndicator_->setVisible(visible);
}

void CMainFrame::SetOnline(bool online) {
    if (session_) session_->SetOnline(online);
}

// Before the session bridge exists, or after it is gone, the last shown state answers.
bool CMainFrame::IsOnline() const { return session_ ? session_->IsOnline() : online_; }

void CMainFrame::ProgressToEnd() { progress_->setValue(progress_->maximum()); }

void CMainFrame::GoOffline(bool stopLink) {
    if (session_) session_->GoOffline(stopLink);
}

// Not connected means the link is stopped as well, not only shown offline.
void CMainFrame::ShowNotConnected() { GoOffline(true); }

void CMainFrame::SetStatusText(const std::string& text) {
    statusText_->setText(QString::fromStdString(text));
}

void CMainFrame::SetEcuPaneText(const std::string& text) {
    ecuPaneText_->setText(QString::fromStdString(text));
    // The pane text's label hides itself when the text is empty, so it takes no status-bar room.
    ecuPaneText_->setVisible(!text.empty());
}

void CMainFrame::SetProgressRange(int low, int high) {
    // Example: the range (100, 0) is set as (0, 100).
    if (high < low) std::swap(low, high);
    progress_->setRange(low, high);
}

void CMainFrame::SetProgressValue(int value) {
    // Example: with a range of 0..100, the value 150 shows as 100 and -5 shows as 0.
    progress_->setValue(std::clamp(value, progress_->minimum(), progress_->maximum()));
}

void CMainFrame::SetPageHelpText(const std::string& text) {
    pageHelpText_ = text;
    // The text is kept in pageHelpText_ even when no pages bridge exists to show it.
    if (pages_) pages_->ShowHelpText(text);
}

void CMainFrame::RefreshSaveIndicator() {
    if (session_) session_->RefreshSaveIndicator();
}

// Runs pending events for at most 50 ms, so the window stays responsive during long script work;
// handlers may run inside this call.
void CMainFrame::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

void CMainFrame::AddRecentFile(const std::string& path) {
    // The program keeps no recent-file menu; the list is remembered for this run only.
    recentFiles_.erase(std::remove(recentFiles_.begin(), recentFiles_.end(), path), recentFiles_.end());
    recentFiles_.insert(recentFiles_.begin(), path);
    if (recentFiles_.size() > 8) recentFiles_.resize(8);
}

void CMainFrame::HideForDialog() {
    // Remembered so that RestoreAfterDialog brings the window back maximized or normal, as it was.
    wasMaximized_ = isMaximized();
    if (isVisible()) hide();
}

void CMainFrame::RestoreAfterDialog() {
    if (wasMaximized_)
        showMaximized();
    else
        show();
}

void CMainFrame::ModalBoxShow(bool show) { shell_->MessageWindowShow(show); }
void CMainFrame::ModalBoxTitle(const std::string& title) { shell_->MessageWindowTitle(title); }
void CMainFrame::ModalBoxText(const std::string& text) { shell_->MessageWindowText(text); }

void CMainFrame::SelectLoggerChannels(lua_State* caller) {
    if (logger_) logger_->SelectChannels(caller);
}

void CMainFrame::SetLockTraceCell(bool on) {
    lockTraceCell_ = on;
    // Stored as 1 or 0 under LockTraceCell, the value read into SStartupSettings at the next
    // start.
    settings_.WriteNumber(common::kVantorKey, "LockTraceCell", on ? 1 : 0);
    if (QAction* lock = Action(kCmdLockTraceCell); lock != nullptr && lock->isChecked() != on) {
        // The blocker silences the action's signals, so setting its check mark here does not run
        // its handlers again.
        const QSignalBlocker quiet(lock);
        lock->setChecked(on);
    }
}

void CMainFrame::ReloadOpenPages() {
    if (pages_) pages_->ReloadOpenPages();
}

void CMainFrame::RebuildPageTree(const std::string& folder) {
    if (pages_) pages_->Rebuild(folder);
    // The silent update check runs after every rebuild, here and in BuildPages.
    if (update_) update_->CheckSilently();
}

void CMainFrame::BuildPages() {
    if (pages_) pages_->Rebuild(startup_.ScriptFolder());
    if (update_) update_->CheckSilently();
}

void CMainFrame::RestoreSession() {
    if (!pages_) return;
    pages_->RestoreSession();
    // After the restore the focus goes to the tree, so the first keys reach it.
    pages_->FocusTree();
}

void CMainFrame::PauseOpenPages() {
    if (pages_) pages_->PauseOpenPages();
}

void CMainFrame::ResumeOpenPages() {
    if (pages_) pages_->ResumeOpenPages();
}

void CMainFrame::RefreshActivePage() {
    if (pages_) pages_->RefreshActivePage();
}

void CMainFrame::ChangeScriptFolder(const std::string& folder, EFolderChoice choice) {
    // When the start-up controller declines the change, the window stays open.
    if (!startup_.ChangeScriptFolder(folder, choice, *this)) return;
    // The flag is set before close(), so it can be read once the window has closed.
    restartRequested_ = true;
    close();
}

void CMainFrame::OnOpenCalibration() {
    // The pages are paused while the file is chosen and loaded, and resumed whether or not a file
    // was opened.
    PauseOpenPages();
    startup_.OpenCalibrationFile({}, *this);
    ResumeOpenPages();
}

void CMainFrame::OnSaveCalibrationAs() {
    // The session saves when it can; only when it returns false does the start-up controller's
    // Save As run.
    if (session_ && session_->SaveCalibration()) return;
    startup_.SaveCalibrationAs();
}

void CMainFrame::Connect() {
    // Connect and Disconnect return at once when already in the requested state; OnConnect toggles
    // either way.
    if (!session_ || IsOnline()) return;
    PauseOpenPages();
    session_->Connect();
    ResumeOpenPages();
}

void CMainFrame::Disconnect() {
    if (!session_ || !IsOnline()) return;
    PauseOpenPages();
    session_->Disconnect();
    ResumeOpenPages();
}

void CMainFrame::OnConnect() {
    if (!session_) return;
    PauseOpenPages();
    session_->ToggleConnection();
    ResumeOpenPages();
}

// ---------------------------------------------------------------------------------------------
// Key routing

namespace {

bool TakesText(const QWidget* widget) {
    // Widgets that take typed text; Space, PageUp and the like belong to them (see RouteKey).
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

}  // namespace

bool CMainFrame::RouteKey(int key, Qt::KeyboardModifiers modifiers, QWidget* focus) {
    if (!pages_) return false;
    QWidget* page = pages_->CurrentPageWidget();
    SKeyContext context;
    context.key = key;
    context.modalOpen = QApplication::activeModalWidget() != nullptr;
    // The tree lives in the ECU pane dock, so any widget inside the dock counts as being in the
    // tree.
    context.focusInTree = ecuDock_->isAncestorOf(focus);
    // The focus counts as in the page when it is the page widget itself or any of its children.
    context.focusInPage = page != nullptr && (page == focus || page->isAncestorOf(focus));
    context.focusTakesText = TakesText(focus);
    context.hasCurrentPage = page != nullptr;
    // RecentPages and Page keys go to the pages bridge; Tree and Window keys are left to Qt's
    // normal delivery.
    switch (app::RouteKey(context)) {
        case EKeyRoute::RecentPages:
        case EKeyRoute::Page:
            return pages_->OfferKey(key, modifiers);
        case EKeyRoute::Tree:
        case EKeyRoute::Window:
            return false;
    }
    return false;
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The timer is created part-way through the constructor, so events that arrive earlier are
    // ignored.
    if (resizeEnded_) resizeEnded_->start();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (resizeEnded_) resizeEnded_->start();
}

void CMainFrame::changeEvent(QEvent* event) {
    // Qt keeps the widget that had the focus when the window was deactivated (focusWidget()) and
    // gives it back on activation; the focus may also have moved meanwhile (a search result). Only a
    // window without one sends the focus to the current page, or to the page area.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && focusWidget() == nullptr) {
        QWidget* target = pages_ ? pages_->CurrentPageWidget() : nullptr;
        (target != nullptr ? target : mdi_)->setFocus(Qt::ActiveWindowFocusReason);
    }
    QMainWindow::changeEvent(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key events are examined here; every other event goes to the base filter.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    // A key event travels from the focus widget up to its parents; it is routed once, where it starts,
    // and only for keys typed into this window (not into dialogs of their own).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget != QApplication::focusWidget() || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();

    if (type == QEvent::ShortcutOverride) {
        // Shortcuts are matched before the key is delivered: the page is asked now, so that a key it
        // handles never triggers a command of the window (Exit, Open) instead.
        const bool consumed = RouteKey(key, modifiers, widget);
        // The decision is kept, so the KeyPress that follows is not routed a second time.
        routed_ = SRoutedKey{key, modifiers, consumed};
        if (consumed) {
            event->accept();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    // The key-down itself: handled already when its shortcut check asked the page.
    if (routed_ && routed_->key == key && routed_->modifiers == modifiers) {
        const bool consumed = routed_->consumed;
        routed_.reset();
        // Example: a key the page consumed at ShortcutOverride is consumed here as well, so it
        // reaches no widget.
        return consumed || QMainWindow::eventFilter(watched, event);
    }
    // A record left over from a different key is dropped before routing afresh.
    routed_.reset();
    if (RouteKey(key, modifiers, widget)) return true;
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnAbout() {
    // The about box shows the product version and the current script folder.
    ui_.Message(
        std::string(kProductVersionText) + "\nECU calibration\n\nScript folder: " + startup_.ScriptFolder(),
        "About Vantor", common::EButtons::Ok, common::EIcon::Information);
}

}  // namespace vantor::app
