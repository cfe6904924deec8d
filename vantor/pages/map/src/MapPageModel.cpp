/*
 * Holds the state of a map page: a table whose cells are read from and written to memory through
 * the interface, a selection, a tracer cell, an undo store and a queue of block writes, all driven
 * by a Lua script. LoadScript resets the table and calls the base load. ReadTable then fills raw
 * values from memory and converts each one through the script's convertraw into a display value.
 * An edit goes the other way: convertcooked, the updaterc check, clamping, and then either a
 * direct write of one cell or queued row runs that FlushWrites sends and reads back. TimerTick
 * reads on request, recolours, moves the tracer and calls the script's process function while
 * online.
 */
#include "vantor/pages/map/MapPageModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <lua.hpp>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/NumberFormat.h"
#include "vantor/pages/map/MapElements.h"
#include "vantor/pages/map/MapScriptFunctions.h"

namespace vantor::pages {

namespace {

// Element accesses of the table run in the table's own byte order; the interface's order is put
// back afterwards for everyone else.
class CByteOrderScope {
  public:
    // The order is switched only when it differs and is restored on destruction, so every return
    // path leaves the interface as it was found. The order is 0 or 1, as set by CaptureByteOrder.
    CByteOrderScope(ecu::CInterface& iface, int order) : iface_(iface), previous_(iface.Endian()) {
        if (previous_ != static_cast<std::uint32_t>(order))
            iface_.SetEndian(static_cast<std::uint32_t>(order));
    }
    ~CByteOrderScope() {
        if (iface_.Endian() != previous_) iface_.SetEndian(previous_);
    }
    CByteOrderScope(const CByteOrderScope&) = delete;
    CByteOrderScope& operator=(const CByteOrderScope&) = delete;

