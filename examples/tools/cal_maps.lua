-- Fills the map area of the example calibration (script addresses 0x1000-0x3FFF) with the starting
-- tables the map_*.lua pages show. Run by make_example_cal.sh through vantor-cli with the example
-- script folder; constants.lua has set MOTOROLA (big-endian), the little-endian tables are written
-- byte by byte.
--
--   0x1000 fuel        16 x 16 u16 (0.01 ms)        0x1200 / 0x1220 its rpm / kPa x10 axes
--   0x1300 ignition    16 x 16 u8 (deg = raw/2-10)  0x1400 / 0x1420 its rpm / kPa x10 axes
--   0x1500 lambda      12 x 12 u16 INTEL (x1000)
--   0x1700 boost        6 x 10 u32 (Pa)
--   0x1900 warm-up      1 x 12 u32 INTEL (% x100)

local RPM16 = { 500, 800, 1200, 1600, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7200, 8000 }
local KPA16 = { 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 140, 160, 180, 200, 225, 250 }

local function Clamp(v, low, high)
    if v < low then return low end
    if v > high then return high end
    return v
end

local function Round(v) return math.floor(v + 0.5) end

-- Volumetric efficiency of a tuned four-valve engine: best around 5500 rpm.
local function VE(rpm)
    local x = (rpm - 5500) / 4000
    return 0.95 - 0.35 * x * x
end

local function LittleWord(address, value)
    SetByte(address, value % 256)
    SetByte(address + 1, math.floor(value / 256) % 256)
end

local function LittleDWord(address, value)
    for i = 0, 3 do
        SetByte(address + i, math.floor(value / 256 ^ i) % 256)
    end
end

-- Axes of the fuel and ignition maps.
for i = 1, 16 do
    SetWord(0x1200 + (i - 1) * 2, RPM16[i])
    SetWord(0x1220 + (i - 1) * 2, KPA16[i] * 10)
    SetWord(0x1400 + (i - 1) * 2, RPM16[i])
    SetWord(0x1420 + (i - 1) * 2, KPA16[i] * 10)
end

-- Fuel: time grows with load and efficiency, plus the injector dead time (0.9 ms).
for r = 1, 16 do
    for c = 1, 16 do
        local ms = 0.9 + 12.5 * (KPA16[r] / 250) * VE(RPM16[c])
        if KPA16[r] > 110 then ms = ms * 1.08 end  -- richer under boost
        SetWord(0x1000 + ((r - 1) * 16 + (c - 1)) * 2, Clamp(Round(ms * 100), 0, 2500))
    end
end

-- Ignition: advance rises with speed, falls with load; cranking column at 10 degrees.
for r = 1, 16 do
    for c = 1, 16 do
        local deg
        if c == 1 then
            deg = 10
        else
            deg = 12 + 22 * math.min(RPM16[c] / 4500, 1) - 16 * (KPA16[r] - 20) / 230
        end
        SetByte(0x1300 + (r - 1) * 16 + (c - 1), Clamp(Round((deg + 10) * 2), 0, 120))
    end
end

-- Lambda target: stoichiometric at part load, richer with throttle and speed.
local RPM12 = { 800, 1500, 2000, 2500, 3000, 3500, 4000, 5000, 6000, 7000, 7500, 8000 }
local TPS12 = { 0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }
for r = 1, 12 do
    for c = 1, 12 do
        local lambda = 1.0
        if TPS12[r] >= 50 then
            lambda = 1.0 - 0.13 * (TPS12[r] - 50) / 50 - 0.03 * (RPM12[c] / 8000)
        elseif TPS12[r] <= 5 and RPM12[c] >= 2000 then
            lambda = 1.05  -- lean on overrun
        end
        LittleWord(0x1500 + ((r - 1) * 12 + (c - 1)) * 2, Clamp(Round(lambda * 1000), 700, 1200))
    end
end

-- Boost target: spools up with speed, limited in the low gears.
local RPM10 = { 2000, 2500, 3000, 3500, 4000, 4500, 5000, 6000, 7000, 8000 }
local GEAR_LIMIT = { 170, 195, 215, 230, 235, 235 }
for g = 1, 6 do
    for c = 1, 10 do
        local kpa = 100 + math.min((RPM10[c] - 2000) / 2500, 1) * (GEAR_LIMIT[g] - 100)
        SetDWord(0x1700 + ((g - 1) * 10 + (c - 1)) * 4, Round(kpa) * 1000)
    end
end

-- Warm-up enrichment: large when cold, none when warm.
local TEMPS = { -40, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80 }
for c = 1, 12 do
    local extra = Clamp(60 - TEMPS[c] * 0.85, 0, 120)
    if TEMPS[c] >= 70 then extra = 0 end
    LittleDWord(0x1900 + (c - 1) * 4, Round(extra * 100))
end
