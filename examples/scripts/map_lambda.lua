-- Lambda target against engine speed and throttle. 12 x 12 unsigned words, lambda x 1000,
-- stored least significant byte first (this table was added by a controller that is little-endian:
-- the page switches to INTEL to declare it and back for everything else).

local TABLE = 0x1500   -- 12 x 12 u16 INTEL
local RPM = { 800, 1500, 2000, 2500, 3000, 3500, 4000, 5000, 6000, 7000, 7500, 8000 }
local TPS = { 0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }

function setup()
    SetEndian(INTEL)
    SetRows(12)
    SetColumns(12)
    SetMapPtr(TABLE)
    SetMapType(WORD)
    SetEndian(MOTOROLA)
    SetNumType(NT_DEC3)
    SetMin(700)     -- lambda 0.70 .. 1.20
    SetMax(1200)
    SetColour(1)
    SetLabel("TPS%/rpm")
    for i = 1, 12 do
        SetColumnVal(i - 1, RPM[i])
        SetRowVal(i - 1, TPS[i])
    end
    NewVariable("Lambda", 12.34, NT_DEC3)
end

function convertraw(mode, raw) return raw / 1000 end
function convertcooked(mode, value) return value * 1000 end

function process()
    local rpm = GetWord(LIVEVALUES + 0x00)
    local tps = GetWord(LIVEVALUES + 0x02) / 10
    local lambda = GetWord(LIVEVALUES + 0x12) / 1000
    SetVarValue(0, lambda)
    -- The alternative grid shows how far the measured lambda is from stoichiometric.
    PlotBreakpoint(rpm, tps, lambda - 1.0)
end

-- Where the page sits in the page tree.
function Group() return "Engine" end
function Name() return "Lambda target" end

-- Map files (Ctrl+S / Ctrl+L) carry the memory from here to the table's end. The maps of this
-- calibration keep no breakpoint lists in front of their tables, so a map file holds the table values.
function GetBkpt1Offset() return TABLE end
