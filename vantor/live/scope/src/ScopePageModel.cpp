/*
 * Exposes the scope recorder to page scripts as a Lua "scope" library and drives the page's script
 * on the timer. Each Lua function resolves the current scope page through WithPage and acts on its
 * recorder. TimerTick calls the script's Periodic function while recording, then draws a live step
 * and moves to the next frame. The model also runs the CSV save and load dialogs and reloads the
 * script after the plot choices change, telling the view to rebuild its images whenever the grid
 * changes.
 */
#include "vantor/live/scope/ScopePageModel.h"

#include <lua.hpp>

#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/live/scope/ScopeCsv.h"
#include "vantor/pages/PageFunction.h"

namespace vantor::live {

namespace {

using ecu::lua::ArgClamped;
using ecu::lua::ArgNumber;
using ecu::lua::ArgText;
using ecu::lua::ArgU32;

template <typename F>
int Scope(lua_State* L, F&& body) {
    return pages::WithPage<CScopePageModel>(L, [&body](CScopePageModel& page, int n) {
        body(page, page.Recorder(), n);
        return 0;
    });
}

// Channel numbers are truncated; anything outside 0-31 (negative ones too) makes the call do nothing.
int ArgChannel(lua_State* L, int index) { return static_cast<int>(ArgClamped(L, index, -1, kScopeChannels)); }

int L_Append(lua_State* L) {
    return Scope(L, [L](CScopePageModel&, CScopeRecorder& r, int n) {
        // One argument appends to channel 0, two take the channel from the second, and any other
        // count appends 0.0 to channel 0.
        if (n == 1) {
            r.Append(ArgNumber(L, 1), 0);
        } else if (n == 2) {
            r.Append(ArgNumber(L, 1), ArgChannel(L, 2));
        } else {
            r.Append(0.0, 0);
        }
    });
}

int L_Reset(lua_State* L) {
    return Scope(L, [](CScopePageModel& page, CScopeRecorder&, int) { page.ResetView(); });
}

int L_NextFrame(lua_State* L) {
    return Scope(L, [](CScopePageModel&, CScopeRecorder& r, int) { r.AdvanceFrame(); });
}

int L_SetRange(lua_State* L) {
    return Scope(L, [L](CScopePageModel&, CScopeRecorder& r, int n) {
        // Clamped here before the int conversion; SetRange clamps again to 0..kMaxScopeDecimals.
        const auto decimals = [L](int index) { return static_cast<int>(ArgClamped(L, index, -1000, 1000)); };
        // Arguments are minimum, maximum, then decimals and channel; any other count resets
        // channel 0 to a 0..0 range with no decimals.
        switch (n) {
            case 2:
                r.SetRange(0, ArgNumber(L, 1), ArgNumber(L, 2), 0);
                break;
            case 3:
                r.SetRange(0, ArgNumber(L, 1), ArgNumber(L, 2), decimals(3));
                break;
            case 4:
                r.SetRange(ArgChannel(L, 4), ArgNumber(L, 1), ArgNumber(L, 2), decimals(3));
                break;
            default:
                r.SetRange(0, 0.0, 0.0, 0);
                break;
        }
    });
}

int L_SetName(lua_State* L) {
    return Scope(L, [L](CScopePageModel&, CScopeRecorder& r, int n) {
        if (n >= 1) r.SetName(ArgChannel(L, 1), ArgText(L, 2));
    });
}

int L_SetPlotColour(lua_State* L) {
    return Scope(L, [L](CScopePageModel&, CScopeRecorder& r, int n) {
        if (n == 1) r.SetColour(0, ArgU32(L, 1));
        // The colour comes first and the channel second, the reverse of SetName's order.
        if (n == 2) r.SetColour(ArgChannel(L, 2), ArgU32(L, 1));
    });
}

int L_SetXUnits(lua_State* L) {
    return Scope(
        L, [L](CScopePageModel&, CScopeRecorder& r, int n) { r.SetXUnits(n >= 1 ? ArgText(L, 1) : ""); });
}

int L_SetYUnits(lua_State* L) {
    return Scope(
        L, [L](CScopePageModel&, CScopeRecorder& r, int n) { r.SetYUnits(n >= 1 ? ArgText(L, 1) : ""); });
}

}  // namespace

void RegisterScopeLibrary(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"Append", L_Append},       {"Reset", L_Reset},         {"NextFrame", L_NextFrame},
        {"SetRange", L_SetRange},   {"SetName", L_SetName},     {"SetPlotColour", L_SetPlotColour},
        {"SetXUnits", L_SetXUnits}, {"SetYUnits", L_SetYUnits}, {nullptr, nullptr},
    };
    // luaL_register fills a global table named scope and leaves it on the stack, so it is popped
    // to keep the stack balanced.
    luaL_register(L, "scope", kFunctions);
    lua_pop(L, 1);
}

