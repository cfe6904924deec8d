-- Driver aids: launch control, traction control, shift mode, shift light and pit limiter, with
-- preset buttons. Values live in the variables area (examples/tools/cal_variables.lua).

function Name() return "Chassis" end
function PageName() return "Driver aids" end

local LAUNCH_ON = 0x0180
local TRACTION = 0x0181
local LAUNCH_RPM = 0x0182
local SHIFT_MODE = 0x0184
local SHIFT_LIGHT = 0x0186
local PIT_LIMIT = 0x0188
local FLAT_SHIFT = 0x0189
local FLAT_CUT = 0x018A

local ui = {}

local presets = {
    -- launch, traction, launch rpm, shift light, flat shift, cut ms
    wet = { 1, 1, 3800, 6800, 0, 80 },
    dry = { 1, 2, 4500, 7000, 1, 70 },
    quali = { 1, 3, 5000, 7100, 1, 60 },
}

local function Show()
    SetCheck(ui.launch, GetByte(LAUNCH_ON))
    SetCheck(ui.flat, GetByte(FLAT_SHIFT))
    SetDropDown(ui.traction, GetByte(TRACTION))
    SetVarValue(ui.launchRpm, GetWord(LAUNCH_RPM))
    SetVarValue(ui.shiftLight, GetWord(SHIFT_LIGHT))
    SetVarValue(ui.pit, GetByte(PIT_LIMIT))
    SetVarValue(ui.cut, GetWord(FLAT_CUT))
    local mode = GetByte(SHIFT_MODE)
    for i = 0, 2 do
        SetCheck(ui.mode[i], mode == i and 1 or 0)
    end
end

function Setup()
    SetPageHelpText("Driver aids. The preset buttons write a complete set for the conditions.")
    NewText("Launch")
    ui.launch = NewButton("Launch control", VN_CHECK)
    ui.launchRpm = NewVariable("Launch speed (rpm)", 0, NT_INTEGER)
    SetVarHelpText(ui.launchRpm, "Engine speed held while the launch button is pressed")
    ui.traction = NewDropDown("Traction control")
    AddDropDown(ui.traction, "Off", 0)
    AddDropDown(ui.traction, "Wet", 1)
    AddDropDown(ui.traction, "Dry", 2)
    AddDropDown(ui.traction, "Qualifying", 3)
    SetDropDownHelpText(ui.traction, "Wheel slip allowed before torque is reduced")
    NewSpace()
    NewText("Gear shift")
    ui.mode = {}
    ui.mode[0] = NewButton("Manual", VN_RADIO)
    ui.mode[1] = NewButton("Paddles", VN_RADIO)
    ui.mode[2] = NewButton("Sequential", VN_RADIO)
    ui.flat = NewButton("Flat shift", VN_CHECK)
    ui.cut = NewVariable("Flat shift cut (ms)", 0, NT_INTEGER)
    ui.shiftLight = NewVariable("Shift light (rpm)", 0, NT_INTEGER)
    NewSpace()
    NewText("Pit lane")
    ui.pit = NewVariable("Pit speed limit (km/h)", 0, NT_INTEGER)
    NewSpace()
    SetGap(180)
    ui.wet = NewButton("Wet preset")
    ui.dry = NewButton("Dry preset")
    ui.quali = NewButton("Qualifying preset")
    Show()
end

local function Clamp(v, low, high)
    if v < low then return low end
    if v > high then return high end
    return math.floor(v + 0.5)
end

function Update(index, value)
    if index == ui.launchRpm then
        SetWord(LAUNCH_RPM, Clamp(value, 2000, 8000))
    elseif index == ui.shiftLight then
        SetWord(SHIFT_LIGHT, Clamp(value, 3000, 12000))
    elseif index == ui.pit then
        SetByte(PIT_LIMIT, Clamp(value, 20, 120))
    elseif index == ui.cut then
        SetWord(FLAT_CUT, Clamp(value, 20, 250))
    end
    Show()
end

local function Apply(p)
    SetByte(LAUNCH_ON, p[1])
    SetByte(TRACTION, p[2])
    SetWord(LAUNCH_RPM, p[3])
    SetWord(SHIFT_LIGHT, p[4])
    SetByte(FLAT_SHIFT, p[5])
    SetWord(FLAT_CUT, p[6])
end

function Clicked(index)
    if index == ui.launch then
        SetByte(LAUNCH_ON, GetCheck(index))
    elseif index == ui.flat then
        SetByte(FLAT_SHIFT, GetCheck(index))
    elseif index == ui.wet then
        Apply(presets.wet)
    elseif index == ui.dry then
        Apply(presets.dry)
    elseif index == ui.quali then
        Apply(presets.quali)
    else
        for i = 0, 2 do
            if index == ui.mode[i] then SetByte(SHIFT_MODE, i) end
        end
    end
    Show()
end

function ProcessDrop(index, data)
    if index == ui.traction then
        SetByte(TRACTION, data)
    end
end
