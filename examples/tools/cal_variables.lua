-- Fills the variables area of the example calibration (script addresses 0x0100-0x0FFF) with the
-- starting values the var_*.lua pages show. Run by make_example_cal.sh through vantor-cli with the
-- example script folder; the calibration is big-endian (constants.lua sets MOTOROLA).
--
-- Layout (u = unsigned, s = signed; 16-bit values most significant byte first):
--   0x0100 u16 rev limit rpm              0x0102 u16 idle target rpm
--   0x0104 u16 soft limit rpm             0x0106 u8  cylinders
--   0x0108 u16 injector flow cc/min       0x010A u16 fuel pressure kPa x10
--   0x010C u16 displacement cc            0x010E s16 cranking advance deg x10
--   0x0110 u8  fuel type (0 pump 98, 1 E85, 2 race 102)
--   0x0120 16 bytes tune note (text, zero-padded)
--   0x0140 s16 water warning degC x10     0x0142 s16 water limit degC x10
--   0x0144 s16 oil limit degC x10         0x0146 u16 minimum battery mV
--   0x0148 u16 lean limit lambda x1000    0x014A u16 maximum manifold pressure kPa x10
--   0x014C u8  limiter type (0 fuel cut, 1 ignition cut, 2 both)
--   0x014D u8  protections (bit 0 water, bit 1 oil, bit 2 lean)
--   0x0180 u8  launch control on/off      0x0181 u8  traction control mode (0 off .. 3 qualifying)
--   0x0182 u16 launch rpm                 0x0184 u8  shift mode (0 manual, 1 paddles, 2 sequential)
--   0x0186 u16 shift light rpm            0x0188 u8  pit speed limit km/h
--   0x0189 u8  flat shift on/off          0x018A u16 flat shift cut ms
-- Everything else up to 0x0FFF stays zero (reserved).

local function Word(address, value)
    if value < 0 then
        value = value + 0x10000
    end
    SetWord(address, value)
end

local function Text(address, length, text)
    for i = 1, length do
        local c = 0
        if i <= #text then
            c = string.byte(text, i)
        end
        SetByte(address + i - 1, c)
    end
end

for a = 0x0100, 0x0FFF do
    SetByte(a, 0)
end

-- Engine set-up
Word(0x0100, 7200)
Word(0x0102, 950)
Word(0x0104, 6900)
SetByte(0x0106, 8)
Word(0x0108, 440)
Word(0x010A, 3000)
Word(0x010C, 3996)
Word(0x010E, 100)
SetByte(0x0110, 0)
Text(0x0120, 16, "Baseline")

-- Protection limits
Word(0x0140, 1050)
Word(0x0142, 1150)
Word(0x0144, 1300)
Word(0x0146, 11500)
Word(0x0148, 1150)
Word(0x014A, 2500)
SetByte(0x014C, 1)
SetByte(0x014D, 0x07)

-- Driver aids
SetByte(0x0180, 1)
SetByte(0x0181, 2)
Word(0x0182, 4500)
SetByte(0x0184, 1)
Word(0x0186, 7000)
SetByte(0x0188, 60)
SetByte(0x0189, 0)
Word(0x018A, 80)
