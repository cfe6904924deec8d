/*
 * Main window: an MDI area of chart windows in tabbed view, menus and a toolbar built from one
 * action table, and the File Manager that loads recordings into charts. The File Manager dialog
 * and its model are owned here and are made again whenever it is opened while hidden; its onLoad
 * leads to LoadChoice, which picks or creates a chart and loads the chosen laps and channels into
 * it. Charts showing a recording are closed when the model asks, before it changes that
 * recording's files. The track and values bridges follow the active chart and its cursor, and exit
 * requests all ask for confirmation once.
 */
#include "kestomir/app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <span>

#include "common/Latin1.h"
#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/ColoursDialog.h"
#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/FileManagerDir.h"
#include "kestomir/app/NumbersBridge.h"
#include "kestomir/app/OptionsDialog.h"
#include "kestomir/app/TrackBridge.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/histogram/ChartDocuments.h"
#include "kestomir/mathui/MathCommands.h"
#include "kestomir/mathui/SmoothOptionsDialog.h"
#include "kestomir/model/DesktopFile.h"

namespace kestomir::app {

namespace {

constexpr const char* kCaption = "Kestomir";

// The extension is lowercased first, so "RUN.DTT" matches ".dtt".
bool IsRecordingFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dtt" || ext == ".dtd";
}

}  // namespace

CMainFrame::CMainFrame(model::CApplicationState& app, common::IUserInteraction& ui) : app_(app), ui_(ui) {
    setObjectName(kMainWindowObjectName);
    setWindowTitle(kCaption);
    area_ = new QMdiArea(this);
    area_->setViewMode(QMdiArea::TabbedView);
    area_->setTabsClosable(true);
    area_->setDocumentMode(true);
    setCentralWidget(area_);
    CreateActions();
    CreateMenus();
    statusBar()->showMessage("Ready");
    resize(1100, 760);
    trackBridge_ = new CTrackBridge(*this, app_.Settings(), ui_, app_.Config().Path());
    // The signal also comes when the last window closes, so the close actions are disabled once
    // the area is empty.
    connect(area_, &QMdiArea::subWindowActivated, this, [this] {
        trackBridge_->ChartActivated(ActiveChart());
        const bool any = !area_->subWindowList().isEmpty();
        Action(ECommand::CloseChart)->setEnabled(any);
        Action(ECommand::CloseAllCharts)->setEnabled(any);
    });
    // No chart exists yet, so there is nothing to close.
    Action(ECommand::CloseChart)->setEnabled(false);
    Action(ECommand::CloseAllCharts)->setEnabled(false);
    numbers_ = std::make_unique<CNumbersBridge>(*this, app_, ui_);
    // The values window's "&Smooth" replaces a lap channel's values by their FFT-smoothed form.
    numbers_->SetSmooth([this](model::CChartDocument&, recording::CLapData& lap) {
        mathui::CSmoothOptionsDialog dialog(app_.Settings(), "Replace", this);
        if (dialog.exec() != QDialog::Accepted) return;
        // Only the smaller of the lap's count and its stored values is smoothed, so the span never
        // runs past the vector.
        const std::size_t n = std::min(lap.Count(), lap.values.size());
        dialog.Apply(std::span<float>(lap.values.data(), n));
        // Min and max are computed again so they match the smoothed values.
        lap.ComputeMinMax();
    });
}

CMainFrame::~CMainFrame() {
    // Charts go before the File Manager's model they may be loaded from.
    for (QMdiSubWindow* w : area_->subWindowList()) delete w;
    delete fileManager_;
}

