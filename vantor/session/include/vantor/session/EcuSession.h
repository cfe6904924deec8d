#pragma once
// The online/offline state of the calibration program: connecting to the ECU (title,
// software identity, password, base pointer), disconnecting, every fallback to offline,
// the window titles that show the state and the save-to-ECU indicator with its SaveECU hook.
// Headless: what it shows goes to an ISessionView; questions go through IUserInteraction.
#include <set>
#include <string>

#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/session/SessionConstants.h"
#include "vantor/session/SessionView.h"

namespace vantor::ecu {
class CScriptState;
}

namespace vantor::session {

inline constexpr const char* kNoResponseText = "No Response from ECU - Check Connections";
inline constexpr const char* kCommsFailureCaption = "Comms Failure";
inline constexpr const char* kIncorrectPasswordText = "Incorrect Password - ECU offline";
inline constexpr const char* kAccessDeniedCaption = "Access Denied";
inline constexpr const char* kPasswordCaption = "ECU Password";
inline constexpr const char* kPasswordPrompt = "Enter the calibration password:";

class CEcuSession {
  public:
    // iface's host must answer IsOnline() from this session (see CSessionHostWindow), and its
    // script folder is the one whose constants.lua is run.
    CEcuSession(ecu::CInterface& iface, ISessionView& view);
    CEcuSession(const CEcuSession&) = delete;
    CEcuSession& operator=(const CEcuSession&) = delete;

    // The connect/disconnect command. prompts answers the identity question and the password
    // dialog (the interface's own interaction when null). Returns the online flag afterwards.
    bool ToggleConnection(common::IUserInteraction* prompts = nullptr);
    // Connects when offline (no effect online). Returns the online flag afterwards.
    bool Connect(common::IUserInteraction* prompts = nullptr);
    // The user's disconnect: the link's Stop, offline, the pages refreshed.
    void Disconnect();
    // At exit: closes a session that is still open, without touching the pages.
    void Close();

    bool IsOnline() const { return online_; }
    // The single place that changes the online flag and what shows it.
    void SetOnline(bool online);
    // The fallback to offline (a failed read, a script's Disconnect): the link's Stop when
    // stopLink, then SetOnline(false).
    void GoOffline(bool stopLink);

    // Shows the indicator for the current online flag, SaveECU flag and ECU-written flag.
    void RefreshSaveIndicator();
    bool IsSaveEcuDefined() const { return saveEcuDefined_; }
    // The indicator's action: when online, SaveECU defined and the ECU written, runs SaveECU
    // from a fresh constants.lua and clears the ECU-written flag. True when SaveECU ran.
    bool SaveToEcu();
    // A left-button release at (x, y) in a status bar of that width.
    bool OnStatusBarClick(int x, int y, int statusBarWidth);

    // After a calibration file was loaded: the link stopped, offline, and the title read from
    // the image; reloadPages refreshes the open pages.
    void AfterFileLoaded(bool reloadPages);

    // True when the last connect attempt failed because the link did not start (no interface box
    // on the port, or no ECU behind it), rather than being refused afterwards.
    bool LinkStartFailed() const { return linkStartFailed_; }

    ecu::CInterface& Interface() const { return iface_; }
    // The constants of the last connect attempt (or file load).
    const SSessionConstants& Constants() const { return constants_; }

    // The bounds of the script states the session makes for constants.lua (tests make them small).
    void SetScriptLimits(const ecu::lua::SScriptLimits& limits) { limits_ = limits; }

  private:
    bool ConnectFrom(ecu::CScriptState& state, common::IUserInteraction& prompts);
    bool CheckIdentity(ecu::CScriptState& state, common::IUserInteraction& prompts);
    bool CheckPassword(common::IUserInteraction& prompts);
    void RefuseConnection();
    void StopLink();
    std::string CallForText(ecu::CScriptState& state, const char* name);

    ecu::CInterface& iface_;
    ISessionView& view_;
    bool online_ = false;
    bool saveEcuDefined_ = false;
    // Set while the command runs: the link's progress windows pump events, so a second click
    // can arrive meanwhile.
    bool toggling_ = false;
    bool linkStartFailed_ = false;
    SSessionConstants constants_;
    ecu::lua::SScriptLimits limits_;
    // Passwords accepted in this run: an ECU holding one of them connects without asking;
    // one holding another asks again. Kept in memory only.
    std::set<std::string> acceptedPasswords_;
};

}  // namespace vantor::session