CScopePageModel::CScopePageModel(ecu::SScriptContext& context, pages::IPageSite* site)
    : CPageModel(context, site) {}

void CScopePageModel::RegisterPageFunctions(lua_State* L) {
    RegisterControlFunctions(L);
    RegisterScopeLibrary(L);
}

void CScopePageModel::ResetView() {
    recorder_.GridChanged();
    if (view_) view_->ResetImages();
}

bool CScopePageModel::LoadScript() {
    // Without a script path the previous Lua state is closed, so no old script keeps running.
    if (ScriptPath().empty()) {
        CloseState();
        return false;
    }
    const bool loaded = CPageModel::LoadScript();
    if (!loaded) {
        // A reload put off until the running script returns is no load error.
        if (IsReloadRequested() || !HasState()) return false;
        // Any other failure is reported with the script path as the message.
        if (Context().ui)
            Context().ui->Message(ScriptPath(), kScopeScriptErrorCaption, common::EButtons::Ok,
                                  common::EIcon::Error);
        return false;
    }
    // A newly loaded script may have set names, ranges and colours, so the grid and images are
    // rebuilt.
    ResetView();
    return true;
}

void CScopePageModel::TimerTick() {
    // A pending reload runs first, so Periodic is called on the new state.
    if (IsReloadRequested()) LoadScript();
    const EScopeState state = recorder_.State();
    // Periodic runs only while recording, with a loaded script and an online connection; during
    // replay the recorded values are only drawn again.
    if (state == EScopeState::Recording && HasState() && !ScriptPath().empty() && IsOnline())
        CallScript("Periodic", 0, 0);
    // The state is read again after the script call before deciding whether to draw.
    const EScopeState now = recorder_.State();
    if (now != EScopeState::Recording && now != EScopeState::Replaying) return;
    // PlotUpdate reads the current frame, which Periodic has just filled, before AdvanceFrame
    // moves on; its shift stays 0, and nothing is drawn, until a full msPerPixel has passed.
    const SLiveStep step = recorder_.PlotUpdate();
    if (view_ && step.shift > 0) view_->DrawLive(step);
    recorder_.AdvanceFrame();
}

bool CScopePageModel::SaveCsv() {
    // Saving is refused while recording and when no frames exist.
    if (recorder_.State() == EScopeState::Recording || recorder_.Count() == 0) return false;
    common::IUserInteraction* ui = Context().ui;
    if (ui == nullptr) return false;
    const std::string chosen = ui->SaveFile(kScopeCsvSaveTitle, {}, kScopeCsvFilter);
    if (chosen.empty()) return false;
    std::filesystem::path path(chosen);
    std::string error;
    if (!SaveScopeCsv(recorder_, path, &error)) {
        // The error text is not shown, only a fixed status message.
        if (Context().host) Context().host->SetStatusText(kScopeCsvSaveFailed);
        return false;
    }
    return true;
}

bool CScopePageModel::LoadCsv() {
    if (recorder_.State() == EScopeState::Recording) return false;
    common::IUserInteraction* ui = Context().ui;
    if (ui == nullptr) return false;
    const std::string chosen = ui->OpenFile(kScopeCsvLoadTitle, {}, kScopeCsvFilter);
    if (chosen.empty()) return false;
    std::string message;
    if (!LoadScopeCsv(recorder_, chosen, &message)) {
        ui->Message(message, kScopeCsvLoadCaption, common::EButtons::Ok, common::EIcon::Error);
        return false;
    }
    return true;
}

void CScopePageModel::ReloadAfterPlotEdit() {
    // Names are cleared so the reloaded script's SetName calls define the channel list afresh.
    recorder_.ClearChannelNames();
    LoadScript();
}

}  // namespace vantor::live
