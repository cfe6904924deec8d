-- Gauges page: the engine at a glance. Values are read from the ECU's live-value area while
-- the program is online.

function Name()
    return "Engine"
end

local RPM, WATER, OIL, BATTERY, THROTTLE, SPEED

local function NewDial(name, unit, low, high, decimals)
    local g = NewGauge()
    SetName(g, name)
    SetUnit(g, unit)
    SetRange(g, low, high)
    SetValueDecimals(g, decimals)
    SetRangeDecimals(g, 0)
    return g
end

function Setup()
    RPM = NewDial("Engine Speed", "rpm", 0, 10000, 0)
    SetRanges(RPM, 0, 8000, 8000, 9000, 9000, 10000)
    WATER = NewDial("Water Temp", "degC", 0, 140, 1)
    SetRanges(WATER, 110, 140, 100, 110)
    OIL = NewDial("Oil Temp", "degC", 0, 160, 1)
    SetRanges(OIL, 130, 160, 120, 130)
    BATTERY = NewDial("Battery", "V", 8, 16, 2)
    THROTTLE = NewDial("Throttle", "%", 0, 100, 1)
    SPEED = NewDial("Speed", "km/h", 0, 320, 1)
end

function Periodic()
    UpdateNeedle(RPM, GetWord(LIVEVALUES + 0x00))
    UpdateNeedle(THROTTLE, GetWord(LIVEVALUES + 0x02) / 10)
    UpdateNeedle(SPEED, GetWord(LIVEVALUES + 0x04) / 10)
    UpdateNeedle(WATER, GetShort(LIVEVALUES + 0x06) / 10)
    UpdateNeedle(OIL, GetShort(LIVEVALUES + 0x08) / 10)
    UpdateNeedle(BATTERY, GetWord(LIVEVALUES + 0x0A) / 1000)
end
