#pragma once
// The map page without its window: the script's table description, reading the table through
// CInterface, the conversions, in-place edits with updaterc, limits and the mirrors of hidden
// leading rows and columns, the pending-write queue, single-cell writes, the alternative values,
// the tracer, the undo ring and the page timer tick. The window (CMapPageWindow) shows it and owns the
// timers; tests and vantor-cli drive it directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vantor/pages/PageModel.h"
#include "vantor/pages/map/MapSelection.h"
#include "vantor/pages/map/MapSidePanelLayout.h"
#include "vantor/pages/map/MapTable.h"
#include "vantor/pages/map/MapTracer.h"
#include "vantor/pages/map/MapUndoRing.h"
#include "vantor/pages/map/MapWriteQueue.h"

namespace vantor::ecu {
class CInterface;
}

namespace vantor::ecu::lua {
class CScriptRun;
}

namespace vantor::pages {

// Edit modes: the value passed to convertraw/convertcooked, and which setup function runs.
inline constexpr int kMapModeTable = 0;
inline constexpr int kMapModeRowBreakpoints = 1;
inline constexpr int kMapModeColumnBreakpoints = 2;

// Which hidden leading rows and columns follow a queued row run (flags). In-place edits fill memory
// row 0 and column 0; arithmetic, quick map and paste fill the row-0 mirror of the first visible
// row; steps fill every column in front of the first visible one.
enum EMapMirror : unsigned {
    kMirrorNone = 0,
    kMirrorRow0 = 1,
    kMirrorColumn0 = 2,
    kMirrorColumnsInFront = 4,
};

// What the window does for the model (each may be empty).
struct SMapPageCallbacks {
    std::function<void()> stopPageTimer;
    std::function<void()> startPageTimer;
    // A block was queued: (re)start the 100 ms write timer.
    std::function<void()> writeQueued;
    // Cells, headers or sizes changed: redraw.
    std::function<void()> tableChanged;
    // The selection was moved by the model (tracer, Space, reload).
    std::function<void()> selectionMoved;
};

class CMapPageModel : public CPageModel {
  public:
    static constexpr int kSingleWriteAttempts = 3;
    static constexpr int kDWordReadAttempts = 3;

    CMapPageModel(ecu::SScriptContext& context, IPageSite* site);
    ~CMapPageModel() override;

    void SetCallbacks(SMapPageCallbacks callbacks) { callbacks_ = std::move(callbacks); }
    // Page scripts of the catalog (0: the page loads nothing).
    void SetCatalogPageCount(int count) { catalogPageCount_ = count; }

    // --- loading ---
    // The map page's load: reset grids, undo ring (unless kept) and table, build the state, run the
    // mode's setup, read the table. False when nothing could be loaded.
    bool LoadScript() override;
    // The edit mode; a different mode reloads the page with that mode's setup function.
    void SetMode(int mode);
    int Mode() const { return mode_; }
    // RefreshPage: reload when forced or when the online state differs from the last load's.
    bool RefreshNeeded() const;
    void Refresh(bool force);
    // ReloadPage: forced reload, then the selection on the first visible data cell.
    void ReloadPage();
    // The page closes: pending writes are dropped with it.
    void Close();

    // --- table and memory ---
    CMapTable& Table() { return table_; }
    const CMapTable& Table() const { return table_; }
    CMapSelection& Selection() { return selection_; }
    const CMapSelection& Selection() const { return selection_; }
    CMapSidePanelLayout& SidePanel() { return sidePanel_; }
    ecu::CInterface& Interface() const;

    // Reads every cell from memory: one block for byte and word tables, element by element with
    // retries for double words. A failed read leaves the cells as they were.
    void ReadTable();
    // Shows raw as display values of the mode (convertraw); a failed conversion shows no number.
    void ShowRaw(int row, int column, double raw);

    // The byte order of the table: the one in effect when the script declared the map pointer, so a
    // setup may switch order, declare its table and switch back. Memory access of the table uses it.
    void CaptureByteOrder();
    int TableByteOrder() const { return tableEndian_; }

    // The script's conversions. Empty when the function failed or gave no finite number: the
    // error is shown and the caller must neither write nor show an unconverted number.
    std::optional<double> ConvertRaw(double raw);
    std::optional<double> ConvertCooked(double display);
    // The element value that memory holds for a raw value (integer part, wrapped to the element width).
    std::uint32_t StoredValue(double raw) const;

    // --- editing ---
    // An in-place edit of a data cell with a display value. False when convertcooked failed or
    // updaterc refused it: the cell and memory keep their value.
    bool EditCell(int row, int column, double display);
    // The same from the text typed in the cell.
    bool EditCellText(int row, int column, const std::string& text);
    // The raw value into every selected cell, one queued block per row run, with the mirrors of hidden
    // leading rows and columns.
    void ApplyToSelection(double raw);
    // Writes one element at once (up to 3 attempts while an error is reported) and shows it bold.
    void WriteCell(int row, int column, double raw);
    // Queues one row's run of raw values starting at firstColumn, with the mirrors (EMapMirror flags)
    // of hidden leading rows and columns.
    void QueueRowRun(int row, int firstColumn, const std::vector<double>& raws, unsigned mirror);
    // Shows a raw value in a cell (display, bold) without writing memory.
    void SetCellRaw(int row, int column, double raw, bool bold);

    // --- the pending-write queue ---
    const CMapWriteQueue& WriteQueue() const { return queue_; }
    // The 100 ms write timer fired: write each block, then re-read the table (after a map file
    // was loaded, the page is reloaded first).
    void FlushWrites();
    // Queues one block of raw bytes (a map file's contents) as it stands.
    void QueueBlock(std::uint32_t address, std::vector<std::uint8_t> bytes);
    void RequestReloadAfterFlush() { reloadAfterFlush_ = true; }

