-- Ignition advance in degrees before top dead centre against engine speed and load.
-- 16 x 16 bytes: degrees = raw / 2 - 10 (so -10 .. 117.5). The first engine-speed column is the
-- cranking column: it is hidden and follows the first visible column (edits there write both).

local TABLE = 0x1300      -- 16 x 16 u8
local RPM_AXIS = 0x1400   -- 16 x u16 rpm
local MAP_AXIS = 0x1420   -- 16 x u16 kPa x10
local N = 16

function setup()
    SetRows(N)
    SetColumns(N)
    SetMapPtr(TABLE)
    SetMapType(BYTE)
    SetNumType(NT_DEC1)
    SetMin(0)
    SetMax(120)    -- at most 50 degrees
    SetColour(1)
    SetLabel("kPa/rpm")
    for i = 0, N - 1 do
        SetColumnVal(i, GetWord(RPM_AXIS + i * 2))
        SetRowVal(i, GetWord(MAP_AXIS + i * 2) / 10)
    end
    HideColumn(1)
    NewVariable("Advance (deg)", 12.34, NT_DEC1)
    NewButton("Knock retard active", VN_CHECK)
end

function setup_row()
    SetRows(N) SetColumns(1) SetMapPtr(RPM_AXIS) SetMapType(WORD) SetNumType(NT_INTEGER)
    SetMin(0) SetMax(12000) SetLabel("rpm") SetColumnText(0, "Breakpoint")
    for i = 0, N - 1 do SetRowVal(i, i + 1) end
end

function setup_col()
    SetRows(N) SetColumns(1) SetMapPtr(MAP_AXIS) SetMapType(WORD) SetNumType(NT_DEC1)
    SetMin(100) SetMax(4000) SetLabel("kPa") SetColumnText(0, "Breakpoint")
    for i = 0, N - 1 do SetRowVal(i, i + 1) end
end

function convertraw(mode, raw)
    if mode == 0 then return raw / 2 - 10 end
    if mode == 2 then return raw / 10 end
    return raw
end

function convertcooked(mode, value)
    if mode == 0 then return (value + 10) * 2 end
    if mode == 2 then return value * 10 end
    return value
end

-- More than 10 degrees of change in one edit is refused: it is almost always a typing slip.
function updaterc(row, column, raw)
    local old = (GetByte(TABLE + row * N + column))
    if math.abs(raw - old) > 20 then
        return 0
    end
    return 1
end

function process()
    local rpm = GetWord(LIVEVALUES + 0x00)
    local kpa = GetWord(LIVEVALUES + 0x14) / 10
    local advance = GetWord(LIVEVALUES + 0x16)
    if advance >= 0x8000 then advance = advance - 0x10000 end
    SetVarValue(0, advance / 10)
    PlotBreakpoint(rpm, kpa)
end

-- Where the page sits in the page tree.
function Group() return "Engine" end
function Name() return "Ignition" end

-- Map files (Ctrl+S / Ctrl+L) carry the memory from here to the table's end. The maps of this
-- calibration keep no breakpoint lists in front of their tables, so a map file holds the table values.
function GetBkpt1Offset() return TABLE end
