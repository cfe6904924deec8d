/*
 * Carries the startup steps that sit between the stored settings and the ECU interface. These are
 * reading settings and folder history, making sure a script folder with Lua scripts is set,
 * running the constants script, loading a calibration image and updating the shell view.
 * ReadSettings must come first, because the other steps use the settings_ it caches, including the
 * script folder it hands to the interface. Each constants run builds a fresh script state from the
 * same context and limits.
 */
#include "vantor/app/StartupController.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "vantor/app/CommandIds.h"
#include "vantor/app/WindowTitles.h"
#include "vantor/ecu/LoadConstants.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::app {

namespace {

// Checks for a .lua suffix without regard to case, so SCRIPT.LUA matches; names shorter than four
// characters never match.
bool EndsWithLua(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".lua";
}

}  // namespace

CStartupController::CStartupController(common::ISettingsStore& settings, common::IUserInteraction& ui,
                                       ecu::CInterface& iface, ecu::IHostWindow& host)
    : store_(settings), ui_(ui), iface_(iface), host_(host) {}

const SStartupSettings& CStartupController::ReadSettings() {
    settings_ = ReadStartupSettings(store_);
    history_.Load(store_);
    iface_.SetScriptFolder(settings_.scriptFolder);
    return settings_;
}

// Returns true as soon as a regular file ending in .lua is found. An empty path, a folder that
// cannot be opened or an error during iteration gives false, and subfolders are not searched.
bool CStartupController::FolderHasScripts(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return false;
        if (EndsWithLua(it->path().filename().string()) && it->is_regular_file(ec)) return true;
    }
    return false;
}

// Keeps asking until a folder with Lua scripts is chosen. An empty answer returns nullopt, and
// each folder without scripts shows an error first.
std::optional<std::string> CStartupController::PromptForScriptFolder(const std::string& startFolder) {
    for (;;) {
        std::string folder = ui_.ChooseFolder(kScriptFolderPromptTitle, startFolder);
        if (folder.empty()) return std::nullopt;
        if (FolderHasScripts(folder)) return folder;
        ui_.Message(kNoLuaFilesText, kNoLuaFilesCaption, common::EButtons::Ok, common::EIcon::Error);
    }
}

// A folder that is already set is accepted without checking its contents. Otherwise the chosen
// folder is written as history entry 0 and read back, so the cached folder is whatever the store
// now holds.
bool CStartupController::EnsureScriptFolder() {
    if (!settings_.scriptFolder.empty()) return true;
    auto chosen = PromptForScriptFolder(settings_.scriptFolder);
    if (!chosen) return false;
    store_.WriteText(common::kVantorKey, CScriptFolderHistory::ValueName(0), *chosen);
    // The catalog scans what the settings hold now.
    settings_.scriptFolder = store_.ReadText(common::kVantorKey, CScriptFolderHistory::ValueName(0));
    history_.Load(store_);
    iface_.SetScriptFolder(settings_.scriptFolder);
    return !settings_.scriptFolder.empty();
}

bool CStartupController::RunConstants(ecu::CScriptState& state) {
    std::string error;
    // Only a failed run that reached its limit counts as a failure and puts the error in the
    // status text. A failed run below the limit still returns true.
    if (state.RunConstants(&error) || !state.LimitReached()) return true;
    host_.SetStatusText(ecu::lua::ScriptErrorText("constants.lua", error));
    return false;
}

bool CStartupController::RunConstantsOnce() {
    ecu::SScriptContext ctx{&iface_, &store_, &ui_, &host_, settings_.scriptFolder};
    ctx.limits = limits_;
    ecu::CScriptState state(ctx);
    return RunConstants(state);
}

bool CStartupController::ReloadLastFile(IShellView& view) {
    if (!settings_.reloadLastFile || settings_.lastFile.empty()) return false;
    if (!iface_.LoadImage(settings_.lastFile, ecu::RunConstantsForLoad(iface_))) return false;
    view.SetCommandEnabled(kCmdSaveCalAs, true);
    return true;
}

// Runs the constants in a scoped state to read TITLELENGTH (bounded by 0 and kMaxTitleLength,
// default 32) and TITLEOFFSET (default 0). The buffer has one extra zero byte, so a length of 32
// gives 33 bytes ending in zero.
std::optional<std::string> CStartupController::ReadCalibrationTitle() {
    ecu::SScriptContext ctx{&iface_, &store_, &ui_, &host_, settings_.scriptFolder};
    ctx.limits = limits_;
    std::uint32_t length = 32;
    std::uint32_t offset = 0;
    {
        ecu::CScriptState state(ctx);
        RunConstants(state);
        length = static_cast<std::uint32_t>(
            ecu::lua::GlobalInteger(state.L(), "TITLELENGTH", 0, kMaxTitleLength).value_or(length));
        offset = ecu::lua::GlobalU32(state.L(), "TITLEOFFSET").value_or(offset);
    }
    std::vector<std::uint8_t> buffer(length + 1, 0);
    // A length of zero skips the read and builds the title from the zeroed buffer; a failed read
    // gives nullopt.
    if (length > 0 && !iface_.GetBlock(offset, buffer.data(), length)) return std::nullopt;
    return TitleFromBytes(buffer.data(), buffer.size());
}

// After a successful load it enables Save As, shows the not-connected state, sets the window title
// only if a title could be read, and reloads the open pages.
bool CStartupController::OpenCalibrationFile(const std::string& path, IShellView& view) {
    if (!iface_.LoadImage(path, ecu::RunConstantsForLoad(iface_))) return false;
    view.SetCommandEnabled(kCmdSaveCalAs, true);
    view.ShowNotConnected();
    if (auto title = ReadCalibrationTitle()) view.SetWindowTitle(FileLoadedTitle(*title));
    view.ReloadOpenPages();
    return true;
}

bool CStartupController::OpenCommandLineFile(const SCommandLine& commandLine, IShellView& view) {
    if (commandLine.file.empty()) return false;
    return OpenCalibrationFile(commandLine.file, view);
}

bool CStartupController::SaveCalibrationAs() { return iface_.HasImage() && iface_.SaveImage(); }

// Returns false when there is no image or it is unchanged; otherwise it returns the result of
// saving.
bool CStartupController::OfferSaveAtExit() {
    if (!iface_.HasImage() || !iface_.IsImageModified()) return false;
    return iface_.SaveImage();
}

void CStartupController::UseScriptFolder(const std::string& folder) {
    settings_.scriptFolder = folder;
    iface_.SetScriptFolder(folder);
}

// Loads the history fresh before promoting the folder and saving, then switches to the folder and
// rebuilds the page tree. Only a choice from the recent list shows the restart message and returns
// true.
bool CStartupController::ChangeScriptFolder(const std::string& folder, EFolderChoice choice,
                                            IShellView& view) {
    if (folder.empty()) return false;
    history_.Load(store_);
    history_.Promote(folder);
    history_.Save(store_);
    UseScriptFolder(folder);
    view.RebuildPageTree(folder);
    if (choice != EFolderChoice::FromRecentList) return false;
    ui_.Message(kRestartText, kRestartCaption, common::EButtons::Ok, common::EIcon::Information);
    return true;
}

}  // namespace vantor::app