  private:
    ecu::CInterface& iface_;
    std::uint32_t previous_;
};

}  // namespace

void CMapPageModel::CaptureByteOrder() {
    // Reduces the interface's order to 0 or 1 at load time. Without an interface, the last value
    // stays.
    if (Context().iface != nullptr) tableEndian_ = Interface().Endian() != 0 ? 1 : 0;
}

CMapPageModel::CMapPageModel(ecu::SScriptContext& context, IPageSite* site) : CPageModel(context, site) {}

CMapPageModel::~CMapPageModel() = default;

// There is no null check here; every caller in this file tests Context().iface first.
ecu::CInterface& CMapPageModel::Interface() const {
    return *const_cast<CMapPageModel*>(this)->Context().iface;
}

void CMapPageModel::StopTimer() {
    // Each callback is optional, and an unset one does nothing.
    if (callbacks_.stopPageTimer) callbacks_.stopPageTimer();
}

void CMapPageModel::StartTimer() {
    if (callbacks_.startPageTimer) callbacks_.startPageTimer();
}

void CMapPageModel::NotifyTableChanged() {
    if (callbacks_.tableChanged) callbacks_.tableChanged();
}

void CMapPageModel::MarkChanged() {
    // TimerTick clears changed_ and colourDirty_. graphDirty_ is left for the graph.
    changed_ = true;
    colourDirty_ = true;
    graphDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Loading

const char* CMapPageModel::SetupFunctionName() const {
    // The row and column breakpoint modes use their own setup function when the script defines
    // one. Otherwise they fall back to plain setup.
    const char* own = mode_ == kMapModeRowBreakpoints      ? "setup_row"
                      : mode_ == kMapModeColumnBreakpoints ? "setup_col"
                                                           : "setup";
    return HasScriptFunction(own) ? own : "setup";
}

void CMapPageModel::RegisterPageFunctions(lua_State* L) {
    RegisterControlFunctions(L);
    RegisterMapFunctions(L);
}

// The sizes are taken before Reset so that undo can be checked against the new shape. The
// comparison is in bytes, so 256 one-byte cells and 128 two-byte cells count as the same size.
bool CMapPageModel::LoadScript() {
    const auto previousSize = table_.CellCount() * table_.ElementSize();
    table_.Reset();
    selection_.Resize(0, 0);
    // Trace, read request and smoothing state are cleared before loading, so an empty or failed
    // load leaves nothing stale. The online state is recorded for RefreshNeeded.
    traceRow_ = traceColumn_ = prevTraceRow_ = prevTraceColumn_ = -1;
    readRequested_ = false;
    CaptureByteOrder();
    smoothEnabled_ = false;
    loadedOnline_ = IsOnline();
    everLoaded_ = true;
    // With no catalog pages, nothing is loaded. The state is closed, the controls are cleared and
    // listeners are still told the table changed.
    if (catalogPageCount_ == 0) {
        CloseState();
        Controls().Clear();
        NotifyTableChanged();
        return false;
    }
    const bool loaded = CPageModel::LoadScript();
    // The selection is sized to the new table before memory is read and the flags are marked.
    selection_.Resize(table_.Rows(), table_.Columns());
    // Snapshots of another table shape cannot be written back.
    if (table_.CellCount() * table_.ElementSize() != previousSize) undo_.Clear();
    ReadTable();
    MarkChanged();
    NotifyTableChanged();
    return loaded;
}

void CMapPageModel::SetMode(int mode) {
    // Out-of-range or unchanged modes are ignored. A new mode clears undo and reloads, because it
    // can pick another setup function.
    if (mode < kMapModeTable || mode > kMapModeColumnBreakpoints || mode == mode_) return;
    mode_ = mode;
    undo_.Clear();
    LoadScript();
}

// A reload is needed before the first load, and whenever the online state differs from the one at
// the last load.
bool CMapPageModel::RefreshNeeded() const { return !everLoaded_ || loadedOnline_ != IsOnline(); }

void CMapPageModel::Refresh(bool force) {
    if (force || RefreshNeeded()) LoadScript();
}

void CMapPageModel::ReloadPage() {
    Refresh(true);
    SelectFirstVisibleCell();
}

void CMapPageModel::Close() {
    // Pending writes are dropped on close, not flushed.
    queue_.Clear();
    // A batch still open (the page closed from inside a command) ends its run on the living state.
    conversionRun_.reset();
    CloseState();
}

// ---------------------------------------------------------------------------------------------
// Conversions

std::optional<double> CMapPageModel::CallConvert(const char* name, double value) {
    // Conversions run once per cell shown or edited, so this call stays lean: one lookup and a
    // guarded call. It is the one place the page calls a conversion; a failure is reported like
    // every other script error (status text and LastError()) and gives no value.
    lua_State* L = State();
    // With no state, or when the script defines no such function, the value passes through
    // unconverted.
    if (L == nullptr) return value;
    ecu::lua::PushCallHandler(L);
    const int handler = lua_gettop(L);
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return value;
    }
    // The script gets the mode and the value and must return one result.
    lua_pushinteger(L, mode_);
    lua_pushnumber(L, value);
    // Through the suite's call guard: a fresh instruction count per conversion and the message
    // handler's file and line in the error.
    std::string error;
    // A conversion may call functions of the page; its state must not be replaced under it.
    EnterScriptCall();
    // Inside a batch the shared run is used. Otherwise the call gets its own handler call.
    const bool called = conversionRun_ ? ecu::lua::CallInRun(L, 2, 1, handler, &error)
                                       : ecu::lua::CallWithHandler(L, 2, 1, handler, &error);
    LeaveScriptCall();
    if (!called) {
        lua_pop(L, 1);  // the handler
        ReportScriptError(name, error);
        return std::nullopt;
    }
    // Numeric texts count as numbers, as everywhere in Lua 5.1.
    const std::optional<double> number = ecu::lua::ToNumber(L, -1);
    const double result = number.value_or(0.0);
    lua_pop(L, 2);  // the result and the handler
    // A result of "12.5" converts to 12.5. nil, a table, inf or NaN is reported as an error and
    // gives no value.
    if (!number || !std::isfinite(result)) {
        ReportScriptError(name, "the result is not a finite number");
        return std::nullopt;
    }
    return result;
}

CMapPageModel::CConversionBatch::CConversionBatch(CMapPageModel& page) : page_(page) {
    // Batches nest by count. Only the outermost one enters the script call and creates the run,
    // and only its destructor ends them, so conversions inside nested batches share one run.
    if (page_.conversionBatches_++ > 0) return;
    page_.EnterScriptCall();
    if (lua_State* L = page_.State()) page_.conversionRun_ = std::make_unique<ecu::lua::CScriptRun>(L);
}

CMapPageModel::CConversionBatch::~CConversionBatch() {
    if (--page_.conversionBatches_ > 0) return;
    page_.conversionRun_.reset();
    page_.LeaveScriptCall();
}

std::optional<double> CMapPageModel::ConvertRaw(double raw) { return CallConvert("convertraw", raw); }
std::optional<double> CMapPageModel::ConvertCooked(double display) {
    return CallConvert("convertcooked", display);
}

std::uint32_t CMapPageModel::StoredValue(double raw) const {
    // The value is masked to the element width: size 2 keeps the low 16 bits, so 0x12345 becomes
    // 0x2345. Four-byte elements are not masked, which also avoids shifting a 32-bit value by 32.
    std::uint32_t value = RawToStored(raw);
    const int size = table_.ElementSize();
    if (size < 4) value &= (1u << (8 * size)) - 1u;
    return value;
}

void CMapPageModel::ShowRaw(int row, int column, double raw) {
    // The raw value is stored first. The display becomes NaN when the conversion fails.
    table_.SetRaw(row, column, raw);
    // Without a conversion the cell shows no number rather than the raw one.
    table_.SetDisplay(row, column, ConvertRaw(raw).value_or(std::numeric_limits<double>::quiet_NaN()));
}

void CMapPageModel::SetCellRaw(int row, int column, double raw, bool bold) {
    // Only the grid changes, not memory. The value is masked first, so the grid shows what memory
    // could hold.
    if (!table_.Holds(row, column)) return;
    ShowRaw(row, column, static_cast<double>(StoredValue(raw)));
    if (bold) table_.SetBold(row, column, true);
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------
// Reading

void CMapPageModel::ReportProgress(std::uint32_t count, std::uint32_t total, std::uint32_t& calls) {
    // The host is updated on every tenth call and once count reaches total. For 25 calls, updates
    // happen at 10 and 20 and whenever the total is reached. The value is clamped to total.
    ++calls;
    if (calls % 10 == 0 || count >= total)
        Context().host->SetProgressValue(static_cast<int>(std::min(count, total)));
}

void CMapPageModel::ReadTable() {
    // All conversions in one read share a single script run through the batch.
    CConversionBatch batch(*this);
    const int rows = table_.Rows();
    const int columns = table_.Columns();
    const std::uint32_t address = table_.MapPtr();
    // A table outside memory (pointer 0) lives in the grid only.
    if (rows == 0 || columns == 0 || address == 0 || Context().iface == nullptr) return;
    auto& iface = Interface();
    const int size = table_.ElementSize();
    const auto count = static_cast<std::uint32_t>(rows * columns);
    // Four-byte elements are read one at a time with retries under the table's byte order. A cell
    // whose every attempt fails keeps the value it had.
    if (size == 4) {
        CByteOrderScope order(iface, tableEndian_);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Index gives the cell's element position in memory, so the address is base +
                // index * 4.
                const std::uint32_t at = address + static_cast<std::uint32_t>(table_.Index(r, c) * 4);
                bool ok = false;
                std::uint32_t value = 0;
                for (int attempt = 0; attempt < kDWordReadAttempts && !ok; ++attempt) {
                    iface.SetError(ecu::DEVUZUD_NO_ERROR);
                    value = iface.GetDWord(at);
                    ok = iface.GetError() == ecu::DEVUZUD_NO_ERROR;
                }
                if (ok) ShowRaw(r, c, static_cast<double>(value));
            }
        }
    } else {
        // Smaller elements are read as one block with progress. A failed block read returns before
        // any cell or flag changes.
        const std::uint32_t length = count * static_cast<std::uint32_t>(size);
        std::vector<std::uint8_t> bytes(length);
        auto* host = Context().host;
        host->SetProgressRange(0, static_cast<int>(length));
        std::uint32_t calls = 0;
        const bool ok = iface.GetBlock(address, bytes.data(), length,
                                       [&](std::uint32_t done) { ReportProgress(done, length, calls); });
        host->SetProgressValue(static_cast<int>(length));
        if (!ok) return;
        const int endian = tableEndian_;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const auto offset = static_cast<std::size_t>(table_.Index(r, c) * size);
                const std::span<const std::uint8_t> element(bytes.data() + offset,
                                                            static_cast<std::size_t>(size));
                // The table's byte order is passed explicitly here, so this path needs no
                // byte-order scope on the interface.
                ShowRaw(r, c, static_cast<double>(DecodeElement(element, size, endian)));
            }
        }
    }
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------
// Editing

