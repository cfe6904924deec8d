#pragma once
// Start-up and shutdown of the calibration program without any window: the settings the main
// window starts from, the choice of the script folder, the one-off run of constants.lua, the
// reload of the last calibration file, the file named on the command line, the change of script
// folder with its restart decision, and the offer to save a modified image at exit.
#include <cstdint>
#include <optional>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandLine.h"
#include "vantor/app/ScriptFolderHistory.h"
#include "vantor/app/ShellView.h"
#include "vantor/app/StartupSettings.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::app {

inline constexpr const char* kScriptFolderPromptTitle = "Select a script directory";
inline constexpr const char* kNoLuaFilesText = "\nNo LUA files in this folder, choose again\n";
inline constexpr const char* kNoLuaFilesCaption = "Error";
inline constexpr const char* kRestartText = "Scripts Folder has changed, Vantor will now restart";
inline constexpr const char* kRestartCaption = "Restart App";
// Longest title area read for the window title; a larger TITLELENGTH keeps the default of 32.
inline constexpr std::uint32_t kMaxTitleLength = 1024;

// How a new script folder was chosen.
enum class EFolderChoice {
    FromRecentList,  // picked from the recent folders: the program restarts
    ChangeButton,    // browsed to: takes effect without a restart
};

class CStartupController {
  public:
    CStartupController(common::ISettingsStore& settings, common::IUserInteraction& ui, ecu::CInterface& iface,
                       ecu::IHostWindow& host);

    // Reads the main window's start-up values.
    const SStartupSettings& ReadSettings();
    const SStartupSettings& Settings() const { return settings_; }
    const std::string& ScriptFolder() const { return settings_.scriptFolder; }

    // With no script folder set, asks for one until a folder with scripts is chosen and stores it
    // as ScriptPath0. False when the user cancelled: start-up ends.
    bool EnsureScriptFolder();
    // The folder browser in a loop until a folder holding "*.lua" files is chosen; nullopt on cancel.
    std::optional<std::string> PromptForScriptFolder(const std::string& startFolder);
    // True when folder holds at least one regular file named "*.lua".
    static bool FolderHasScripts(const std::string& folder);

    // Runs constants.lua of the script folder once in a fresh script state. Its errors are
    // ignored; a run stopped at a bound (a script that never ends) is shown in the status text as
    // a script error and gives false.
    bool RunConstantsOnce();
    // The bounds of the script states start-up makes (tests make them small).
    void SetScriptLimits(const ecu::lua::SScriptLimits& limits) { limits_ = limits; }

    // bLASTFILE with a non-empty LastFile: loads that file; on success "Save Cal to File As..." is
    // enabled. No title is set. Returns whether a file was loaded.
    bool ReloadLastFile(IShellView& view);

    // Loads a calibration file (an empty path asks for one) and shows it: save enabled, link
    // stopped, not-connected state, "Vantor - File Loaded : " title, open pages reloaded.
    bool OpenCalibrationFile(const std::string& path, IShellView& view);
    // The file named on the command line, when there is one.
    bool OpenCommandLineFile(const SCommandLine& commandLine, IShellView& view);

    // The calibration title as the window shows it, read from the image with TITLELENGTH and
    // TITLEOFFSET of constants.lua (defaults 32 and 0); nullopt when the read fails.
    std::optional<std::string> ReadCalibrationTitle();

    // Saves the image to a file the user chooses ("Save Cal to File As...").
    bool SaveCalibrationAs();
    // At exit: a modified image is offered for saving (cancelling saves nothing). Returns whether a
    // file was written.
    bool OfferSaveAtExit();

    // Makes folder the script folder: recent list updated and written, catalog rebuilt. Returns true
    // when the program must now restart (folder picked from the recent list), after telling the user.
    bool ChangeScriptFolder(const std::string& folder, EFolderChoice choice, IShellView& view);
    const CScriptFolderHistory& History() const { return history_; }

  private:
    void UseScriptFolder(const std::string& folder);
    bool RunConstants(ecu::CScriptState& state);

    common::ISettingsStore& store_;
    common::IUserInteraction& ui_;
    ecu::CInterface& iface_;
    ecu::IHostWindow& host_;
    SStartupSettings settings_;
    CScriptFolderHistory history_;
    ecu::lua::SScriptLimits limits_;
};

}  // namespace vantor::app
