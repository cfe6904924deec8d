-- Fills the header of the example calibration: title, erased password and software identity.
-- Run by make_example_cal.sh through vantor-cli with the example script folder, so the
-- offsets come from its constants.lua.

local TITLE = "VANTOR DEMO ECU  CAL 2.7 R01"
local SOFTWAREID = "VTR27-DEMO-0001"

local function PutText(offset, length, text, pad)
    for i = 1, length do
        local c = pad
        if i <= #text then
            c = string.byte(text, i)
        end
        SetByte(offset + i - 1, c)
    end
end

-- The title, padded with blanks to its full length.
PutText(TITLEOFFSET, TITLELENGTH, TITLE, string.byte(" "))

-- An erased password area: sixteen 0xFF bytes, so the demo connects without a password.
for i = 0, PASSWORDLENGTH - 1 do
    SetByte(PASSWORDOFFSET + i, 0xFF)
end

-- The software identity, zero-padded.
PutText(SOFTWAREIDOFFSET, SOFTWAREIDLENGTH, SOFTWAREID, 0)

-- The reserved rest of the header stays zero.
for a = 0x40, 0xFF do
    SetByte(a, 0)
end

if GetError() ~= DEVUZUD_NO_ERROR then
    error("header not written: error " .. GetError())
end
print(string.format("header: \"%s\" id %s", TITLE, GetECUSoftwareID()))