bool CMapPageModel::CallUpdateRc(int row, int column, double raw) {
    // The script's updaterc can refuse an edit by returning a numeric value of 0. A missing
    // function, a failed call or any other result accepts it. The page timer is stopped during the
    // call.
    if (!HasScriptFunction("updaterc")) return true;
    lua_State* L = State();
    lua_pushinteger(L, row);
    lua_pushinteger(L, column);
    lua_pushnumber(L, raw);
    StopTimer();
    const bool called = CallScript("updaterc", 3, 1);
    StartTimer();
    if (!called) return true;
    const bool refused = lua_isnumber(L, -1) && lua_tonumber(L, -1) == 0.0;
    lua_pop(L, 1);
    return !refused;
}

bool CMapPageModel::EditCell(int row, int column, double display) {
    // The value is in display units and is converted to raw with convertcooked, and a failed
    // conversion refuses the edit. Clamping comes after updaterc, so the script sees the unclamped
    // raw value.
    if (!table_.Holds(row, column)) return false;
    const auto converted = ConvertCooked(display);
    if (!converted) return false;
    double raw = *converted;
    if (!CallUpdateRc(row, column, raw)) return false;
    raw = table_.Clamp(raw);
    // Undo is pushed before anything changes.
    PushUndo();
    // An edit is wide when more than one cell is selected or the cell is on the first visible row
    // or column. The value then goes to the whole selection as queued row runs with mirroring, and
    // the edited cell is also written directly.
    const bool wide =
        selection_.Count() > 1 || row == table_.FirstVisibleRow() || column == table_.FirstVisibleColumn();
    if (wide) {
        // The edited cell belongs to what is applied even when the grid's selection lost it.
        if (!selection_.Contains(row, column)) selection_.SetCell(row, column, true);
        ApplyToSelection(raw);
    }
    WriteCell(row, column, raw);
    NotifyTableChanged();
    return true;
}