void CMainFrame::CreateActions() {
    const struct {
        ECommand command;
        const char* text;
        QKeySequence keys;
        bool enabled;
    } table[] = {
        {ECommand::NewTimeHistory, "&Time History", QKeySequence("Ctrl+1"), true},
        {ECommand::NewSpaceHistory, "&Space History", QKeySequence("Ctrl+2"), true},
        {ECommand::NewHistogram, "&Histogram", QKeySequence("Ctrl+3"), true},
        {ECommand::NewXY, "XY", QKeySequence("Ctrl+4"), true},
        {ECommand::Open, "&Open...", QKeySequence("Ctrl+O"), true},
        {ECommand::CloseChart, "&Close Chart", QKeySequence("Ctrl+D"), true},
        {ECommand::CloseAllCharts, "Close &All Charts", QKeySequence("Ctrl+A"), true},
        {ECommand::Save, "&Save", QKeySequence("Ctrl+S"), true},
        // Printing and the track and values windows come with their own parts of the program.
        {ECommand::PrinterSetup, "Prin&ter setup ...", QKeySequence(), false},
        {ECommand::Print, "&Print", QKeySequence(), false},
        {ECommand::Exit, "E&xit", QKeySequence("Alt+X"), true},
        {ECommand::Mathematics, "&Mathematics", QKeySequence(), true},
        {ECommand::Options, "&Options", QKeySequence(), true},
        {ECommand::Colors, "&Colors", QKeySequence(), true},
        {ECommand::SpeedToSpace, "Speed->Space Conversion...", QKeySequence(), true},
        {ECommand::Toolbar, "&Toolbar", QKeySequence(), true},
        {ECommand::StatusBar, "&Status Bar", QKeySequence(), true},
        {ECommand::ValuesBar, "&Values Bar", QKeySequence("F7"), false},
        {ECommand::TrackWindow, "Show or hide track window", QKeySequence(), false},
    };
    // Each action is stored under its command for Action() and added to the window, so its
    // shortcut works while the toolbar is hidden.
    for (const auto& entry : table) {
        auto* action = new QAction(entry.text, this);
        if (!entry.keys.isEmpty()) action->setShortcut(entry.keys);
        action->setEnabled(entry.enabled);
        actions_[entry.command] = action;
        addAction(action);
    }
    const std::pair<ECommand, model::EChartKind> kinds[] = {
        {ECommand::NewTimeHistory, model::EChartKind::TimeHistory},
        {ECommand::NewSpaceHistory, model::EChartKind::SpaceHistory},
        {ECommand::NewHistogram, model::EChartKind::Histogram},
        {ECommand::NewXY, model::EChartKind::XY}};
    for (const auto& [command, kind] : kinds)
        connect(Action(command), &QAction::triggered, this, [this, kind = kind] { NewChart(kind); });
    connect(Action(ECommand::Open), &QAction::triggered, this, [this] { OpenFileManager(); });
    connect(Action(ECommand::CloseChart), &QAction::triggered, this, [this] { CloseActiveChart(); });
    connect(Action(ECommand::CloseAllCharts), &QAction::triggered, this, [this] { CloseAllCharts(); });
    connect(Action(ECommand::Save), &QAction::triggered, this, [this] { SaveDesktop(); });
    connect(Action(ECommand::Exit), &QAction::triggered, this, [this] { RequestExit(); });
    connect(Action(ECommand::Options), &QAction::triggered, this, [this] { ShowOptions(); });
    connect(Action(ECommand::Colors), &QAction::triggered, this, [this] { ShowColours(); });
    math_ = new mathui::CMathCommands(app_, ui_, this);
    math_->Attach(Action(ECommand::Mathematics), Action(ECommand::SpeedToSpace));
    // Lists the channel names of the File Manager's current recording, or none when there is no
    // model or recording.
    math_->channelNames = [this] {
        std::vector<std::string> names;
        if (fileManagerModel_ && fileManagerModel_->HasRecording())
            for (int i = 0; i < fileManagerModel_->Recording()->ChannelCount(); ++i)
                names.push_back(common::Latin1ToUtf8(fileManagerModel_->Recording()->GetChannelLongName(i)));
        return names;
    };
    // Both start checked because the toolbar and status bar start visible.
    for (ECommand c : {ECommand::Toolbar, ECommand::StatusBar}) {
        Action(c)->setCheckable(true);
        Action(c)->setChecked(true);
    }
    connect(Action(ECommand::StatusBar), &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QMenu* newMenu = file->addMenu("New");
    for (ECommand c :
         {ECommand::NewTimeHistory, ECommand::NewSpaceHistory, ECommand::NewHistogram, ECommand::NewXY})
        newMenu->addAction(Action(c));
    for (ECommand c : {ECommand::Open, ECommand::CloseChart, ECommand::CloseAllCharts})
        file->addAction(Action(c));
    file->addSeparator();
    file->addAction(Action(ECommand::Save));
    file->addAction(Action(ECommand::PrinterSetup));
    file->addAction(Action(ECommand::Print));
    file->addSeparator();
    file->addAction(Action(ECommand::Exit));
    QMenu* tools = menuBar()->addMenu("&Tools");
    for (ECommand c : {ECommand::Mathematics, ECommand::Options, ECommand::Colors, ECommand::SpeedToSpace})
        tools->addAction(Action(c));
    QMenu* view = menuBar()->addMenu("&View");
    for (ECommand c : {ECommand::Toolbar, ECommand::StatusBar, ECommand::ValuesBar, ECommand::TrackWindow})
        view->addAction(Action(c));

    QToolBar* bar = addToolBar("Toolbar");
    bar->setObjectName("MToolBar");
    for (ECommand c : {ECommand::NewTimeHistory, ECommand::NewSpaceHistory, ECommand::NewHistogram,
                       ECommand::NewXY, ECommand::Open, ECommand::Save})
        bar->addAction(Action(c));
    connect(Action(ECommand::Toolbar), &QAction::toggled, bar, &QToolBar::setVisible);
}

std::vector<CChartWindow*> CMainFrame::Charts() const {
    std::vector<CChartWindow*> out;
    for (QMdiSubWindow* w : area_->subWindowList())
        if (auto* chart = dynamic_cast<CChartWindow*>(w->widget())) out.push_back(chart);
    return out;
}

CChartWindow* CMainFrame::ActiveChart() const {
    QMdiSubWindow* w = area_->activeSubWindow();
    // Without an active sub-window, for example while another window has focus, the last one
    // opened is used.
    if (w == nullptr && !area_->subWindowList().isEmpty()) w = area_->subWindowList().back();
    return w ? dynamic_cast<CChartWindow*>(w->widget()) : nullptr;
}

QMdiSubWindow* CMainFrame::SubWindowOf(const CChartWindow* chart) const {
    for (QMdiSubWindow* w : area_->subWindowList())
        if (w->widget() == chart) return w;
    return nullptr;
}

CChartWindow* CMainFrame::NewChart(model::EChartKind kind) {
    auto document = histogram::CreateChartDocument(kind, app_.Colours(), ui_, app_.Config().Path());
    document->SetChannelLoader(&app_.ChannelLoader());
    // The counter is per kind and starts at 1, so the third time-history chart's title ends in 3.
    document->SetTitle(std::string(model::ChartKindName(kind)) + std::to_string(++chartNumbers_[kind]));
    document->SetParallel(app_.Settings().autoParallel);
    auto* chart = new CChartWindow(std::move(document), ui_, app_.Settings());
    chart->onCursorMoved = [this, chart] { trackBridge_->CursorMoved(chart); };
    if (charts::ui::CHistoryChartWidget* drawn = chart->Chart()) {
        // Only a moved cursor writes the values: after a load or a deletion the values window rebuilds
        // its tree itself, and its items may name nodes that are gone until then.
        drawn->onCursorMoved = [this, forward = drawn->onCursorMoved] {
            if (forward) forward();
            numbers_->Values().UpdateValues();
        };
        drawn->onStatistics = [this, chart] { numbers_->ShowStatistics(chart); };
        drawn->onValuesWindow = [this] { Action(ECommand::ValuesBar)->setChecked(true); };
    }
    chart->onStatus = [this](const QString& text) { statusBar()->showMessage(text); };
    // A split lap renumbers the recording's laps: every chart goes and the File Manager loads them again.
    chart->onLapInserted = [this] {
        // Deferred by a zero timer so the chart is not destroyed inside its own callback; deferred
        // deletes are then run so the old charts are gone before the File Manager opens.
        QTimer::singleShot(0, this, [this] {
            CloseAllCharts();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            OpenFileManager();
        });
    };
    QMdiSubWindow* sub = area_->addSubWindow(chart);
    // Closing a chart's sub-window deletes it and the chart window inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (app_.Settings().openMaximized)
        sub->showMaximized();
    else
        sub->show();
    area_->setActiveSubWindow(sub);
    app_.Log().Write("chart opened: " + chart->Document().Title());
    return chart;
}

void CMainFrame::OpenFileManager(const std::filesystem::path& path) {
    // A folder only sets the data folder; a file sets its parent as folder and chooses it as a
    // recording, e.g. /data/run.dtt becomes the base path /data/run.
    std::filesystem::path choose;
    if (!path.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            app_.Settings().dataFolder = path.string();
        } else {
            app_.Settings().dataFolder = path.parent_path().string();
            choose = path;
            if (IsRecordingFile(choose)) choose.replace_extension();
        }
    }
    // A visible dialog is reused, so its state and any question it is asking stay in place.
    if (fileManager_ != nullptr && fileManager_->isVisible()) {
        // Open already (perhaps asking something): it takes the new folder or recording where it is.
        if (!path.empty()) {
            fileManager_->DirectoryPage().FolderEdit()->setText(
                QString::fromStdString(app_.Settings().dataFolder));
            fileManager_->DirectoryPage().Refresh();
            if (!choose.empty()) {
                fileManager_->ChooseRecording(choose);
                fileManager_->DirectoryPage().Refresh();
                fileManager_->Tabs()->setCurrentIndex(CFileManagerDialog::kDataTab);
            }
        }
        fileManager_->raise();
        fileManager_->activateWindow();
        return;
    }
    // The hidden dialog is deleted before its model is replaced, because it holds a reference to
    // that model.
    delete fileManager_;
    fileManager_ = nullptr;
    // Loads of the same chart kind may go into the chart that was active when the File Manager
    // opened.
    openedFrom_ = ActiveChart();
    fileManagerModel_ = std::make_unique<model::CFileManagerModel>(app_.Settings(), ui_);
    fileManagerModel_->SetMathFunctions(app_.ChannelLoader().StoredFunctionNames());
    fileManagerModel_->closeChartsOf = [this](const std::filesystem::path& base) { CloseChartsOf(base); };
    fileManager_ = new CFileManagerDialog(*fileManagerModel_, ui_, this);
    fileManager_->setWindowModality(Qt::WindowModal);
    fileManager_->onLoad = [this](model::EDestination d, const std::vector<int>& laps,
                                  const std::vector<std::string>& names) {
        return LoadChoice(d, laps, names);
    };
    if (!choose.empty()) {
        fileManager_->ChooseRecording(choose);
        fileManager_->DirectoryPage().Refresh();
        fileManager_->Tabs()->setCurrentIndex(CFileManagerDialog::kDataTab);
    }
    fileManager_->show();
}

