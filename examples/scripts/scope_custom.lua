-- Custom scope page: starts with the simulator's engine speed, throttle, vehicle speed and lateral
-- acceleration, read with ReceiveData while the ECU's ignition is on (battery item above 284).
-- "Edit Custom Plots" replaces this script with one built from gaugecatalog.csv.

function Name()
	return "Custom Plots"
end

local function Signed16(value)
	if value >= 32768 then return value - 65536 end
	return value
end

function setup()

	scope.Reset();
	scope.SetPlotColour(0x0000ff,0)
	scope.SetName(0, "Engine Speed")
	scope.SetRange(0,10000,0,0)

	scope.SetPlotColour(0x00ffff,1)
	scope.SetName(1, "Throttle")
	scope.SetRange(0,100,1,1)

	scope.SetPlotColour(0xffffff,2)
	scope.SetName(2, "Vehicle Speed")
	scope.SetRange(0,300,1,2)

	scope.SetPlotColour(0xff00ff,3)
	scope.SetName(3, "Lateral g")
	scope.SetRange(-3,3,2,3)

end

function Periodic()

	valBatt=ReceiveData(64,2)
	if valBatt > 284 then

	valRpm=ReceiveData(0,2)
	valThrottle=ReceiveData(2,2)/10
	valSpeed=ReceiveData(4,2)/10
	valLateral=Signed16(ReceiveData(14,2))/1000

	scope.Append(valRpm,0)
	scope.Append(valThrottle,1)
	scope.Append(valSpeed,2)
	scope.Append(valLateral,3)

	end

end
