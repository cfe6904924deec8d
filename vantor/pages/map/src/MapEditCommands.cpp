/*
 * Carries out the map page's edit commands on the page model's table and selection: arithmetic,
 * stepping, interpolation, smoothing, breakpoint insert and delete, reset, undo, redo, copy and
 * paste. Most cell edits follow one order. They open a conversion batch and reject a command that
 * has nothing to do. Then they pause the page timer, push an undo snapshot, turn shown values into
 * raw ones through ConvertCooked, write cells or queue row runs, and finally call
 * NotifyTableChanged. The instance keeps a reference to its page and installs QuickMap as the
 * page's handler, so it must not outlive the page.
 */
#include "vantor/pages/map/MapEditCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/NumberFormat.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::pages {

// Gives the menu label for a command id, or an empty string for an id without one.
const char* MapCommandText(int command) {
    switch (command) {
        case kCmdInterpolateColumns:
            return "Interpolate Between Selected Columns";
        case kCmdInterpolateRows:
            return "Interpolate Between Selected Rows";
        case kCmdMultiply:
            return "Multiply Selected Cells";
        case kCmdAdd:
            return "Add Value to Selected Cells";
        case kCmdSubtract:
            return "Subtract Value from Selected cells";
        case kCmdDivide:
            return "Divide Selected Cells";
        case kCmdResetMap:
            return "Reset Map";
        case kCmdUndo:
            return "Undo Changes";
        case kCmdRedo:
            return "Redo Changes";
        case kCmdInsertBreakpoint:
            return "Insert Breakpoint";
        case kCmdDeleteBreakpoint:
            return "Delete Breakpoint";
        case kCmdSmooth:
            return "Smooth Selection";
        case kCmdOperand:
            return "Operand Value";
        case kCmdClearBold:
            return "Clear bold text in cells";
        case kCmdSaveMap:
            return "Save Map";
        case kCmdLoadMap:
            return "Load Map";
        case kCmdCopy:
            return "Copy";
        case kCmdPaste:
            return "Paste";
        case kCmdLockTraceCell:
            return "Lock Trace Cell";
        default:
            return "";
    }
}

namespace {

// Stops the page timer for a multi-cell command and restarts it afterwards.
class CTimerPause {
  public:
    // The timer stops in the constructor and starts in the destructor, so every return after a
    // pause is made restarts it; copying is deleted so one pause cannot restart it twice.
    explicit CTimerPause(CMapPageModel& page) : page_(page) { page_.StopTimer(); }
    ~CTimerPause() { page_.StartTimer(); }
    CTimerPause(const CTimerPause&) = delete;
    CTimerPause& operator=(const CTimerPause&) = delete;

  private:
    CMapPageModel& page_;
};

}  // namespace

CMapEditCommands::CMapEditCommands(CMapPageModel& page) : page_(page) {
    // The destructor sets the handler back to null, so the page never calls into a destroyed
    // instance.
    page_.quickMapHandler = [this](double factor) { QuickMap(factor); };
}

CMapEditCommands::~CMapEditCommands() { page_.quickMapHandler = nullptr; }

void CMapEditCommands::SetOperandText(const std::string& text) {
    operand_ = ParseDecimalText(text);
    // Arithmetic is offered only for a positive operand: text that parses to 0 or below disables
    // it.
    arithmeticEnabled_ = operand_ > 0.0;
}

// Queues each row's selected run as one write. RowRun gives the span first..last, and the vector
// holds one raw value per column of that span: valueOf's result for selected cells, the current
// raw value otherwise. Example: with run 2..5 and column 4 unselected, four values are queued from
// column 2, the third being column 4's old value.
template <typename Fn>
void CMapEditCommands::ForEachRowRun(unsigned mirror, Fn&& valueOf) {
    auto& table = page_.Table();
    auto& selection = page_.Selection();
    for (int r = 0; r < table.Rows(); ++r) {
        int first = 0, last = 0;
        if (!selection.RowRun(r, first, last)) continue;
        std::vector<double> raws;
        raws.reserve(static_cast<std::size_t>(last - first + 1));
        for (int c = first; c <= last; ++c) {
            // Unselected cells inside the run, and cells whose conversion failed, keep their value.
            const std::optional<double> value =
                selection.Contains(r, c) ? valueOf(r, c) : std::optional<double>();
            raws.push_back(value.value_or(table.Raw(r, c)));
        }
        page_.QueueRowRun(r, first, raws, mirror);
    }
}

