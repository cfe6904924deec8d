#pragma once
// The main window: the charts in a tabbed MDI area, the menus and keys, the tool bar and status bar, and
// the File Manager, Options and Colours dialogs. Exit asks first; a hand-over from a second copy brings the
// window to the front; SIGTERM ends the program as Exit does, without the question.
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "kestomir/model/ApplicationState.h"
#include "kestomir/model/ChartDocument.h"
#include "kestomir/model/FileManagerModel.h"

class QMdiArea;
class QMdiSubWindow;

namespace common {
class IUserInteraction;
}

namespace kestomir::mathui {
class CMathCommands;
}

namespace kestomir::app {

class CChartWindow;
class CFileManagerDialog;
class CNumbersBridge;
class CTrackBridge;

enum class ECommand {
    NewTimeHistory,
    NewSpaceHistory,
    NewHistogram,
    NewXY,
    Open,
    CloseChart,
    CloseAllCharts,
    Save,
    PrinterSetup,
    Print,
    Exit,
    Mathematics,
    Options,
    Colors,
    SpeedToSpace,
    Toolbar,
    StatusBar,
    ValuesBar,
    TrackWindow,
};

inline constexpr const char* kMainWindowObjectName = "KestomirMainWndClass";

class CMainFrame : public QMainWindow {
  public:
    CMainFrame(model::CApplicationState& app, common::IUserInteraction& ui);
    ~CMainFrame() override;

    QAction* Action(ECommand command) const { return actions_.at(command); }
    QMdiArea* Area() const { return area_; }
    std::vector<CChartWindow*> Charts() const;
    CChartWindow* ActiveChart() const;
    // The File Manager while it is open.
    CFileManagerDialog* FileManager() const { return fileManager_; }
    // The values window, printing, statistics and the text export.
    CNumbersBridge& Numbers() { return *numbers_; }
    CTrackBridge* TrackBridge() const { return trackBridge_; }

    CChartWindow* NewChart(model::EChartKind kind);
    // Opens the File Manager (not modal to the program's event loop, modal to this window). A folder becomes
    // the data folder; a recording's folder does, and the recording is chosen.
    void OpenFileManager(const std::filesystem::path& path = {});
    void CloseActiveChart();
    void CloseAllCharts();
    // Closes the charts that show a recording (before its laps are renumbered or its files go).
    void CloseChartsOf(const std::filesystem::path& basePath);
    // Asks for a file when path is empty; false when cancelled or not written.
    bool SaveDesktop(const std::filesystem::path& path = {});
    void ShowOptions();
    void ShowColours();
    // Asks "Are you sure you want to quit?"; on Yes the window closes and the event loop ends.
    bool RequestExit();
    // Ends without the question (SIGTERM).
    void EndSession();
    // A second copy started with file.
    void HandOver(const QString& file);
    // Loads the File Manager's choice; false when nothing could be loaded.
    bool LoadChoice(model::EDestination destination, const std::vector<int>& laps,
                    const std::vector<std::string>& names);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateActions();
    void CreateMenus();
    QMdiSubWindow* SubWindowOf(const CChartWindow* chart) const;

    model::CApplicationState& app_;
    common::IUserInteraction& ui_;
    QMdiArea* area_;
    std::map<ECommand, QAction*> actions_;
    std::unique_ptr<model::CFileManagerModel> fileManagerModel_;
    mathui::CMathCommands* math_ = nullptr;
    CFileManagerDialog* fileManager_ = nullptr;
    // The chart active when the File Manager opened; cleared when its window goes.
    QPointer<CChartWindow> openedFrom_;
    std::map<model::EChartKind, int> chartNumbers_;
    bool ending_ = false;
    std::unique_ptr<CNumbersBridge> numbers_;
    CTrackBridge* trackBridge_ = nullptr;
};

}  // namespace kestomir::app