bool CMapPageModel::EditCellText(int row, int column, const std::string& text) {
    // The text is parsed by ParseCommitText and then treated as a display-unit edit.
    return EditCell(row, column, ParseCommitText(text));
}

void CMapPageModel::EncodeRow(std::vector<std::uint8_t>& bytes,
                              const std::vector<std::uint32_t>& values) const {
    // Each value is packed into size bytes in the table's byte order. The same helper encodes row
    // runs, a single element and the whole-table snapshot.
    const int size = table_.ElementSize();
    const int endian = tableEndian_;
    bytes.assign(values.size() * static_cast<std::size_t>(size), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        EncodeElement(std::span<std::uint8_t>(bytes.data() + i * static_cast<std::size_t>(size),
                                              static_cast<std::size_t>(size)),
                      size, endian, values[i]);
    }
}

void CMapPageModel::QueueRowRun(int row, int firstColumn, const std::vector<double>& raws, unsigned mirror) {
    // A run is cut to the columns left in the row, so 5 values starting at column 14 of 16 keep 2.
    if (!table_.Holds(row, firstColumn) || raws.empty()) return;
    const int count = std::min(static_cast<int>(raws.size()), table_.Columns() - firstColumn);
    std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = StoredValue(raws[static_cast<std::size_t>(i)]);
    int start = firstColumn;
    // Hidden columns are added only when the run starts on the first visible column and that
    // column is not 0. With kMirrorColumnsInFront, first visible column 2 and values [7,8] become
    // [7,7,7,8] starting at column 0.
    const bool inFront = firstColumn == table_.FirstVisibleColumn() && firstColumn > 0;
    if (inFront && (mirror & kMirrorColumnsInFront) != 0) {
        values.insert(values.begin(), static_cast<std::size_t>(firstColumn), values.front());
        start = 0;
    } else if (inFront && (mirror & kMirrorColumn0) != 0) {
        // Memory column 0 takes the first value; hidden columns between keep theirs, so the run
        // stays one block.
        std::vector<std::uint32_t> front(static_cast<std::size_t>(firstColumn));
        front[0] = values.front();
        for (int c = 1; c < firstColumn; ++c)
            front[static_cast<std::size_t>(c)] = StoredValue(table_.Raw(row, c));
        values.insert(values.begin(), front.begin(), front.end());
        start = 0;
    }
    std::vector<int> rows{row};
    // With kMirrorRow0, the run is copied to row 0 when the edited row is the first visible one.
    if ((mirror & kMirrorRow0) != 0 && row == table_.FirstVisibleRow() && row > 0) rows.push_back(0);
    for (const int r : rows) {
        std::vector<std::uint32_t> rowValues = values;
        // Hidden columns between column 0 and the first visible one keep what this row holds.
        if (r != row && start == 0 && (mirror & kMirrorColumn0) != 0 && (mirror & kMirrorColumnsInFront) == 0)
            for (int c = 1; c < firstColumn; ++c)
                rowValues[static_cast<std::size_t>(c)] = StoredValue(table_.Raw(r, c));
        for (std::size_t i = 0; i < rowValues.size(); ++i) {
            const int c = start + static_cast<int>(i);
            ShowRaw(r, c, static_cast<double>(rowValues[i]));
            // Only the edited row's cells from firstColumn on are marked bold.
            if (r == row && c >= firstColumn) table_.SetBold(r, c, true);
        }
        // A table with no memory pointer updates only the grid.
        if (table_.MapPtr() == 0) continue;
        std::vector<std::uint8_t> bytes;
        EncodeRow(bytes, rowValues);
        // Each row's run is one block that starts at the address of its first column.
        const auto address =
            table_.MapPtr() + static_cast<std::uint32_t>(table_.Index(r, start) * table_.ElementSize());
        queue_.Enqueue(address, std::move(bytes));
        if (callbacks_.writeQueued) callbacks_.writeQueued();
    }
    MarkChanged();
}

