#pragma once
// The map page's editing commands on the grid's selection: arithmetic with the operand, PageUp and
// PageDown steps, quick map, interpolation, smoothing, reset map, undo and redo, inserting and
// deleting breakpoints, clearing the bold marks, copy and paste. Each converts with the script's
// convertcooked/convertraw, clamps into the raw limits, shows changed cells bold and writes memory:
// row runs through the pending-write queue, single cells at once.
#include <string>

namespace vantor::pages {

class CMapPageModel;

// Command IDs of the page (menu, toolbar and keys).
enum EMapCommand : int {
    kCmdInterpolateColumns = 32784,
    kCmdInterpolateRows = 32785,
    kCmdMultiply = 32786,
    kCmdAdd = 32787,
    kCmdSubtract = 32788,
    kCmdDivide = 32789,
    kCmdUndo = 32791,
    kCmdInsertBreakpoint = 32793,
    kCmdDeleteBreakpoint = 32804,
    kCmdResetMap = 32806,
    kCmdOperand = 32811,
    kCmdSmooth = 32812,
    kCmdColumnMode = 32826,
    kCmdRowMode = 32827,
    kCmdTableMode = 32829,
    kCmdClearBold = 32831,
    kCmdSaveMap = 32846,
    kCmdLoadMap = 32847,
    kCmdRedo = 32848,
    kCmdCopy = 32849,
    kCmdPaste = 32850,
    kCmdLockTraceCell = 1058,
};

// The texts the commands show.
const char* MapCommandText(int command);

inline constexpr const char* kResetNotDefinedText = "reset function not defined for this script";
inline constexpr const char* kResetOfflineText = "reset function not available in offline mode";

class CMapEditCommands {
  public:
    explicit CMapEditCommands(CMapPageModel& page);
    ~CMapEditCommands();
    CMapEditCommands(const CMapEditCommands&) = delete;
    CMapEditCommands& operator=(const CMapEditCommands&) = delete;

    // The toolbar's operand field: every change of its text sets the operand to the text read as a
    // decimal number; add, subtract, multiply and divide are enabled only while it is above 0.
    void SetOperandText(const std::string& text);
    void SetOperand(double value) { operand_ = value; }
    double Operand() const { return operand_; }
    bool ArithmeticEnabled() const { return arithmeticEnabled_; }

    // Each returns true when it changed the table.
    bool Add() { return Arithmetic('+', operand_); }
    bool Subtract() { return Arithmetic('-', operand_); }
    bool Multiply() { return Arithmetic('*', operand_); }
    bool Divide() { return Arithmetic('/', operand_); }
    // SetQuickMap: display x factor (0 and 1 do nothing).
    bool QuickMap(double factor) { return Arithmetic('q', factor); }
    // PageUp (up) and PageDown: raw +/- 1, 5 with Shift, 9 with Ctrl, 13 with both.
    bool Step(bool up, bool shift, bool ctrl);
    static int StepSize(bool shift, bool ctrl);

    bool InterpolateColumns();
    bool InterpolateRows();
    bool Smooth();

    bool ResetMapEnabled() const;
    bool ResetMap();
    // Ctrl+Q: while online and when the script has quickmap, the selection goes to the tracer cell
    // and quickmap runs.
    bool RequestQuickMap();

    bool CanUndo() const;
    bool CanRedo() const;
    bool Undo();
    bool Redo();

    bool BreakpointCommandsEnabled() const;
    bool InsertBreakpoint();
    bool DeleteBreakpoint();

    void ClearBold();
    // The selection's rectangle as tab-separated cell texts, one line per row.
    std::string Copy() const;
    // Pasted cells go in from the selection's top-left cell through the edit path (updaterc, limits).
    bool Paste(const std::string& text);

  private:
    bool Arithmetic(char op, double operand);
    // The selected cells' row runs, each queued as one block with the given mirrors (EMapMirror);
    // valueOf gives a cell's new raw value, or nothing to keep its value.
    template <typename Fn>
    void ForEachRowRun(unsigned mirror, Fn&& valueOf);
    bool ShiftBreakpoints(bool insert);

    CMapPageModel& page_;
    double operand_ = 1.0;
    bool arithmeticEnabled_ = false;
};

}  // namespace vantor::pages
