-- Logger memory: reads what the ECU's data logger holds into a recording in the log folder (the data
-- folder of the log analysis program). Works online; the addresses come from constants.lua.

function Name() return "Logger" end
function PageName() return "Logger memory" end

local ui = {}

function Setup()
    SetPageHelpText("Reads the ECU's logger memory into a new recording in the log folder.")
    NewText("The ECU's logger memory")
    ui.download = NewButton("Download logger memory")
    ui.folder = NewButton("Choose log folder")
    Show()
end

function Show()
end

function Clicked(index)
    if index == ui.download then
        DownloadLog(LOGCONTROL, 16, LOGCHANNELS, 84, LOGRING, LOGRINGLENGTH, LOGHEADER, 139)
    elseif index == ui.folder then
        SetLogFolder()
    end
end
