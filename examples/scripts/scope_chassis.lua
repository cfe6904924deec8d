-- Scope page: engine speed, throttle and accelerations against time.

function Name()
    return "Chassis"
end

function setup()
    scope.SetName(0, "Engine Speed")
    scope.SetRange(0, 10000, 0, 0)
    scope.SetPlotColour(0x000000FF, 0)
    scope.SetName(1, "Throttle")
    scope.SetRange(0, 100, 1, 1)
    scope.SetPlotColour(0x0000A000, 1)
    scope.SetName(2, "Lateral g")
    scope.SetRange(-3, 3, 2, 2)
    scope.SetPlotColour(0x00FF0000, 2)
    scope.SetName(3, "Longitudinal g")
    scope.SetRange(-3, 3, 2, 3)
    scope.SetPlotColour(0x0000C0C0, 3)
    scope.SetXUnits("Time")
    scope.SetYUnits("")
end

function Periodic()
    scope.Append(GetWord(LIVEVALUES + 0x00), 0)
    scope.Append(GetWord(LIVEVALUES + 0x02) / 10, 1)
    scope.Append(GetShort(LIVEVALUES + 0x0E) / 1000, 2)
    scope.Append(GetShort(LIVEVALUES + 0x10) / 1000, 3)
end
