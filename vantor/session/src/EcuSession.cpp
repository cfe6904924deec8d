#include "vantor/session/EcuSession.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "common/Latin1.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/session/SoftwareIdMatcher.h"

namespace vantor::session {

namespace {

// A fresh script state with the global API that has run constants.lua of the script folder
// (a missing file or a script error leaves the defaults). A run stopped at a bound is a script
// that never ends: it goes to the status text as a script error.
class CConstantsRun {
  public:
    CConstantsRun(ecu::CInterface& iface, const ecu::lua::SScriptLimits& limits)
        : context_(MakeContext(iface, limits)), state_(std::make_unique<ecu::CScriptState>(context_)) {
        std::string error;
        if (!state_->RunConstants(&error) && state_->LimitReached())
            iface.Host().SetStatusText(ecu::lua::ScriptErrorText("constants.lua", error));
    }
    ecu::CScriptState& State() { return *state_; }

  private:
    static ecu::SScriptContext MakeContext(ecu::CInterface& iface, const ecu::lua::SScriptLimits& limits) {
        ecu::SScriptContext context{&iface, &iface.Settings(), &iface.Ui(), &iface.Host(),
                                    iface.ScriptFolder()};
        context.limits = limits;
        return context;
    }

    ecu::SScriptContext context_;  // must outlive the state
    std::unique_ptr<ecu::CScriptState> state_;
};

// An erased password area reads as 0xFF bytes: sixteen of them, or the whole area when the script
// folder gives it another length. Only part of the area erased still holds a password.
bool IsErasedPassword(const std::string& text, std::uint32_t areaLength) {
    if (text.size() != 16 && text.size() != areaLength) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) == 0xFF; });
}

// Reads an area of length bytes into a zero-filled buffer one byte longer; the text up to the
// first zero, or nullopt when the read failed.
std::optional<std::string> ReadArea(ecu::CInterface& iface, std::uint32_t address, std::uint32_t length) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length) + 1, 0);
    if (!iface.GetBlock(address, buffer.data(), length)) return std::nullopt;
    return AreaText(buffer.data(), length);
}

// The ECU keeps its password as 8-bit characters while the dialog hands over UTF-8: what was typed
// matches when its bytes are the area's, or when its characters are, one byte each.
bool PasswordMatches(const std::string& entered, const std::string& stored) {
    if (entered == stored) return true;
    const std::optional<std::string> eightBit = common::Utf8ToLatin1(entered);
    return eightBit && *eightBit == stored;
}

}  // namespace

CEcuSession::CEcuSession(ecu::CInterface& iface, ISessionView& view) : iface_(iface), view_(view) {}

bool CEcuSession::ToggleConnection(common::IUserInteraction* prompts) {
    if (toggling_) return online_;
    toggling_ = true;
    struct SGuard {
        bool& flag;
        ~SGuard() { flag = false; }
    } guard{toggling_};
    CConstantsRun run(iface_, limits_);
    constants_ = ReadSessionConstants(run.State().L());
    saveEcuDefined_ = constants_.hasSaveEcu;
    if (online_) {
        StopLink();
        SetOnline(false);
        view_.RefreshPages();
        return false;
    }
    return ConnectFrom(run.State(), prompts != nullptr ? *prompts : iface_.Ui());
}

bool CEcuSession::Connect(common::IUserInteraction* prompts) {
    if (online_) return true;
    return ToggleConnection(prompts);
}

void CEcuSession::Disconnect() {
    if (online_) ToggleConnection();
}

void CEcuSession::Close() {
    if (online_) GoOffline(true);
}

bool CEcuSession::ConnectFrom(ecu::CScriptState& state, common::IUserInteraction& prompts) {
    // Connecting drops the calibration image: unsaved edits get the same save the program
    // offers at exit (cancelling saves nothing) instead of vanishing silently.
    if (iface_.HasImage() && iface_.IsImageModified()) iface_.SaveImage();
    iface_.FreeImage();
    const ecu::SLinkFunctions& link = iface_.Link();
    const bool started = link.Start != nullptr && link.Start(0);
    linkStartFailed_ = !started;
    SetOnline(started);
    view_.EnableSaveCalibration();
    if (!online_) {
        SetOnline(false);
        return false;
    }

    // The reads below go to the ECU through the base pointer every later access uses, so the
    // title, identity and password come from the calibration area the scripts describe.
    if (constants_.calTable) iface_.SetBasePtr(*constants_.calTable);

    const std::optional<std::string> title = ReadArea(iface_, constants_.titleOffset, constants_.titleLength);
    if (!online_) return false;  // the read itself lost the link
    if (!title) {
        iface_.Ui().Message(kNoResponseText, kCommsFailureCaption, common::EButtons::Ok,
                            common::EIcon::Error);
        SetOnline(false);
        return false;
    }
    view_.SetWindowTitle(kTitleConnectedPrefix + TitleField(*title));

    if (!CheckIdentity(state, prompts)) return false;
    if (!CheckPassword(prompts)) return false;

    view_.SetProgressToEnd();
    view_.RefreshPages();
    if (constants_.calTable) iface_.SetBasePtr(*constants_.calTable);
    return online_;
}

