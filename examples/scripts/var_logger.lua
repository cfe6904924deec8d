-- Data logger: what the interface box records while the car runs. "Select channels" picks the channels
-- from the channel library (logconf.csv) and rewrites the AddLoggerChannel calls between the two marker
-- comments below; "Send configuration" sends the header and those channels to the box, and the other
-- buttons start and stop logging. "Download log files" copies the box's recordings into the log analysis
-- program's data folder; "Delete log files" empties the box's storage. The box's logger status shows while
-- connected.

function Name() return "Logger" end
function PageName() return "Data logger" end

local ui = {}
local ticks = 0
-- The status is asked of the box about once a second, not on every page-timer tick.
local STATUS_TICKS = 20

-- The configuration block the box receives: a header, then one entry per channel.
local function BuildConfiguration()
    ResetLoggerConf()
    SetLoggerHeader("VANTOR DEMO", 0, 0, 0, 0, 1, "Demo car on the simulated circuit", 0, 0,
                    "Demo circuit", "Driver", "DEMO", "Session", "Vantor demo", "Logged by the interface box")
    -- start logger channel config
    --Adds a channel to the list of channels configured for being logged
    --maximum channels that can be added : 71
    AddLoggerChannel (
                      "RPM",          -- Channel Name: max 8 chars
                      "Engine Speed",          -- Channel LongName: max 28 chars
                      "rpm",          -- Measure Unit: Max 9 chars
                      0,             -- Interface Buffer Channel Offset: >= 0 and <= 127
                      2,               -- Interface Buffer Channel Length: can be 1 or 2
                      50,            -- Channel Sampling Frequency (Hz): >= 1 and  <= 100
                      0,              -- Number of Decimal Places
                      "0",           -- Signed: max 1 character, if != '0' the channel has signed values
                      9000,             -- Top Alarm (float)
                      0,             -- Low Alarm (float)
                      0,              -- Offset1 offset (float)
                      1,                -- Offset1 Gain (float)
                      0,              -- Offset2 offset (float)
                      1,                -- Offset2 Gain (float)
                      10000,             -- Top Range (float)
                      0,             -- Low Range (float)
                      -1               -- Table ID (int), -1 for none
                     )

    --Adds a channel to the list of channels configured for being logged
    --maximum channels that can be added : 71
    AddLoggerChannel (
                      "TPS",          -- Channel Name: max 8 chars
                      "Throttle Position",          -- Channel LongName: max 28 chars
                      "%",          -- Measure Unit: Max 9 chars
                      2,             -- Interface Buffer Channel Offset: >= 0 and <= 127
                      2,               -- Interface Buffer Channel Length: can be 1 or 2
                      50,            -- Channel Sampling Frequency (Hz): >= 1 and  <= 100
                      1,              -- Number of Decimal Places
                      "0",           -- Signed: max 1 character, if != '0' the channel has signed values
                      100,             -- Top Alarm (float)
                      0,             -- Low Alarm (float)
                      0,              -- Offset1 offset (float)
                      0.1,                -- Offset1 Gain (float)
                      0,              -- Offset2 offset (float)
                      1,                -- Offset2 Gain (float)
                      100,             -- Top Range (float)
                      0,             -- Low Range (float)
                      -1               -- Table ID (int), -1 for none
                     )

    --Adds a channel to the list of channels configured for being logged
    --maximum channels that can be added : 71
    AddLoggerChannel (
                      "SPEED",          -- Channel Name: max 8 chars
                      "Vehicle Speed",          -- Channel LongName: max 28 chars
                      "km/h",          -- Measure Unit: Max 9 chars
                      4,             -- Interface Buffer Channel Offset: >= 0 and <= 127
                      2,               -- Interface Buffer Channel Length: can be 1 or 2
                      20,            -- Channel Sampling Frequency (Hz): >= 1 and  <= 100
                      1,              -- Number of Decimal Places
                      "0",           -- Signed: max 1 character, if != '0' the channel has signed values
                      300,             -- Top Alarm (float)
                      0,             -- Low Alarm (float)
                      0,              -- Offset1 offset (float)
                      0.1,                -- Offset1 Gain (float)
                      0,              -- Offset2 offset (float)
                      1,                -- Offset2 Gain (float)
                      320,             -- Top Range (float)
                      0,             -- Low Range (float)
                      -1               -- Table ID (int), -1 for none
                     )

    --Adds a channel to the list of channels configured for being logged
    --maximum channels that can be added : 71
    AddLoggerChannel (
                      "GEAR",          -- Channel Name: max 8 chars
                      "Gear",          -- Channel LongName: max 28 chars
                      "",          -- Measure Unit: Max 9 chars
                      12,             -- Interface Buffer Channel Offset: >= 0 and <= 127
                      1,               -- Interface Buffer Channel Length: can be 1 or 2
                      10,            -- Channel Sampling Frequency (Hz): >= 1 and  <= 100
                      0,              -- Number of Decimal Places
                      "0",           -- Signed: max 1 character, if != '0' the channel has signed values
                      6,             -- Top Alarm (float)
                      0,             -- Low Alarm (float)
                      0,              -- Offset1 offset (float)
                      1,                -- Offset1 Gain (float)
                      0,              -- Offset2 offset (float)
                      1,                -- Offset2 Gain (float)
                      6,             -- Top Range (float)
                      0,             -- Low Range (float)
                      -1               -- Table ID (int), -1 for none
                     )

    -- end logger channel config
end

local function ShowStatus()
    SetString(ui.status, ReceiveLoggerData("s") or "")
end

function Setup()
    SetPageHelpText("The interface box's data logger: choose its channels, send the configuration, start and stop logging.")
    -- The block follows this script whenever the page loads; the channel selection rebuilds it on saving.
    BuildConfiguration()
    NewText("Channels")
    ui.select = NewButton("Select channels")
    ui.send = NewButton("Send configuration")
    NewSpace()
    NewText("Logging")
    ui.start = NewButton("Start logging")
    ui.stop = NewButton("Stop logging")
    ui.status = NewString("Logger status", "")
    NewSpace()
    NewText("Log files on the box")
    ui.download = NewButton("Download log files")
    ui.delete = NewButton("Delete log files")
end

function Clicked(index)
    if index == ui.select then
        SelectLoggerChannels()
    elseif index == ui.send then
        ConfigureLogger()
    elseif index == ui.start then
        StartLogging()
    elseif index == ui.stop then
        StopLogging()
    elseif index == ui.download then
        DownloadAllLogFilesOverSerial()
    elseif index == ui.delete then
        DeleteAllLogFilesOverSerial()
    end
    -- The status follows at the next tick (ticks run only while connected).
    ticks = STATUS_TICKS
end

function Periodic()
    ticks = ticks + 1
    if ticks >= STATUS_TICKS then
        ticks = 0
        ShowStatus()
    end
end
