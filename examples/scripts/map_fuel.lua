-- Main fuel map: injection time in milliseconds against engine speed (columns) and manifold
-- pressure (rows). 16 x 16 unsigned words, most significant byte first, 0.01 ms per unit.
-- The breakpoints live in the calibration too: F8 edits the pressure axis (the table's rows), F9 the
-- engine-speed axis (its columns); a breakpoint inserted or deleted there moves the table with it.

local TABLE = 0x1000      -- 16 x 16 u16, 0.01 ms
local RPM_AXIS = 0x1200   -- 16 x u16 rpm
local MAP_AXIS = 0x1220   -- 16 x u16 kPa x10
local N = 16

function Help()
    return "Injection time (ms) by engine speed and manifold pressure.\n" ..
           "PageUp/PageDown step the selection, Ctrl+Q trims the running cell from the measured lambda."
end

local function Axes()
    for i = 0, N - 1 do
        SetColumnVal(i, GetWord(RPM_AXIS + i * 2))
        SetRowVal(i, GetWord(MAP_AXIS + i * 2) / 10)
    end
end

function setup()
    SetRows(N)
    SetColumns(N)
    SetMapPtr(TABLE)
    SetMapType(WORD)
    SetNumType(NT_DEC2)
    SetMin(0)          -- raw limits: 0 .. 25 ms
    SetMax(2500)
    SetColour(1)
    SetMinRGB(0xFF0000)
    SetMaxRGB(0x0000FF)
    SetLabel("kPa/rpm")
    Axes()
    NewVariable("Engine speed (rpm)", 12.34, NT_INTEGER)
    NewVariable("Manifold pressure (kPa)", 12.34, NT_DEC1)
    NewVariable("Injection time (ms)", 12.34, NT_DEC2)
    NewVariable("Lambda", 12.34, NT_DEC3)
end

-- The engine-speed breakpoints as a column of values.
function setup_row()
    SetRows(N)
    SetColumns(1)
    SetMapPtr(RPM_AXIS)
    SetMapType(WORD)
    SetNumType(NT_INTEGER)
    SetMin(0)
    SetMax(12000)
    SetLabel("rpm")
    SetColumnText(0, "Breakpoint")
    for i = 0, N - 1 do SetRowVal(i, i + 1) end
end

-- The pressure breakpoints as a column of values (kPa, stored x10).
function setup_col()
    SetRows(N)
    SetColumns(1)
    SetMapPtr(MAP_AXIS)
    SetMapType(WORD)
    SetNumType(NT_DEC1)
    SetMin(100)
    SetMax(4000)
    SetLabel("kPa")
    SetColumnText(0, "Breakpoint")
    for i = 0, N - 1 do SetRowVal(i, i + 1) end
end

function convertraw(mode, raw)
    if mode == 0 then return raw / 100 end
    if mode == 2 then return raw / 10 end
    return raw
end

function convertcooked(mode, value)
    if mode == 0 then return value * 100 end
    if mode == 2 then return value * 10 end
    return value
end

local rpm, kpa, lambda = 0, 0, 1

function process()
    rpm = GetWord(LIVEVALUES + 0x00)
    kpa = GetWord(LIVEVALUES + 0x14) / 10
    lambda = GetWord(LIVEVALUES + 0x12) / 1000
    SetVarValue(0, rpm)
    SetVarValue(1, kpa)
    SetVarValue(2, GetWord(LIVEVALUES + 0x18) / 1000)
    SetVarValue(3, lambda)
    PlotBreakpoint(rpm, kpa)
end

-- Ctrl+Q: scale the running cell by measured over wanted lambda (rich under boost).
function quickmap()
    local target = 1.0
    if kpa > 110 then target = 0.88 end
    if lambda > 0.5 and lambda < 1.6 then
        SetQuickMap(lambda / target)
    end
end

-- Where the page sits in the page tree.
function Group() return "Engine" end
function Name() return "Fuel" end

-- Map files (Ctrl+S / Ctrl+L) carry the memory from here to the table's end. The maps of this
-- calibration keep no breakpoint lists in front of their tables, so a map file holds the table values.
function GetBkpt1Offset() return TABLE end
