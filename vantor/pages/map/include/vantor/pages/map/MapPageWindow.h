#pragma once
// The map page window: the grid (and the alternative grid), the toolbar with the operand field and
// the editing commands, the breakpoint chart, the side panel with the script's controls, the page
// timer and the 100 ms write timer. Everything it does goes through CMapPageModel and
// CMapEditCommands; the window only shows them and forwards the user's actions.
#include <QTimer>
#include <map>
#include <memory>

#include "vantor/pages/PageWindow.h"
#include "vantor/pages/map/MapEditCommands.h"
#include "vantor/pages/map/MapPageModel.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;

namespace vantor::ecu {
struct SScriptContext;
}

namespace vantor::pages {

class CBreakpointChart;
class CControlWidgets;
class CMapCellDelegate;
class CMapGraphPanel;
class CMapGridModel;

class CMapPageWindow : public CPageWindow {
    Q_OBJECT
  public:
    static constexpr int kWriteDelayMs = 100;
    static constexpr int kSidePanelWidth = 230;

    CMapPageWindow(ecu::SScriptContext& context, IPageSite* site, QWidget* parent = nullptr);
    ~CMapPageWindow() override;

    CMapPageModel& Page() { return *page_; }
    CMapEditCommands& Commands() { return *commands_; }
    QTableView* Grid() const { return grid_; }
    QTableView* AltGrid() const { return altGrid_; }
    QToolBar* ToolBar() const { return toolbar_; }
    QToolBar* SecondToolBar() const { return toolbar2_; }
    QLineEdit* OperandField() const { return operand_; }
    QCheckBox* LockTraceBox() const { return lockTrace_; }
    CBreakpointChart* Chart() const { return chart_; }
    CMapGraphPanel* Graph() const { return graph_; }
    QGroupBox* SidePanel() const { return sidePanel_; }
    // The toolbar action of a command ID (null when the page has none).
    QAction* Action(int command) const;
    bool WriteTimerActive() const { return writeTimer_.isActive(); }
    bool AltGridShown() const { return showingAlt_; }

    // Runs a command as the toolbar or a key would.
    void RunCommand(int command);

    // CPageWindow
    bool PreTranslatePageKey(int key, Qt::KeyboardModifiers modifiers) override;
    void ActivatePage() override;
    void RelayoutPage() override;
    void ShowScriptHelp() override;
    void StartPageTimer(int period) override;
    void StopPageTimer() override;
    void RefreshPage() override;
    void ReloadPage() override;
    bool LoadScript() override;

  protected:
    void OnPageTimer() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildToolBar();
    void ApplySizes();
    void RefreshView();
    void ResetView();
    void UpdateCommandStates();
    void SelectionFromView();
    void SelectionToView();
    void SwapGrids();
    void ClearAltGrid();
    void CopyToClipboard();
    void PasteFromClipboard();
    // Ctrl+S, Ctrl+L (map files), Ctrl+D (export), Ctrl+T and Ctrl+Y (group load and save).
    void RunFileCommand(int key);
    // A cell picked on the 3D graph (grid indices): it becomes the selection, or joins it.
    void SelectPickedCell(int gridRow, int gridColumn, bool extend);

    CMapPageModel* page_ = nullptr;  // owned by the base
    std::unique_ptr<CMapEditCommands> commands_;
    ecu::SScriptContext& context_;
    QToolBar* toolbar_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QLineEdit* operand_ = nullptr;
    QCheckBox* lockTrace_ = nullptr;
    QWidget* area_ = nullptr;
    QTableView* grid_ = nullptr;
    QTableView* altGrid_ = nullptr;
    CMapGridModel* gridModel_ = nullptr;
    CMapGridModel* altModel_ = nullptr;
    CMapCellDelegate* delegate_ = nullptr;
    CBreakpointChart* chart_ = nullptr;
    CMapGraphPanel* graph_ = nullptr;
    QGroupBox* sidePanel_ = nullptr;
    QWidget* panelBody_ = nullptr;
    std::unique_ptr<CControlWidgets> controls_;
    std::map<int, QAction*> actions_;
    QTimer writeTimer_;
    int pauseDepth_ = 0;
    bool resumeAfterPause_ = false;
    bool syncingSelection_ = false;
    bool showingAlt_ = false;
};

}  // namespace vantor::pages