bool CMainFrame::LoadChoice(model::EDestination destination, const std::vector<int>& laps,
                            const std::vector<std::string>& names) {
    // A text export needs a recording and makes no chart.
    if (destination == model::EDestination::TextDocument)
        return fileManagerModel_->HasRecording() &&
               numbers_->OpenTextExport(*fileManagerModel_->Recording(), laps, names);
    model::EChartKind kind = model::EChartKind::TimeHistory;
    // Every other destination maps to a chart kind; the default case keeps TimeHistory.
    switch (destination) {
        case model::EDestination::NewSpaceHistory:
            kind = model::EChartKind::SpaceHistory;
            break;
        case model::EDestination::NewHistogram:
            kind = model::EChartKind::Histogram;
            break;
        case model::EDestination::NewXY:
            kind = model::EChartKind::XY;
            break;
        default:
            break;
    }
    CChartWindow* chart = nullptr;
    // A time history always opens a new chart; other kinds reuse the chart the File Manager was
    // opened from when it has that kind.
    if (kind != model::EChartKind::TimeHistory && openedFrom_ != nullptr &&
        openedFrom_->Document().Kind() == kind)
        chart = openedFrom_;
    if (chart == nullptr) chart = NewChart(kind);
    const bool loaded = fileManagerModel_->LoadInto(chart->Document(), &chart->View(), laps, names);
    // The chart and values window are refreshed even when loading fails.
    chart->Refresh();
    numbers_->ChartChanged();
    if (loaded) chart->AfterLoad();
    if (loaded && fileManagerModel_->HasRecording())
        app_.Log().Write("loaded " + std::to_string(laps.size()) + " laps of " +
                         fileManagerModel_->Recording()->BasePath().string() + " into " +
                         chart->Document().Title());
    return loaded;
}

