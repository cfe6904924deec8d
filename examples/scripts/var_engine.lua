-- Engine set-up: the basic figures of the engine the calibration was made for.
-- Values live in the variables area of the calibration (see examples/tools/cal_variables.lua).

function Name() return "Engine" end
function PageName() return "Engine set-up" end

-- Field index -> where the value lives and how it is scaled and bounded.
local fields = {}
local FUEL_TYPE = 0x0110
local NOTE = 0x0120
local NOTE_LENGTH = 16

local function ReadS16(address)
    local v = GetWord(address)
    if v >= 0x8000 then
        v = v - 0x10000
    end
    return v
end

local function Add(name, address, signed, scale, low, high, numType, help)
    local raw = signed and ReadS16(address) or GetWord(address)
    local index = NewVariable(name, raw / scale, numType)
    if index >= 0 then
        fields[index] = { address = address, signed = signed, scale = scale, low = low, high = high }
        SetVarHelpText(index, help)
    end
end

function Setup()
    SetPageHelpText("Basic engine figures. Type a value and press Enter to write it to the calibration.")
    NewText("Engine")
    Add("Displacement (cc)", 0x010C, false, 1, 500, 8000, NT_INTEGER, "Swept volume of all cylinders")
    local cyl = NewVariable("Cylinders", GetByte(0x0106), NT_INTEGER)
    fields[cyl] = { address = 0x0106, byte = true, scale = 1, low = 1, high = 16 }
    SetVarHelpText(cyl, "Number of cylinders (1 to 16)")
    NewSpace()
    NewText("Speeds")
    Add("Rev limit (rpm)", 0x0100, false, 1, 3000, 12000, NT_INTEGER, "Hard limiter engine speed")
    Add("Soft limit (rpm)", 0x0104, false, 1, 3000, 12000, NT_INTEGER, "Engine speed where the soft cut starts")
    Add("Idle target (rpm)", 0x0102, false, 1, 500, 2000, NT_INTEGER, "Idle speed the idle control aims for")
    NewSpace()
    NewText("Fuel")
    Add("Injector flow (cc/min)", 0x0108, false, 1, 100, 2000, NT_INTEGER, "Static flow of one injector at 3 bar")
    Add("Fuel pressure (kPa)", 0x010A, false, 10, 100, 700, NT_DEC1, "Regulated rail pressure")
    Add("Cranking advance (deg)", 0x010E, true, 10, -10, 30, NT_DEC1, "Ignition advance while cranking")
    local fuel = NewDropDown("Fuel type")
    AddDropDown(fuel, "Pump 98 RON", 0)
    AddDropDown(fuel, "E85", 1)
    AddDropDown(fuel, "Race 102 RON", 2)
    SetDropDown(fuel, GetByte(FUEL_TYPE))
    SetDropDownHelpText(fuel, "Fuel the base maps were made for")
    NewSpace()
    local note = ""
    for i = 0, NOTE_LENGTH - 1 do
        local c = GetByte(NOTE + i)
        if c == 0 then break end
        note = note .. string.char(c)
    end
    local noteField = NewString("Tune note", note)
    SetStringVarHelpText(noteField, "Up to 16 characters kept in the calibration")
end

function Update(index, value)
    local f = fields[index]
    if f == nil then return end
    if value < f.low then value = f.low end
    if value > f.high then value = f.high end
    local raw = math.floor(value * f.scale + 0.5)
    if f.byte then
        SetByte(f.address, raw)
    else
        if raw < 0 then raw = raw + 0x10000 end
        SetWord(f.address, raw)
    end
    SetVarValue(index, raw / f.scale)
end

function UpdateString(index, text)
    text = string.sub(text, 1, NOTE_LENGTH)
    for i = 1, NOTE_LENGTH do
        local c = 0
        if i <= #text then c = string.byte(text, i) end
        SetByte(NOTE + i - 1, c)
    end
    SetString(index, text)
end

function ProcessDrop(index, data)
    SetByte(FUEL_TYPE, data)
end
