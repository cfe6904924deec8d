-- Protection limits: temperatures, battery, mixture and boost, the limiter type and which
-- protections are active. Values live in the variables area (examples/tools/cal_variables.lua).

function Name() return "Engine" end
function PageName() return "Protection limits" end

local fields = {}
local LIMITER = 0x014C
local PROTECTIONS = 0x014D
local checks = {}  -- button index -> bit

local function ReadS16(address)
    local v = GetWord(address)
    if v >= 0x8000 then v = v - 0x10000 end
    return v
end

local function Add(name, address, signed, scale, low, high, numType, help)
    local raw = signed and ReadS16(address) or GetWord(address)
    local index = NewVariable(name, raw / scale, numType)
    if index >= 0 then
        fields[index] = { address = address, scale = scale, low = low, high = high }
        SetVarHelpText(index, help)
    end
end

function Setup()
    SetPageHelpText("Limits at which the ECU protects the engine. Ctrl+S saves the page, Ctrl+L loads it.")
    NewText("Temperatures")
    Add("Water warning (degC)", 0x0140, true, 10, 60, 140, NT_DEC1, "Warning light above this water temperature")
    Add("Water limit (degC)", 0x0142, true, 10, 60, 150, NT_DEC1, "Power reduced above this water temperature")
    Add("Oil limit (degC)", 0x0144, true, 10, 60, 160, NT_DEC1, "Power reduced above this oil temperature")
    NewSpace()
    NewText("Supply and mixture")
    Add("Minimum battery (mV)", 0x0146, false, 1, 9000, 15000, NT_INTEGER, "Warning below this battery voltage")
    Add("Lean limit (lambda)", 0x0148, false, 1000, 0.9, 1.4, NT_DEC3, "Cut when the mixture is leaner")
    Add("Maximum boost (kPa)", 0x014A, false, 10, 100, 400, NT_DEC1, "Overboost cut above this manifold pressure")
    NewSpace()
    local limiter = NewDropDown("Limiter type")
    AddDropDown(limiter, "Fuel cut", 0)
    AddDropDown(limiter, "Ignition cut", 1)
    AddDropDown(limiter, "Fuel and ignition cut", 2)
    SetDropDown(limiter, GetByte(LIMITER))
    SetDropDownHelpText(limiter, "How the rev limiter cuts power")
    local flags = GetByte(PROTECTIONS)
    local names = { "Water protection", "Oil protection", "Lean protection" }
    for bit = 0, 2 do
        local b = NewButton(names[bit + 1], VN_CHECK)
        checks[b] = bit
        local on = math.floor(flags / 2 ^ bit) % 2
        SetCheck(b, on)
    end
    local raw = NewVariable("Protection flags", flags, NT_BINARY)
    SetReadOnly(raw, 1)
    fields.flagsField = raw
end

function Update(index, value)
    local f = fields[index]
    if f == nil then return end
    if value < f.low then value = f.low end
    if value > f.high then value = f.high end
    local raw = math.floor(value * f.scale + 0.5)
    if raw < 0 then raw = raw + 0x10000 end
    SetWord(f.address, raw)
end

function Clicked(index)
    if checks[index] == nil then return end
    local flags = 0
    for b, bit in pairs(checks) do
        if GetCheck(b) == 1 then flags = flags + 2 ^ bit end
    end
    SetByte(PROTECTIONS, flags)
    SetVarValue(fields.flagsField, flags)
end

function ProcessDrop(index, data)
    SetByte(LIMITER, data)
end
