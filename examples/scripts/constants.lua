-- constants.lua for the VANTOR DEMO ECU (calibration 2.7, release 01).
--
-- Run before every calibration page and once at start-up. It tells the calibration program
-- where the ECU keeps its title, password and calibration, how big the calibration is and
-- which ECU memory may be read and written. Script addresses below are offsets into the
-- calibration; online the program adds CALTABLE to reach the ECU's RAM copy.

-- The ECU stores multi-byte values most significant byte first.
SetEndian(MOTOROLA)

-- Calibration title: 32 characters at the start of the calibration.
TITLEOFFSET = 0
TITLELENGTH = 32

-- Calibration password: 16 bytes. Sixteen 0xFF bytes mean "erased": no password asked.
PASSWORD = 1
PASSWORDOFFSET = 0x20
PASSWORDLENGTH = 16

-- Software identity of the firmware these pages were written for (16 bytes, zero-padded).
SOFTWAREIDOFFSET = 0x30
SOFTWAREIDLENGTH = 16

-- Where the calibration lives in the ECU, and how long a calibration file is.
CALTABLE = 0x00040000
SAVECALLENGTH = 16384

-- Script addresses of the live values (ECU 0x48000 onwards).
LIVEVALUES = 0x8000

-- Online, every script address is offset by the calibration table. Set it here as well so
-- that the title and identity reads made while connecting already land in the calibration.
SetBasePtr(CALTABLE)
SetFileBasePtr(0)

-- The ECU's address space is 512 KiB; only these ranges may be touched (ECU addresses).
SetMemSize(0x00080000)
AddMemoryRange(0x00040000, 0x4000, MEMORY_RW)   -- RAM calibration
AddMemoryRange(0x00048000, 0x0100, MEMORY_READ) -- live values
AddMemoryRange(0x000480F0, 0x0010, MEMORY_RW)   -- control registers
AddMemoryRange(0x00048200, 0x0B00, MEMORY_READ) -- logger control block, channel records, header block
AddMemoryRange(0x00049000, 0x30000, MEMORY_READ) -- logger data ring

-- Script addresses of the ECU's logger memory, as DownloadLog reads it: the control block (16 bytes),
-- the 22 channel records (84 bytes apart), the header block (139 bytes) and the data ring (192 KiB).
LOGCONTROL = 0x8200
LOGCHANNELS = 0x8400
LOGHEADER = 0x8C00
LOGRING = 0x9000
LOGRINGLENGTH = 0x30000

-- The identity the ECU reports: the text at SOFTWAREIDOFFSET up to the first zero byte.
function GetECUSoftwareID()
    local id = ""
    for i = 0, SOFTWAREIDLENGTH - 1 do
        local c = GetByte(SOFTWAREIDOFFSET + i)
        if c == nil or c == 0 then
            break
        end
        id = id .. string.char(c)
    end
    return id
end

-- The identities these scripts accept ("?" one character, "*" any rest).
function GetScriptsSoftwareID()
    return "VTR27-DEMO-*"
end

-- Makes the ECU keep what was written to its RAM calibration: writing 0x5A to the save
-- register copies RAM into the flash copy; the ECU clears the register when done.
function SaveECU()
    SetByte(0x80F0, 0x5A)
end

-- Programming from a file ("Program ECU from File", vantor-cli program): the ECU's flash runs
-- from 0x00000 to 0x3FFFF. Firmware (".bin") goes to its start; a calibration goes to the flash
-- copy at 0x30000, which the ECU loads into its RAM calibration every time it starts.
PROGFWSTART = 0x00000
PROGCALSTART = 0x30000
-- Where a calibration goes when it is written into RAM instead (LOADCALRAM = true, or
-- vantor-cli program --ram): script address 0, the RAM calibration at CALTABLE.
LOADCALRAMSTART = 0

-- Bytes saved by "Save Cal to File As..." while online (and compared by vantor-cli compare-ecu).
function ECUCALLENGTH()
    return 16384
end
