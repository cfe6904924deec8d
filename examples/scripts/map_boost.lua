-- Boost target: absolute manifold pressure in kPa against engine speed (columns) and gear (rows).
-- 6 x 10 unsigned double words in pascal, most significant byte first.

local TABLE = 0x1700   -- 6 x 10 u32 Pa
local RPM = { 2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000, 7000, 8000 }

function setup()
    SetRows(6)
    SetColumns(10)
    SetMapPtr(TABLE)
    SetMapType(DWORD)
    SetNumType(NT_INTEGER)
    SetMin(100000)   -- 100 .. 250 kPa
    SetMax(250000)
    SetColour(1)
    SetLabel("gear/rpm")
    for i = 1, 10 do SetColumnVal(i - 1, RPM[i]) end
    for g = 1, 6 do SetRowVal(g - 1, g) SetRowText(g - 1, "Gear " .. g) end
    NewVariable("Manifold pressure (kPa)", 12.34, NT_DEC1)
    NewVariable("Gear", 12.34, NT_INTEGER)
end

function convertraw(mode, raw) return raw / 1000 end
function convertcooked(mode, value) return value * 1000 end

-- First gear never gets more than 180 kPa: the driven wheels cannot use it.
function updaterc(row, column, raw)
    if row == 0 and raw > 180000 then
        return 0
    end
    return 1
end

function process()
    local rpm = GetWord(LIVEVALUES + 0x00)
    local gear = GetByte(LIVEVALUES + 0x0C)
    SetVarValue(0, GetWord(LIVEVALUES + 0x14) / 10)
    SetVarValue(1, gear)
    PlotBreakpoint(rpm, gear)
end

-- Where the page sits in the page tree.
function Group() return "Engine" end
function SubGroup1() return "Boost control" end
function Name() return "Boost target" end

-- Map files (Ctrl+S / Ctrl+L) carry the memory from here to the table's end. The maps of this
-- calibration keep no breakpoint lists in front of their tables, so a map file holds the table values.
function GetBkpt1Offset() return TABLE end
