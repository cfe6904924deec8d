-- Engine live data: the ECU's live values, refreshed on every page-timer tick while connected.
-- Every field is created with the live-value marker 12.34, so it is read-only, shows 0 offline and
-- stays out of the search index. The values sit at LIVEVALUES (script address 0x8000) onwards.

function Name() return "Live" end
function PageName() return "Engine live data" end

local LIVE = LIVEVALUES or 0x8000
-- offset, size (1 byte, 2 word), signed, scale
local channels = {
    { "Engine speed (rpm)", 0x00, 2, false, 1, NT_INTEGER },
    { "Throttle (%)", 0x02, 2, false, 10, NT_DEC1 },
    { "Vehicle speed (km/h)", 0x04, 2, false, 10, NT_DEC1 },
    { "Gear", 0x0C, 1, false, 1, NT_INTEGER },
    { "Water temperature (degC)", 0x06, 2, true, 10, NT_DEC1 },
    { "Oil temperature (degC)", 0x08, 2, true, 10, NT_DEC1 },
    { "Battery (V)", 0x0A, 2, false, 1000, NT_DEC2 },
    { "Lambda", 0x12, 2, false, 1000, NT_DEC3 },
    { "Manifold pressure (kPa)", 0x14, 2, false, 10, NT_DEC1 },
    { "Ignition advance (deg)", 0x16, 2, true, 10, NT_DEC1 },
    { "Injection time (us)", 0x18, 2, false, 1, NT_INTEGER },
    { "Lateral acceleration (g)", 0x0E, 2, true, 1000, NT_DEC2 },
    { "Longitudinal acceleration (g)", 0x10, 2, true, 1000, NT_DEC2 },
}
local fields = {}

function Setup()
    SetPageHelpText("Live engine values, read from the ECU while connected.")
    for _, c in ipairs(channels) do
        local index = NewVariable(c[1], 12.34, c[6])
        if index >= 0 then fields[index] = c end
    end
end

function Periodic()
    for index, c in pairs(fields) do
        local raw
        if c[3] == 1 then
            raw = GetByte(LIVE + c[2])
        else
            raw = GetWord(LIVE + c[2])
            if c[4] and raw >= 0x8000 then raw = raw - 0x10000 end
        end
        SetVarValue(index, raw / c[5])
    end
end
