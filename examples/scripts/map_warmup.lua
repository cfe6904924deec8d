-- Warm-up enrichment in percent against water temperature: one row of 12 unsigned double words,
-- percent x 100, least significant byte first. The first column (-40 degC, never reached on track)
-- is hidden and mirrors the first visible one.

local TABLE = 0x1900   -- 1 x 12 u32 INTEL
local TEMPS = { -40, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80 }

function setup()
    SetEndian(INTEL)
    SetRows(1)
    SetColumns(12)
    SetMapPtr(TABLE)
    SetMapType(DWORD)
    SetEndian(MOTOROLA)
    SetNumType(NT_DEC1)
    SetMin(0)
    SetMax(20000)   -- at most 200 % extra
    SetColour(1)
    SetLabel("degC")
    SetRowText(0, "Extra %")
    for i = 1, 12 do SetColumnVal(i - 1, TEMPS[i]) end
    HideColumn(1)
end

function convertraw(mode, raw) return raw / 100 end
function convertcooked(mode, value) return value * 100 end

function process()
    local water = GetWord(LIVEVALUES + 0x06)
    if water >= 0x8000 then water = water - 0x10000 end
    PlotBreakpoint(water / 10, 0)
end

-- Where the page sits in the page tree.
function Group() return "Engine" end
function SubGroup1() return "Compensation" end
function Name() return "Warm-up enrichment" end

-- Map files (Ctrl+S / Ctrl+L) carry the memory from here to the table's end. The maps of this
-- calibration keep no breakpoint lists in front of their tables, so a map file holds the table values.
function GetBkpt1Offset() return TABLE end