void CMapPageModel::ApplyToSelection(double raw) {
    // Each row that has a selected run from first to last gets one run of the same value, copied
    // to row 0 and column 0.
    for (int r = 0; r < table_.Rows(); ++r) {
        int first = 0, last = 0;
        if (!selection_.RowRun(r, first, last)) continue;
        QueueRowRun(r, first, std::vector<double>(static_cast<std::size_t>(last - first + 1), raw),
                    kMirrorRow0 | kMirrorColumn0);
    }
}

void CMapPageModel::WriteCell(int row, int column, double raw) {
    // The cell is written directly, with retries. The grid shows the masked value even if every
    // attempt fails or the table has no memory.
    if (!table_.Holds(row, column)) return;
    const std::uint32_t value = StoredValue(raw);
    if (table_.MapPtr() != 0 && Context().iface != nullptr) {
        auto& iface = Interface();
        const int size = table_.ElementSize();
        const auto address = table_.MapPtr() + static_cast<std::uint32_t>(table_.Index(row, column) * size);
        // A queued row run over this cell is older than this write: it must carry the new value,
        // or the write timer would put the old one back.
        std::vector<std::uint8_t> element;
        EncodeRow(element, {value});
        queue_.Overwrite(address, element);
        CByteOrderScope order(iface, tableEndian_);
        for (int attempt = 0; attempt < kSingleWriteAttempts; ++attempt) {
            iface.SetError(ecu::DEVUZUD_NO_ERROR);
            // Element size picks the interface call, and any size other than 1 or 2 is written as
            // a dword.
            if (size == 1)
                iface.SetByte(address, static_cast<std::uint8_t>(value));
            else if (size == 2)
                iface.SetWord(address, static_cast<std::uint16_t>(value));
            else
                iface.SetDWord(address, value);
            if (iface.GetError() == ecu::DEVUZUD_NO_ERROR) break;
        }
    }
    ShowRaw(row, column, static_cast<double>(value));
    table_.SetBold(row, column, true);
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------
// The write queue and undo

void CMapPageModel::QueueBlock(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    // Empty blocks are ignored. writeQueued tells the host that a write is waiting.
    if (bytes.empty()) return;
    queue_.Enqueue(address, std::move(bytes));
    if (callbacks_.writeQueued) callbacks_.writeQueued();
}

std::optional<double> CMapPageModel::BreakpointOffset() {
    // Gives a value only when the script function exists, the call succeeds and the result is a
    // finite number.
    if (!HasState() || !HasScriptFunction("GetBkpt1Offset")) return std::nullopt;
    lua_State* L = State();
    if (!CallScript("GetBkpt1Offset", 0, 1)) return std::nullopt;
    const std::optional<double> number = ecu::lua::ToNumber(L, -1);
    const double value = number.value_or(0.0);
    lua_pop(L, 1);
    if (!number || !std::isfinite(value)) return std::nullopt;
    return value;
}

void CMapPageModel::FlushWrites() {
    if (queue_.Empty()) return;
    // Every block is taken at once, so the queue empties even without an interface. Progress
    // counts blocks, not bytes.
    auto blocks = queue_.TakeAll();
    auto* host = Context().host;
    host->SetProgressRange(0, static_cast<int>(blocks.size()));
    int written = 0;
    if (Context().iface != nullptr) {
        for (const auto& block : blocks) {
            Interface().SetBlock(block.address, block.bytes.data(),
                                 static_cast<std::uint32_t>(block.bytes.size()));
            host->SetProgressValue(++written);
        }
    }
    if (reloadAfterFlush_) {
        // A loaded map file may have moved breakpoints: the page is built again from memory.
        reloadAfterFlush_ = false;
        LoadScript();
        SelectFirstVisibleCell();
        return;
    }
    // What the grid shows afterwards is what memory holds; the bold marks stay.
    ReadTable();
    NotifyTableChanged();
}

std::vector<std::uint8_t> CMapPageModel::Snapshot() const {
    // The snapshot stores the raw values in table order, masked and encoded. RestoreSnapshot reads
    // them back at each cell's Index offset.
    std::vector<std::uint32_t> values(table_.RawValues().size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = StoredValue(table_.RawValues()[i]);
    std::vector<std::uint8_t> bytes;
    EncodeRow(bytes, values);
    return bytes;
}

void CMapPageModel::RestoreSnapshot(const std::vector<std::uint8_t>& snapshot) {
    const auto size = static_cast<std::size_t>(table_.ElementSize());
    // A snapshot of the wrong size, or an empty one, is ignored.
    if (snapshot.size() != static_cast<std::size_t>(table_.CellCount()) * size || snapshot.empty()) return;
    // Writes still queued are older than the snapshot: they go first so they cannot undo the undo.
    FlushWrites();
    // With memory, the snapshot is written as one block and read back. Otherwise each cell is
    // decoded straight into the grid.
    if (table_.MapPtr() != 0 && Context().iface != nullptr) {
        Interface().SetBlock(table_.MapPtr(), snapshot.data(), static_cast<std::uint32_t>(snapshot.size()));
        ReadTable();
    } else {
        const int endian = tableEndian_;
        for (int r = 0; r < table_.Rows(); ++r)
            for (int c = 0; c < table_.Columns(); ++c) {
                const auto offset = static_cast<std::size_t>(table_.Index(r, c)) * size;
                ShowRaw(r, c,
                        static_cast<double>(
                            DecodeElement(std::span<const std::uint8_t>(snapshot.data() + offset, size),
                                          static_cast<int>(size), endian)));
            }
    }
    MarkChanged();
    NotifyTableChanged();
}

// ---------------------------------------------------------------------------------------------
// Tracer and alternative values

void CMapPageModel::PlotBreakpoint(double x, double y, double alt) {
    // These values are only stored here. RunTracer uses them on the next tick.
    traceX_ = x;
    traceY_ = y;
    traceAlt_ = alt;
}

bool CMapPageModel::RunTracer() {
    // Columns are found from x and rows from y among the breakpoint values, passing over hidden
    // ones.
    if (table_.Rows() == 0 || table_.Columns() == 0) return false;
    const int column = FindTraceIndex(table_.ColumnVals(), table_.HiddenColumns(), traceX_);
    const int row = FindTraceIndex(table_.RowVals(), table_.HiddenRows(), traceY_);
    bool moved = false;
    // A move keeps the previous cell, marks colours for redrawing, and selects the new cell when
    // the trace cell is locked.
    if (row != traceRow_ || column != traceColumn_) {
        colourDirty_ = true;
        prevTraceRow_ = traceRow_;
        prevTraceColumn_ = traceColumn_;
        traceRow_ = row;
        traceColumn_ = column;
        moved = true;
        if (lockTraceCell_) SelectTraceCell();
    }
    // An alternative value of 0 is treated as none and is not stored.
    if (traceAlt_ != 0.0 && table_.Holds(traceRow_, traceColumn_))
        table_.SetAltValue(traceRow_, traceColumn_, traceAlt_);
    // When locked and not moved, the trace cell is selected again if the selection has become
    // anything other than that one cell.
    if (lockTraceCell_ && !moved && HasTraceCell() &&
        !(selection_.Count() == 1 && selection_.Contains(traceRow_, traceColumn_)))
        SelectTraceCell();
    return moved;
}

SMapChartView CMapPageModel::ChartView() const {
    return ComputeChartView(table_.ColumnVals(), table_.RowVals(), traceColumn_, traceRow_, traceX_, traceY_);
}

void CMapPageModel::SelectTraceCell() {
    // A trace cell outside the table leaves the selection alone.
    if (!table_.Holds(traceRow_, traceColumn_)) return;
    selection_.SelectCell(traceRow_, traceColumn_);
    if (callbacks_.selectionMoved) callbacks_.selectionMoved();
}

void CMapPageModel::SelectFirstVisibleCell() {
    if (table_.Rows() == 0 || table_.Columns() == 0) return;
    selection_.SelectCell(table_.FirstVisibleRow(), table_.FirstVisibleColumn());
    if (callbacks_.selectionMoved) callbacks_.selectionMoved();
}

void CMapPageModel::SetAltValue(int gridRow, int gridColumn, double value) {
    // Grid coordinates include the header row and column, so each is reduced by one.
    table_.SetAltValue(gridRow - 1, gridColumn - 1, value);
    NotifyTableChanged();
}

// ---------------------------------------------------------------------------------------------
// Page timer

void CMapPageModel::TimerTick() {
    // The base tick performs a requested reload (ReloadOnRequest); process runs below, last.
    processInBaseTick_ = false;
    CPageModel::TimerTick();
    processInBaseTick_ = true;
    // The read requested by the script runs before the flags below, so the cells it changes are
    // marked and redrawn in this same tick.
    if (readRequested_) {
        readRequested_ = false;
        ReadTable();
    }
    bool redraw = false;
    if (changed_) {
        changed_ = false;
        // Smoothing is allowed only for tables with at least two columns.
        smoothEnabled_ = table_.Columns() >= 2;
        redraw = true;
    }
    // The tracer runs only while online with at least one page beside, and a move forces a redraw.
    if (IsOnline() && PagesBeside() >= 1 && RunTracer()) redraw = true;
    if (colourDirty_) {
        colourDirty_ = false;
        table_.Recolour();
        redraw = true;
    }
    if (IsOnline() && HasState() && PagesBeside() >= 1) {
        CallScript("process", 0, 0);
    }
    // Listeners are notified last, after process has run.
    if (redraw) NotifyTableChanged();
}

// ---------------------------------------------------------------------------------------------
// Script helpers

bool CMapPageModel::CallVoid(const char* name) {
    // Returns false when the script has no such function. The page timer is stopped during the
    // call.
    if (!HasScriptFunction(name)) return false;
    StopTimer();
    const bool ok = CallScript(name, 0, 0);
    StartTimer();
    return ok;
}

std::string CMapPageModel::ScriptName() {
    // Gives an empty text when the function is missing, the call fails or the result is not a
    // string. Lua also accepts numbers as strings here.
    if (!HasScriptFunction("Name")) return {};
    if (!CallScript("Name", 0, 1)) return {};
    lua_State* L = State();
    std::string text;
    if (lua_isstring(L, -1)) text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

std::string CMapPageModel::ScriptHelp() {
    // Follows the same rules as ScriptName.
    if (!HasScriptFunction("Help")) return {};
    if (!CallScript("Help", 0, 1)) return {};
    lua_State* L = State();
    std::string text;
    if (lua_isstring(L, -1)) text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

double CMapPageModel::GetValue(int gridRow, int gridColumn) {
    // Coordinates are grid coordinates. The corner reads 0, row 0 gives column breakpoints and
    // column 0 gives row breakpoints. A cell with a non-finite display, such as a failed
    // conversion, reads 0.
    if (gridRow == 0 && gridColumn == 0) return 0.0;
    if (gridRow == 0) return table_.ColumnVal(gridColumn - 1);
    if (gridColumn == 0) return table_.RowVal(gridRow - 1);
    if (!table_.Holds(gridRow - 1, gridColumn - 1)) return 0.0;
    const double display = table_.Display(gridRow - 1, gridColumn - 1);
    return std::isfinite(display) ? display : 0.0;
}

void CMapPageModel::SetValue(int gridRow, int gridColumn, double raw) {
    // The value is raw and written straight to memory, not queued.
    const int row = gridRow - 1;
    const int column = gridColumn - 1;
    if (!table_.Holds(row, column)) return;
    WriteCell(row, column, raw);
    // SetValue shows what it wrote without the edit mark.
    table_.SetBold(row, column, false);
    NotifyTableChanged();
}

void CMapPageModel::HideGridRow(int gridRow, bool hide) {
    // Hiding sets the row height to 0, and showing restores the default. The grid row index is
    // passed on unchanged.
    table_.SetGridRowHeight(gridRow, hide ? 0 : CMapTable::kDefaultRowHeight);
    NotifyTableChanged();
}

void CMapPageModel::HideGridColumn(int gridColumn, bool hide) {
    table_.SetGridColumnWidth(gridColumn, hide ? 0 : CMapTable::kDefaultColumnWidth);
    NotifyTableChanged();
}

void CMapPageModel::SetQuickMapFactor(double factor) {
    // The handler is optional, and without one the factor is ignored.
    if (quickMapHandler) quickMapHandler(factor);
}

}  // namespace vantor::pages