void CMainFrame::CloseActiveChart() {
    if (CChartWindow* chart = ActiveChart()) SubWindowOf(chart)->close();
}

void CMainFrame::CloseAllCharts() { area_->closeAllSubWindows(); }

void CMainFrame::CloseChartsOf(const std::filesystem::path& basePath) {
    for (CChartWindow* chart : Charts())
        if (chart->Document().ShowsRecording(basePath)) {
            QMdiSubWindow* sub = SubWindowOf(chart);
            sub->close();
        }
    // Closed windows are deleted later; the documents must go now, before the files change under them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CMainFrame::SaveDesktop(const std::filesystem::path& given) {
    std::filesystem::path path = given;
    if (path.empty()) {
        const std::string chosen = ui_.SaveFile("Save", app_.Settings().layoutFolder, "Desktop file (*.dsk)");
        if (chosen.empty()) return false;
        path = chosen;
        // A name given without an extension gets the desktop file extension.
        if (path.extension().empty()) path += std::string(".") + model::kDesktopExtension;
    }
    std::vector<model::SDesktopDocument> documents;
    // Window rectangles are saved in the main window's coordinates, as right and bottom edges one
    // past QRect's inclusive ones: x 10 and width 200 give right 209, stored as 210.
    const QPoint origin = area_->viewport()->mapTo(this, QPoint(0, 0));
    for (CChartWindow* chart : Charts()) {
        model::SDesktopDocument d = chart->DesktopRecord();
        const QRect r = SubWindowOf(chart)->geometry().translated(origin);
        d.windows.push_back({static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()),
                             static_cast<std::int16_t>(r.right() + 1),
                             static_cast<std::int16_t>(r.bottom() + 1)});
        documents.push_back(std::move(d));
    }
    std::string error;
    if (!model::CDesktopFile::Save(path, documents, &error)) {
        ui_.Message(error, kCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    statusBar()->showMessage(QString::fromStdString("Saved " + path.string()));
    return true;
}

void CMainFrame::ShowOptions() {
    COptionsDialog dialog(app_.Settings(), this);
    dialog.exec();
}

void CMainFrame::ShowColours() {
    CColoursDialog dialog(app_.Colours(), app_.LapColours(), ui_, this);
    dialog.exec();
    // Charts are redrawn whether the dialog was accepted or not.
    for (CChartWindow* chart : Charts()) chart->Refresh();
}

bool CMainFrame::RequestExit() {
    if (ui_.Message("Are you sure you want to quit?", kCaption, common::EButtons::YesNo,
                    common::EIcon::Question) != common::EAnswer::Yes)
        return false;
    EndSession();
    return true;
}

void CMainFrame::EndSession() {
    // ending_ lets the close below pass closeEvent without asking again.
    ending_ = true;
    if (fileManager_ != nullptr) fileManager_->hide();
    close();
    QCoreApplication::quit();
}

void CMainFrame::HandOver(const QString& file) {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // A handed-over path opens the File Manager on that folder or recording.
    if (!file.isEmpty()) OpenFileManager(file.toStdString());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing the window asks for confirmation unless EndSession is already running.
    if (!ending_ && !RequestExit()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace kestomir::app