    // GetBkpt1Offset of the script: the start of the table's first breakpoint list. Empty when the
    // page has no state, the function is missing or fails, or it gives no number.
    std::optional<double> BreakpointOffset();

    // --- undo ---
    CMapUndoRing& UndoRing() { return undo_; }
    std::vector<std::uint8_t> Snapshot() const;
    void PushUndo() { undo_.Push(Snapshot()); }
    // Writes a snapshot back at the map pointer as one block (after the pending writes) and re-reads.
    void RestoreSnapshot(const std::vector<std::uint8_t>& snapshot);

    // --- tracer and alternative values ---
    void PlotBreakpoint(double x, double y, double alt);
    double TraceX() const { return traceX_; }
    double TraceY() const { return traceY_; }
    // Moves the tracer cell; true when it changed.
    bool RunTracer();
    int TraceRow() const { return traceRow_; }
    int TraceColumn() const { return traceColumn_; }
    bool HasTraceCell() const { return traceRow_ >= 0 && traceColumn_ >= 0; }
    SMapChartView ChartView() const;
    void SetLockTraceCell(bool on) { lockTraceCell_ = on; }
    bool LockTraceCell() const { return lockTraceCell_; }
    // Space, Ctrl+Q: the selection goes to the tracer cell.
    void SelectTraceCell();
    void SelectFirstVisibleCell();
    // SetAltValue with grid indices.
    void SetAltValue(int gridRow, int gridColumn, double value);

    // --- page timer ---
    void TimerTick() override;
    void RequestTableRead() { readRequested_ = true; }
    bool SmoothEnabled() const { return smoothEnabled_; }
    // The table changed since the last tick (edits, reads): recolour and refresh the chart then.
    void MarkChanged();
    bool GraphNeedsRedraw() const { return graphDirty_; }
    void GraphRedrawn() { graphDirty_ = false; }

    // --- the script's own functions ---
    bool HasFunction(const char* name) const { return HasScriptFunction(name); }
    // Calls a script function with no arguments and no results; false when missing or failing.
    bool CallVoid(const char* name);
    // updaterc (data indices); true when missing or allowed.
    bool CallUpdateRc(int row, int column, double raw);
    // The script's Help text, or empty.
    std::string ScriptHelp();
    // The script's Name (its page's text in the tree), or empty.
    std::string ScriptName();

    void StopTimer();
    void StartTimer();
    void NotifyTableChanged();

    // Script function bodies that need the model.
    double GetValue(int gridRow, int gridColumn);
    void SetValue(int gridRow, int gridColumn, double raw);
    void HideGridRow(int gridRow, bool hide);
    void HideGridColumn(int gridColumn, bool hide);
    void SetQuickMapFactor(double factor);
    // Set by SetQuickMap for the editing commands to apply.
    std::function<void(double)> quickMapHandler;

    // The conversions of one command (a table read, an arithmetic, an interpolation) run as one
    // guarded script run: the instruction bound holds per command, and each conversion is a bare
    // call instead of paying the run's bookkeeping per cell. The page's state cannot be replaced
    // while a batch is open (a reload asked meanwhile waits for the next tick). Batches nest.
    class CConversionBatch {
      public:
        explicit CConversionBatch(CMapPageModel& page);
        ~CConversionBatch();
        CConversionBatch(const CConversionBatch&) = delete;
        CConversionBatch& operator=(const CConversionBatch&) = delete;

      private:
        CMapPageModel& page_;
    };

  protected:
    void RegisterPageFunctions(lua_State* L) override;
    const char* SetupFunctionName() const override;
    // The base tick must not call process: the map tick calls it after the tracer.
    const char* PeriodicFunctionName() const override { return processInBaseTick_ ? "process" : " none"; }
    bool SetReadOnlyAcceptsOneArgument() const override { return false; }
    void ReloadOnRequest() override { ReloadPage(); }
    IControlLayout* Layout() override { return &sidePanel_; }
    // ProcessDrop stops only this page's timer, and nothing is refreshed after it.
    void PauseAroundDrop() override { StopTimer(); }
    void ResumeAroundDrop() override { StartTimer(); }

  private:
    // The one place a conversion function is called.
    std::optional<double> CallConvert(const char* name, double value);
    void EncodeRow(std::vector<std::uint8_t>& bytes, const std::vector<std::uint32_t>& values) const;
    void ReportProgress(std::uint32_t count, std::uint32_t total, std::uint32_t& calls);

    SMapPageCallbacks callbacks_;
    int tableEndian_ = 0;
    CMapTable table_;
    CMapSelection selection_;
    CMapSidePanelLayout sidePanel_;
    CMapWriteQueue queue_;
    CMapUndoRing undo_;
    int catalogPageCount_ = 1;
    int mode_ = kMapModeTable;
    bool loadedOnline_ = false;
    bool everLoaded_ = false;
    bool keepUndoOnLoad_ = true;

    double traceX_ = 0, traceY_ = 0, traceAlt_ = 0;
    int traceRow_ = -1, traceColumn_ = -1;
    int prevTraceRow_ = -1, prevTraceColumn_ = -1;
    bool lockTraceCell_ = false;

    bool readRequested_ = false;
    bool reloadAfterFlush_ = false;
    bool changed_ = false;
    bool colourDirty_ = true;
    bool graphDirty_ = true;
    bool smoothEnabled_ = false;
    bool processInBaseTick_ = true;

    int conversionBatches_ = 0;
    std::unique_ptr<ecu::lua::CScriptRun> conversionRun_;

    friend class CMapEditCommands;
};

}  // namespace vantor::pages