std::string CEcuSession::CallForText(ecu::CScriptState& state, const char* name) {
    std::string error;
    return ecu::lua::CallGlobalForText(state.L(), name, &error).value_or(std::string());
}

bool CEcuSession::CheckIdentity(ecu::CScriptState& state, common::IUserInteraction& prompts) {
    std::string ecuId;
    std::string scriptId;
    if (constants_.hasGetEcuSoftwareId) {
        ecuId = CallForText(state, "GetECUSoftwareID");
        if (constants_.hasGetScriptsSoftwareId) scriptId = CallForText(state, "GetScriptsSoftwareID");
    }
    if (!online_) return false;  // a read of the identity lost the link
    if (MatchSoftwareId(scriptId, ecuId)) return true;
    const common::EAnswer answer =
        prompts.Message(IdentityMismatchText(ecuId, scriptId), kIdentityMismatchCaption,
                        common::EButtons::YesNo, common::EIcon::Warning);
    if (answer == common::EAnswer::Yes && online_) return true;
    RefuseConnection();
    return false;
}

bool CEcuSession::CheckPassword(common::IUserInteraction& prompts) {
    if (!constants_.password) return true;
    const std::optional<std::string> stored =
        ReadArea(iface_, constants_.passwordOffset, constants_.passwordLength);
    if (!online_) return false;
    if (!stored || stored->empty() || IsErasedPassword(*stored, constants_.passwordLength)) return true;
    if (acceptedPasswords_.count(*stored) != 0) return true;

    const std::optional<std::string> entered = prompts.AskText(kPasswordCaption, kPasswordPrompt, {}, true);
    if (!entered) {
        RefuseConnection();
        return false;
    }
    if (!PasswordMatches(*entered, *stored)) {
        iface_.Ui().Message(kIncorrectPasswordText, kAccessDeniedCaption, common::EButtons::Ok,
                            common::EIcon::Error);
        RefuseConnection();
        return false;
    }
    acceptedPasswords_.insert(*stored);
    return online_;
}

void CEcuSession::RefuseConnection() {
    // The link's port stays open until its next Start or Stop.
    view_.SetWindowTitle(kTitleOffline);
    SetOnline(false);
}

void CEcuSession::StopLink() {
    if (iface_.Link().Stop != nullptr) iface_.Link().Stop();
}

void CEcuSession::SetOnline(bool online) {
    online_ = online;
    SConnectButtonState state;
    state.online = online;
    if (online) {
        state.caption = kDisconnectCaption;
        state.iconResource = kConnectedIconResource;
    } else {
        view_.SetWindowTitle(kTitleNotConnected);
    }
    view_.ShowConnectState(state);
    RefreshSaveIndicator();
}

void CEcuSession::GoOffline(bool stopLink) {
    if (stopLink) StopLink();
    SetOnline(false);
}

void CEcuSession::RefreshSaveIndicator() {
    SSaveIndicatorState state;
    state.visible = online_ && saveEcuDefined_;
    state.unsaved = iface_.IsEcuWritten();
    view_.ShowSaveIndicator(state);
}

bool CEcuSession::SaveToEcu() {
    if (!online_ || !saveEcuDefined_ || !iface_.IsEcuWritten()) return false;
    CConstantsRun run(iface_, limits_);
    ecu::CScriptState& state = run.State();
    bool ran = false;
    if (state.HasFunction("SaveECU")) {
        std::string error;
        if (!state.CallFunction("SaveECU", 0, 0, &error)) {
            // The ECU may not have kept its calibration: the indicator keeps saying so.
            iface_.Host().SetStatusText(error);
            RefreshSaveIndicator();
            return false;
        }
        ran = true;
    }
    iface_.SetEcuWritten(false);
    RefreshSaveIndicator();
    return ran;
}

bool CEcuSession::OnStatusBarClick(int x, int y, int statusBarWidth) {
    const std::optional<SIndicatorRect> rect = SaveIndicatorRect(statusBarWidth);
    if (!rect || !rect->Contains(x, y)) return false;
    return SaveToEcu();
}

void CEcuSession::AfterFileLoaded(bool reloadPages) {
    view_.EnableSaveCalibration();
    StopLink();
    SetOnline(false);
    {
        CConstantsRun run(iface_, limits_);
        const SSessionConstants read = ReadSessionConstants(run.State().L());
        constants_.titleLength = read.titleLength;
        constants_.titleOffset = read.titleOffset;
    }
    if (const std::optional<std::string> title =
            ReadArea(iface_, constants_.titleOffset, constants_.titleLength))
        view_.SetWindowTitle(kTitleFileLoadedPrefix + TitleField(*title));
    if (reloadPages) view_.RefreshPages();
}

}  // namespace vantor::session