// '+' adds, '-' subtracts, '/' divides and any other op, 'q' included, multiplies the shown value.
// Operands that change nothing, such as adding 0 or multiplying by 1, return false before anything
// is touched, as does an empty selection.
bool CMapEditCommands::Arithmetic(char op, double operand) {
    CMapPageModel::CConversionBatch batch(page_);
    if (!std::isfinite(operand)) return false;
    if ((op == '+' || op == '-') && operand == 0.0) return false;
    if ((op == '*' || op == '/' || op == 'q') && (operand == 0.0 || operand == 1.0)) return false;
    if (!page_.Selection().Any()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    auto& table = page_.Table();
    // Example: a cell showing 10 with '/' and operand 4 becomes 2.5, which ConvertCooked turns
    // into raw before Clamp limits it.
    ForEachRowRun(kMirrorRow0, [&](int r, int c) -> std::optional<double> {
        const double display = table.Display(r, c);
        if (!std::isfinite(display)) return std::nullopt;
        double value = display;
        switch (op) {
            case '+':
                value = display + operand;
                break;
            case '-':
                value = display - operand;
                break;
            case '/':
                value = display / operand;
                break;
            default:
                value = display * operand;
                break;
        }
        const auto raw = page_.ConvertCooked(value);
        if (!raw) return std::nullopt;
        return table.Clamp(*raw);
    });
    page_.NotifyTableChanged();
    return true;
}

// Raw units per keypress: 1 alone, 5 with shift, 9 with ctrl, 13 with both.
int CMapEditCommands::StepSize(bool shift, bool ctrl) {
    if (ctrl && shift) return 13;
    if (ctrl) return 9;
    if (shift) return 5;
    return 1;
}

// Steps the raw value of what each selected cell shows, stopping at the table's Max or Min.
// Example: a shown value that converts to 100.4, stepped up with shift, gives 105.4 and is stored
// as 105.
bool CMapEditCommands::Step(bool up, bool shift, bool ctrl) {
    CMapPageModel::CConversionBatch batch(page_);
    if (!page_.Selection().Any()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    auto& table = page_.Table();
    const int step = StepSize(shift, ctrl);
    ForEachRowRun(kMirrorColumnsInFront, [&](int r, int c) -> std::optional<double> {
        if (!std::isfinite(table.Display(r, c))) return std::nullopt;
        const auto converted = page_.ConvertCooked(table.Display(r, c));
        if (!converted) return std::nullopt;
        const double raw =
            up ? std::min(*converted + step, table.Max()) : std::max(*converted - step, table.Min());
        // Memory receives the nearest whole raw value, below zero too: adding 0.5 and dropping
        // the fraction would move -3 to -2.
        return std::floor(raw + 0.5);
    });
    page_.NotifyTableChanged();
    return true;
}

// Fills, in each row, the cells strictly between the ends of its selected run with a straight line
// between the two ends' shown values, selected or not. Runs shorter than three cells, or with an
// end that shows no number, are skipped. Example: 10 at column 0 and 30 at column 4 give 15, 20
// and 25. The result is true even when no row qualified.
bool CMapEditCommands::InterpolateColumns() {
    CMapPageModel::CConversionBatch batch(page_);
    auto& table = page_.Table();
    auto& selection = page_.Selection();
    if (!selection.Any()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    for (int r = 0; r < table.Rows(); ++r) {
        int first = 0, last = 0;
        if (!selection.RowRun(r, first, last) || last - first < 2) continue;
        const double d0 = table.Display(r, first);
        const double d1 = table.Display(r, last);
        if (!std::isfinite(d0) || !std::isfinite(d1)) continue;
        for (int c = first + 1; c < last; ++c) {
            const double value =
                d0 + (d1 - d0) * static_cast<double>(c - first) / static_cast<double>(last - first);
            if (const auto raw = page_.ConvertCooked(value)) page_.WriteCell(r, c, table.Clamp(*raw));
        }
    }
    page_.NotifyTableChanged();
    return true;
}

// The same per column, with the ends being the first and last selected rows found through
// Contains, so gaps in the column's selection are filled too.
bool CMapEditCommands::InterpolateRows() {
    CMapPageModel::CConversionBatch batch(page_);
    auto& table = page_.Table();
    auto& selection = page_.Selection();
    if (!selection.Any()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    for (int c = 0; c < table.Columns(); ++c) {
        int first = -1, last = -1;
        for (int r = 0; r < table.Rows(); ++r) {
            if (!selection.Contains(r, c)) continue;
            if (first < 0) first = r;
            last = r;
        }
        if (first < 0 || last - first < 2) continue;
        const double d0 = table.Display(first, c);
        const double d1 = table.Display(last, c);
        if (!std::isfinite(d0) || !std::isfinite(d1)) continue;
        for (int r = first + 1; r < last; ++r) {
            const double value =
                d0 + (d1 - d0) * static_cast<double>(r - first) / static_cast<double>(last - first);
            if (const auto raw = page_.ConvertCooked(value)) page_.WriteCell(r, c, table.Clamp(*raw));
        }
    }
    page_.NotifyTableChanged();
    return true;
}

// Replaces each selected cell with a weighted mean of raw values: 8 for the cell, 2 per side
// neighbour and 1 per diagonal neighbour. Edges are those of the selection's bounding box, not of
// the grid. Example: an inner cell divides by 8+4×2+4×1 = 20, and the box's top-left cell, without
// left and up, divides by 8+2+2+1 = 13.
bool CMapEditCommands::Smooth() {
    CMapPageModel::CConversionBatch batch(page_);
    auto& table = page_.Table();
    auto& selection = page_.Selection();
    const SMapBounds bounds = selection.Bounds();
    if (bounds.Empty()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    // A neighbour's raw value as the grid shows it; a place beyond the grid counts as 0.
    auto rawAt = [&](int r, int c) -> std::optional<double> {
        if (!table.Holds(r, c)) return 0.0;
        if (!std::isfinite(table.Display(r, c))) return std::nullopt;
        return page_.ConvertCooked(table.Display(r, c));
    };
    for (int c = bounds.firstColumn; c <= bounds.lastColumn; ++c) {
        for (int r = bounds.firstRow; r <= bounds.lastRow; ++r) {
            if (!selection.Contains(r, c)) continue;
            const bool firstCol = c == bounds.firstColumn, lastCol = c == bounds.lastColumn;
            const bool firstRow = r == bounds.firstRow, lastRow = r == bounds.lastRow;
            // The first corner or edge that matches, tested in this order, decides what is left out.
            bool left = true, right = true, up = true, down = true;
            if (firstCol) {
                left = false;
                if (firstRow)
                    up = false;
                else if (lastRow)
                    down = false;
            } else if (firstRow) {
                up = false;
                if (lastCol) right = false;
            } else if (lastCol) {
                right = false;
                if (lastRow) down = false;
            } else if (lastRow) {
                down = false;
            }
            const auto self = rawAt(r, c);
            // A cell whose own or neighbours' conversion fails keeps its value.
            bool converted = self.has_value();
            double sum = 8.0 * self.value_or(0.0);
            double weights = 8.0;
            auto take = [&](bool use, int rr, int cc, double weight) {
                // After one failed conversion the remaining neighbours are skipped, because the
                // cell will not be written.
                if (!use || !converted) return;
                const auto raw = rawAt(rr, cc);
                converted = raw.has_value();
                sum += weight * raw.value_or(0.0);
                weights += weight;
            };
            take(left, r, c - 1, 2);
            take(right, r, c + 1, 2);
            take(up, r - 1, c, 2);
            take(down, r + 1, c, 2);
            take(up && left, r - 1, c - 1, 1);
            take(up && right, r - 1, c + 1, 1);
            take(down && left, r + 1, c - 1, 1);
            take(down && right, r + 1, c + 1, 1);
            if (converted) page_.WriteCell(r, c, table.Clamp(sum / weights));
        }
    }
    page_.NotifyTableChanged();
    return true;
}

bool CMapEditCommands::ResetMapEnabled() const { return page_.IsOnline(); }

// Needs a connected page and the script functions GetWidth, GetHeight, GetBkpt1Offset and
// resetmap; when either is missing, the host's status line says which.
bool CMapEditCommands::ResetMap() {
    auto* host = page_.Context().host;
    if (!page_.IsOnline()) {
        host->SetStatusText(kResetOfflineText);
        return false;
    }
    if (!page_.HasFunction("GetWidth") || !page_.HasFunction("GetHeight") ||
        !page_.HasFunction("GetBkpt1Offset") || !page_.HasFunction("resetmap")) {
        host->SetStatusText(kResetNotDefinedText);
        return false;
    }
    CTimerPause pause(page_);
    page_.PushUndo();
    // Queued writes go out before resetmap runs, and the table is read back after it, so the grid
    // shows what the script left in memory.
    page_.FlushWrites();
    page_.CallVoid("resetmap");
    page_.ReadTable();
    page_.NotifyTableChanged();
    return true;
}

// Selects the trace cell, then runs quickmap. Returns false when offline, when the script has no
// quickmap, or when CallVoid fails.
bool CMapEditCommands::RequestQuickMap() {
    if (!page_.IsOnline() || !page_.HasFunction("quickmap")) return false;
    page_.SelectTraceCell();
    return page_.CallVoid("quickmap");
}

bool CMapEditCommands::CanUndo() const { return page_.UndoRing().CanUndo(); }
bool CMapEditCommands::CanRedo() const { return page_.UndoRing().CanRedo(); }

bool CMapEditCommands::Undo() {
    std::vector<std::uint8_t> restore;
    // The grid's values include edits still queued: that is the present to come back to.
    if (!page_.UndoRing().Undo(page_.Snapshot(), restore)) return false;
    CTimerPause pause(page_);
    page_.RestoreSnapshot(restore);
    return true;
}

bool CMapEditCommands::Redo() {
    std::vector<std::uint8_t> restore;
    if (!page_.UndoRing().Redo(restore)) return false;
    CTimerPause pause(page_);
    page_.RestoreSnapshot(restore);
    return true;
}

bool CMapEditCommands::BreakpointCommandsEnabled() const { return page_.Mode() != kMapModeTable; }

bool CMapEditCommands::InsertBreakpoint() { return ShiftBreakpoints(true); }
bool CMapEditCommands::DeleteBreakpoint() { return ShiftBreakpoints(false); }

// Inserts or deletes at the last selected breakpoint, a, then moves the table behind the axis the
// same way. Insert gives breakpoints 1..a-1 the next one's value and gives a the mean of a and
// a+1. Delete gives a..2 the previous one's value, so a's old value is gone. Example with 10, 20,
// 30, 40: insert at a = 2 gives 20, 25, 30, 40; delete at a = 3 gives 10, 10, 20, 40. Undo history
// is cleared, not pushed.
bool CMapEditCommands::ShiftBreakpoints(bool insert) {
    const int mode = page_.Mode();
    if (mode == kMapModeTable) return false;
    auto& table = page_.Table();
    auto& selection = page_.Selection();
    // The breakpoint list in reading order; a is the last selected one (1-based).
    const int count = table.CellCount();
    int a = 0;
    for (int i = 0; i < count; ++i)
        if (selection.Contains(i / std::max(table.Columns(), 1), i % std::max(table.Columns(), 1))) a = i + 1;
    if (a == 0) return false;
    if (insert && a >= count) return false;  // the last breakpoint cannot be chosen
    CTimerPause pause(page_);
    auto cellOf = [&](int k) {  // breakpoint k (1-based) -> cell
        const int i = k - 1;
        return std::pair<int, int>(i / table.Columns(), i % table.Columns());
    };
    auto rawOf = [&](int k) {
        const auto [r, c] = cellOf(k);
        return table.Raw(r, c);
    };
    if (insert) {
        const auto [ra, ca] = cellOf(a);
        const auto [rb, cb] = cellOf(a + 1);
        // The new breakpoint is the mean of shown values converted back to raw; the breakpoints
        // that shift are copied raw.
        const double mean = (table.Display(ra, ca) + table.Display(rb, cb)) / 2.0;
        // Without a converted new breakpoint nothing moves.
        const auto meanRaw = std::isfinite(mean) ? page_.ConvertCooked(mean) : std::nullopt;
        if (!meanRaw) return false;
        // Going upward, each breakpoint reads k+1 before that one is overwritten; delete goes
        // downward for the same reason.
        for (int k = 1; k < a; ++k) {
            const auto [r, c] = cellOf(k);
            page_.WriteCell(r, c, rawOf(k + 1));
        }
        page_.WriteCell(ra, ca, table.Clamp(*meanRaw));
    } else {
        for (int k = a; k >= 2; --k) {
            const auto [r, c] = cellOf(k);
            page_.WriteCell(r, c, rawOf(k - 1));
        }
    }
    // The table follows its axis: load it in table mode and shift the same way.
    page_.SetMode(kMapModeTable);
    auto& data = page_.Table();
    // Row-breakpoint mode moves the columns of every row; column-breakpoint mode moves the rows,
    // and so does either mode on a table without two columns to move. Map scripts written for the
    // program pair setup_row and setup_col with their tables this way round.
    const bool shiftColumns = mode == kMapModeRowBreakpoints && data.Columns() >= 2;
    // A line is a whole column when shifting columns and a whole row otherwise; k runs across it.
    const int lines = shiftColumns ? data.Columns() : data.Rows();
    const int across = shiftColumns ? data.Rows() : data.Columns();
    auto rawAt = [&](int line, int k) { return shiftColumns ? data.Raw(k, line) : data.Raw(line, k); };
    // moved is a copy of the table by line, edited in place; changed marks the lines that must be
    // written back.
    std::vector<std::vector<double>> moved(static_cast<std::size_t>(lines));
    for (int line = 0; line < lines; ++line)
        for (int k = 0; k < across; ++k) moved[static_cast<std::size_t>(line)].push_back(rawAt(line, k));
    std::vector<bool> changed(static_cast<std::size_t>(lines), false);
    const int ai = a - 1;  // data index of breakpoint a
    if (insert && ai + 1 < lines) {
        for (int line = 0; line < ai; ++line) {
            moved[static_cast<std::size_t>(line)] = moved[static_cast<std::size_t>(line + 1)];
            changed[static_cast<std::size_t>(line)] = true;
        }
        for (int k = 0; k < across; ++k) {
            const double mean = (rawAt(ai, k) + rawAt(ai + 1, k)) / 2.0;
            moved[static_cast<std::size_t>(ai)][static_cast<std::size_t>(k)] = mean;
        }
        changed[static_cast<std::size_t>(ai)] = true;
    } else if (!insert && ai < lines) {
        for (int line = ai; line >= 1; --line) {
            moved[static_cast<std::size_t>(line)] = moved[static_cast<std::size_t>(line - 1)];
            changed[static_cast<std::size_t>(line)] = true;
        }
    }
    // A row is queued whole from column 0 if any of its cells lies on a changed line; when columns
    // shift, one changed column queues every row.
    for (int r = 0; r < data.Rows(); ++r) {
        bool rowChanged = false;
        std::vector<double> raws(static_cast<std::size_t>(data.Columns()));
        for (int c = 0; c < data.Columns(); ++c) {
            const int line = shiftColumns ? c : r;
            const int k = shiftColumns ? r : c;
            raws[static_cast<std::size_t>(c)] =
                moved[static_cast<std::size_t>(line)][static_cast<std::size_t>(k)];
            rowChanged = rowChanged || changed[static_cast<std::size_t>(line)];
        }
        if (rowChanged) page_.QueueRowRun(r, 0, raws, kMirrorNone);
    }
    page_.FlushWrites();
    // Back to the breakpoint mode; the history of the old layout cannot be undone into the new one.
    page_.SetMode(mode);
    page_.UndoRing().Clear();
    page_.Table().ResetSizes();
    page_.ReadTable();
    page_.NotifyTableChanged();
    return true;
}

void CMapEditCommands::ClearBold() {
    page_.Table().ClearBold();
    page_.NotifyTableChanged();
}

// Copies the selection's bounding box as text, cells split by tabs and rows ended by CRLF. Box
// cells that are not selected give empty fields, so a 2×2 box with only its diagonal selected
// gives a, tab, CRLF, then tab, b, CRLF. An empty selection gives an empty string.
std::string CMapEditCommands::Copy() const {
    const auto& table = page_.Table();
    const auto& selection = page_.Selection();
    const SMapBounds bounds = selection.Bounds();
    if (bounds.Empty()) return {};
    std::string text;
    for (int r = bounds.firstRow; r <= bounds.lastRow; ++r) {
        for (int c = bounds.firstColumn; c <= bounds.lastColumn; ++c) {
            if (c > bounds.firstColumn) text += '\t';
            if (selection.Contains(r, c)) text += table.CellText(r, c);
        }
        text += "\r\n";
    }
    return text;
}

// Places the text's first field at the selection's top-left cell, whatever the selection's shape,
// clipped at the table's right and bottom edges. A blank field, a value that does not convert, or
// one that CallUpdateRc refuses leaves its cell as it was. Returns true only if some row was
// queued, though the undo snapshot is pushed once any line was read.
bool CMapEditCommands::Paste(const std::string& text) {
    CMapPageModel::CConversionBatch batch(page_);
    auto& table = page_.Table();
    const SMapBounds bounds = page_.Selection().Bounds();
    if (bounds.Empty() || text.empty()) return false;
    // Bounded: at most one table's worth of cells is read from the clipboard.
    std::vector<std::vector<std::string>> cells;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && static_cast<int>(cells.size()) < table.Rows()) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (static_cast<int>(fields.size()) < table.Columns()) {
            const auto tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        cells.push_back(std::move(fields));
    }
    if (cells.empty()) return false;
    CTimerPause pause(page_);
    page_.PushUndo();
    bool any = false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int r = bounds.firstRow + static_cast<int>(i);
        if (r >= table.Rows()) break;
        // Example: 5 fields, 8 columns and a first column of 5 give a width of 3.
        const int width = std::min(static_cast<int>(cells[i].size()), table.Columns() - bounds.firstColumn);
        if (width <= 0) continue;
        std::vector<double> raws(static_cast<std::size_t>(width));
        bool rowAny = false;
        for (int k = 0; k < width; ++k) {
            const int c = bounds.firstColumn + k;
            // Each slot starts at the cell's current raw value, so skipped fields write back what
            // is already there.
            raws[static_cast<std::size_t>(k)] = table.Raw(r, c);
            const std::string& field = cells[i][static_cast<std::size_t>(k)];
            if (field.find_first_not_of(" \t") == std::string::npos) continue;
            const auto raw = page_.ConvertCooked(ParseCommitText(field));
            if (!raw || !page_.CallUpdateRc(r, c, *raw)) continue;
            raws[static_cast<std::size_t>(k)] = table.Clamp(*raw);
            rowAny = true;
        }
        if (rowAny) {
            page_.QueueRowRun(r, bounds.firstColumn, raws, kMirrorRow0);
            any = true;
        }
    }
    page_.NotifyTableChanged();
    return any;
}

}  // namespace vantor::pages
