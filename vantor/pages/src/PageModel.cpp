/*
 * Runs one page's Lua script and keeps the controls it builds. LoadScript creates a fresh script
 * state, stores the model in its registry, registers the control functions, then runs the page
 * file and its setup function. The script's calls come back through the L_ wrappers into the New
 * and Set methods, which store controls in controls_, place them through the layout and inform the
 * observer. User actions travel the other way: commits, clicks and drop-down choices update the
 * stored control and call the script's Update, UpdateString, Clicked or ProcessDrop. callDepth_
 * and reloadRequested_ make a reload asked for during a script call wait for TimerTick, which also
 * runs the periodic function.
 */
#include "vantor/pages/PageModel.h"

#include <exception>
#include <lua.hpp>
#include <new>
#include <utility>

#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/NumberFormat.h"
#include "vantor/pages/PageFunction.h"

namespace vantor::pages {

namespace {

// Address used as the registry key that binds a page state to its model.
const char kModelRegistryKey = 0;

using ecu::lua::ArgInt;
using ecu::lua::ArgNumber;
using ecu::lua::ArgText;
using ecu::lua::ArgTextIfAny;

// Runs a binding body through WithPage for this model type. Each body compares the int it receives
// with the argument counts it accepts and returns 0 results when the count does not match.
template <typename F>
int Guarded(lua_State* L, F&& body) {
    return WithPage<CPageModel>(L, std::forward<F>(body));
}

// Text at or under the limit comes back unchanged; longer text keeps its first limit bytes.
std::string Clipped(const std::string& text, std::size_t limit = kMaxControlTextBytes) {
    return text.size() <= limit ? text : text.substr(0, limit);
}

// Pushes one integer and returns 1, the number of results handed back to Lua.
int PushIndex(lua_State* L, int value) {
    lua_pushinteger(L, value);
    return 1;
}

int L_NewVariable(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n < 2 || n > 5) return 0;
        const auto name = ArgTextIfAny(L, 1);
        // A name that is not text makes the call answer -1 without creating anything; the other
        // constructors below follow the same pattern.
        if (!name) return PushIndex(L, -1);
        const double value = ArgNumber(L, 2);
        // The type is argument 3 only with 3 or 5 arguments. With 4, arguments 3 and 4 are min and
        // max and the type stays 0.
        const int type = (n == 3 || n == 5) ? ArgInt(L, 3) : 0;
        // min and max (arguments 3-4 or 4-5) are accepted and not used.
        return PushIndex(L, m.NewVariable(*name, value, type));
    });
}

int L_NewString(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 2) return 0;
        const auto name = ArgTextIfAny(L, 1);
        if (!name) return PushIndex(L, -1);
        return PushIndex(L, m.NewString(*name, ArgText(L, 2)));
    });
}

int L_NewButton(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        // The style argument is optional and defaults to 0, a push button.
        if (n != 1 && n != 2) return 0;
        const auto text = ArgTextIfAny(L, 1);
        if (!text) return PushIndex(L, -1);
        return PushIndex(L, m.NewButton(*text, n == 2 ? ArgInt(L, 2) : 0));
    });
}

int L_NewDropDown(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 1) return 0;
        const auto name = ArgTextIfAny(L, 1);
        if (!name) return PushIndex(L, -1);
        return PushIndex(L, m.NewDropDown(*name));
    });
}

int L_AddDropDown(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 3) return 0;
        // Answers the new item's position in the list, or -1.
        return PushIndex(L, m.AddDropDown(ArgInt(L, 1), ArgText(L, 2), ArgNumber(L, 3)));
    });
}

int L_SetDropDown(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 2) return 0;
        return PushIndex(L, m.SetDropDown(ArgInt(L, 1), ArgInt(L, 2)));
    });
}

int L_SetVarValue(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        // The setters give Lua no results, whatever the argument count.
        if (n == 2) m.SetVarValue(ArgInt(L, 1), ArgNumber(L, 2));
        return 0;
    });
}

int L_SetType(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n == 2) m.SetType(ArgInt(L, 1), ArgInt(L, 2));
        return 0;
    });
}

int L_SetReadOnly(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n == 2) {
            // With two arguments, the second decides read-only. A single argument goes to
            // SetReadOnlyOneArgument.
            m.SetReadOnly(ArgInt(L, 1), ArgInt(L, 2) != 0);
        } else if (n == 1) {
            m.SetReadOnlyOneArgument(ArgInt(L, 1));
        }
        return 0;
    });
}

int L_SetCheck(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n == 2) m.SetCheck(ArgInt(L, 1), ArgInt(L, 2) != 0);
        return 0;
    });
}

int L_GetCheck(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 1) return 0;
        const int state = m.GetCheck(ArgInt(L, 1));
        // A missing button yields no result, so the script sees nil rather than a number.
        if (state < 0) return 0;
        return PushIndex(L, state);
    });
}

int L_SetString(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 2) return 0;
        m.SetString(ArgInt(L, 1), ArgText(L, 2));
        return 0;
    });
}

// One wrapper serves the three help-text setters, chosen by the member pointer given as template
// argument.
template <void (CPageModel::*Setter)(int, const std::string&)>
int L_HelpText(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 2) return 0;
        (m.*Setter)(ArgInt(L, 1), ArgText(L, 2));
        return 0;
    });
}

int L_ForceRefreshAfterProcessDrop(lua_State* L) {
    return Guarded(L, [L](CPageModel& m, int n) {
        if (n != 0) return 0;
        // Always pushes 1, the value ForceRefreshAfterProcessDrop returns.
        return PushIndex(L, m.ForceRefreshAfterProcessDrop());
    });
}

}  // namespace

CPageModel::CPageModel(ecu::SScriptContext& context, IPageSite* site) : context_(context), site_(site) {}

CPageModel::~CPageModel() = default;

// Counts as offline whenever no host is attached.
bool CPageModel::IsOnline() const { return context_.host != nullptr && context_.host->IsOnline(); }

// Null when there is no state: before LoadScript, after CloseState, or after a failed creation.
lua_State* CPageModel::State() const { return state_ ? state_->L() : nullptr; }

void CPageModel::CloseState() { state_.reset(); }

// Reads back the pointer RegisterControlFunctions stored. The key is the address of
// kModelRegistryKey, not its value. Returns null when nothing is stored there.
CPageModel* CPageModel::FromState(lua_State* L) {
    if (L == nullptr) return nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&kModelRegistryKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* model = static_cast<CPageModel*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return model;
}

// Stores this model in the state's registry, where FromState reads it back, then installs each
// binding as a global function of the state.
void CPageModel::RegisterControlFunctions(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kModelRegistryKey));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    static const luaL_Reg kFunctions[] = {
        {"NewVariable", L_NewVariable},
        {"NewString", L_NewString},
        {"NewButton", L_NewButton},
        {"NewDropDown", L_NewDropDown},
        {"AddDropDown", L_AddDropDown},
        {"SetDropDown", L_SetDropDown},
        {"SetVarValue", L_SetVarValue},
        {"SetType", L_SetType},
        {"SetReadOnly", L_SetReadOnly},
        {"SetCheck", L_SetCheck},
        {"GetCheck", L_GetCheck},
        {"SetString", L_SetString},
        {"SetVarHelpText", L_HelpText<&CPageModel::SetVarHelpText>},
        {"SetDropDownHelpText", L_HelpText<&CPageModel::SetDropDownHelpText>},
        {"SetStringVarHelpText", L_HelpText<&CPageModel::SetStringVarHelpText>},
        {"ForceRefreshAfterProcessDrop", L_ForceRefreshAfterProcessDrop},
        {nullptr, nullptr},
    };
    for (const luaL_Reg* f = kFunctions; f->name != nullptr; ++f) lua_register(L, f->name, f->func);
}

void CPageModel::RegisterPageFunctions(lua_State* L) { RegisterControlFunctions(L); }

// The list is emptied and the layout reset before the observer is told, so the observer sees an
// empty page.
void CPageModel::ResetControls() {
    controls_.Clear();
    if (IControlLayout* layout = Layout()) layout->Reset();
    if (observer_) observer_->ControlsReset();
}

bool CPageModel::LoadScript() {
    if (callDepth_ > 0) {
        // A script of this page is running: its state cannot go away under it. Reload at the next tick.
        reloadRequested_ = true;
        return false;
    }
    // The old state is released before the new one is built, and lastError_ starts empty for this
    // load.
    CloseState();
    lastError_.clear();
    std::string constantsError;
    bool constantsStopped = false;
    try {
        // Building the state or running constants.lua may throw. The page then ends with no state
        // and no controls, and the observer is still told the page loaded.
        state_ = std::make_unique<ecu::CScriptState>(context_);
        RegisterPageFunctions(state_->L());
        // Errors of constants.lua are ignored here, as everywhere; a run stopped at a bound is not
        // an error of the file but a script that never ends, and the user has to hear of it.
        constantsStopped = !state_->RunConstants(&constantsError) && state_->LimitReached();
    } catch (const std::exception& e) {
        state_.reset();
        ResetControls();
        ReportScriptError("page state", e.what());
        if (observer_) observer_->PageLoaded();
        return false;
    }
    // Controls are cleared after constants.lua has run, so anything it made is gone before the
    // page script runs.
    ResetControls();
    if (constantsStopped) ReportScriptError("constants.lua", constantsError);
    std::string error;
    if (scriptPath_.empty() || !state_->RunFile(scriptPath_, &error)) {
        // The page stays empty; the state stays so that later calls find nothing and do nothing.
        // Load errors stay quiet; a script stopped at a bound is reported like a callback's error.
        // Controls the script made before it failed would be a half-built page that no Setup
        // completed; the page is left without any.
        ResetControls();
        lastError_ = error;
        if (state_->LimitReached()) ReportScriptError("page script", error);
        if (observer_) observer_->PageLoaded();
        return false;
    }
    // Setup's result is not checked here. CallScript reports its errors, and the page still counts
    // as loaded.
    CallScript(SetupFunctionName(), 0, 0);
    if (observer_) observer_->PageLoaded();
    return true;
}

bool CPageModel::HasScriptFunction(const char* name) const { return state_ && state_->HasFunction(name); }

// Expects nargs values already pushed. They are popped when the function is missing, so the stack
// stays balanced either way.
bool CPageModel::CallScript(const char* name, int nargs, int nresults) {
    if (!state_) return false;
    lua_State* L = state_->L();
    if (!state_->HasFunction(name)) {
        lua_pop(L, nargs);
        return false;
    }
    std::string error;
    bool ok = false;
    // callDepth_ stays raised during the call, so a LoadScript from inside it defers instead of
    // destroying the running state. Exceptions are caught, so the decrement always happens.
    ++callDepth_;
    try {
        ok = state_->CallFunction(name, nargs, nresults, &error);
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    --callDepth_;
    if (!ok) ReportScriptError(name, error);
    return ok;
}

// The formatted error is kept in lastError_ and, when a host exists, also shown as its status
// text.
void CPageModel::ReportScriptError(const std::string& where, const std::string& message) {
    lastError_ = ecu::lua::ScriptErrorText(where, message);
    if (context_.host) context_.host->SetStatusText(lastError_);
}

void CPageModel::PauseOpenPages() {
    if (site_) site_->PauseOpenPages();
}

void CPageModel::ResumeOpenPages() {
    if (site_) site_->ResumeOpenPages();
}

// Negative positions, as Find returns for missing controls, are ignored.
void CPageModel::NotifyChanged(int position) {
    if (observer_ && position >= 0) observer_->ControlChanged(position);
}

// Both room checks come first, so a refused request leaves no stray label. Placement is asked for
// before anything is added, using counts without the new control and its label; without a layout
// the default placement stays. The label's ControlAdded is sent here, but the control's is left to
// the caller after it fills in its own fields.
int CPageModel::CreateControl(EControlKind kind, const std::string* name, EButtonStyle style) {
    if (!controls_.HasRoom(kind)) return -1;
    const bool hasLabel = name != nullptr;
    if (hasLabel && !controls_.HasRoom(EControlKind::Label)) return -1;

    SControlRequest request;
    request.kind = kind;
    request.style = style;
    request.hasLabel = hasLabel;
    request.interactiveCount = controls_.InteractiveCount();
    request.totalCount = static_cast<int>(controls_.All().size());
    SControlPlacement placement;
    if (IControlLayout* layout = Layout()) placement = layout->Place(request);

    int labelPosition = -1;
    if (hasLabel) {
        labelPosition = controls_.Add(EControlKind::Label);
        SControl& label = controls_.At(labelPosition);
        label.text = Clipped(*name);
        label.rect = placement.label;
        label.visible = placement.visible;
        if (observer_) observer_->ControlAdded(labelPosition);
    }
    const int position = controls_.Add(kind);
    SControl& control = controls_.At(position);
    control.rect = placement.control;
    control.visible = placement.visible;
    control.labelPosition = labelPosition;
    control.style = style;
    return position;
}

// Returns the per-kind index, the number a script later passes to SetVarValue and the other
// setters, not the position.
int CPageModel::NewVariable(const std::string& name, double value, int type) {
    const int position = CreateControl(EControlKind::ValueField, &name);
    if (position < 0) return -1;
    SControl& c = controls_.At(position);
    c.value = value;
    c.numberType = NormaliseNumberType(type);
    // A start value equal to kLiveValueMarker makes a live field, which is read-only from the
    // start; ShownText shows it as zero while offline.
    c.liveValue = value == kLiveValueMarker;
    c.readOnly = c.liveValue;
    c.text = FormatValue(value, c.numberType);
    if (observer_) observer_->ControlAdded(position);
    return c.index;
}

int CPageModel::NewString(const std::string& name, const std::string& text) {
    const int position = CreateControl(EControlKind::TextField, &name);
    if (position < 0) return -1;
    SControl& c = controls_.At(position);
    c.text = Clipped(text);
    if (observer_) observer_->ControlAdded(position);
    return c.index;
}

int CPageModel::NewButton(const std::string& text, int style) {
    EButtonStyle buttonStyle = EButtonStyle::Push;
    // Only the Radio and Check values are recognised; any other style number gives a push button.
    if (style == static_cast<int>(EButtonStyle::Radio)) buttonStyle = EButtonStyle::Radio;
    if (style == static_cast<int>(EButtonStyle::Check)) buttonStyle = EButtonStyle::Check;
    // Radio buttons and check boxes carry their text on a label in front of the box.
    const bool labelled = buttonStyle != EButtonStyle::Push;
    const int position = CreateControl(EControlKind::Button, labelled ? &text : nullptr, buttonStyle);
    if (position < 0) return -1;
    SControl& c = controls_.At(position);
    // A labelled box carries three spaces as its own text, its caption being on the label.
    c.text = labelled ? "   " : Clipped(text);
    if (observer_) observer_->ControlAdded(position);
    return c.index;
}

int CPageModel::NewDropDown(const std::string& name) {
    const int position = CreateControl(EControlKind::DropDown, &name);
    if (position < 0) return -1;
    if (observer_) observer_->ControlAdded(position);
    return controls_.At(position).index;
}

// A free-standing line of text: a label with no control behind it, placed like a label and marked
// isTextLine.
int CPageModel::NewTextLine(const std::string& text) {
    if (!controls_.HasRoom(EControlKind::Label)) return -1;
    SControlRequest request;
    request.kind = EControlKind::Label;
    request.interactiveCount = controls_.InteractiveCount();
    request.totalCount = static_cast<int>(controls_.All().size());
    SControlPlacement placement;
    if (IControlLayout* layout = Layout()) placement = layout->Place(request);
    const int position = controls_.Add(EControlKind::Label);
    SControl& c = controls_.At(position);
    c.isTextLine = true;
    c.text = Clipped(text);
    c.rect = placement.label;
    c.visible = placement.visible;
    if (observer_) observer_->ControlAdded(position);
    return c.index;
}

int CPageModel::AddDropDown(int index, const std::string& text, double data) {
    SControl* c = controls_.Get(EControlKind::DropDown, index);
    // Items per drop-down are capped at kMaxDropDownItems, and item text at kMaxDropDownItemBytes.
    if (c == nullptr || c->items.size() >= kMaxDropDownItems) return -1;
    c->items.push_back({Clipped(text, kMaxDropDownItemBytes), data});
    NotifyChanged(controls_.Find(EControlKind::DropDown, index));
    return static_cast<int>(c->items.size()) - 1;
}

int CPageModel::SetDropDown(int index, int position) {
    SControl* c = controls_.Get(EControlKind::DropDown, index);
    if (c == nullptr) return -1;
    if (position < 0 || position >= static_cast<int>(c->items.size())) return -1;
    // Only the stored selection changes; ProcessDrop is not called for a selection made by the
    // script itself.
    c->selected = position;
    NotifyChanged(controls_.Find(EControlKind::DropDown, index));
    return position;
}

void CPageModel::SetVarValue(int index, double value) {
    SControl* c = controls_.Get(EControlKind::ValueField, index);
    if (c == nullptr) return;
    c->value = value;
    c->text = FormatValue(value, c->numberType);
    NotifyChanged(controls_.Find(EControlKind::ValueField, index));
}

void CPageModel::SetType(int index, int type) {
    SControl* c = controls_.Get(EControlKind::ValueField, index);
    if (c == nullptr) return;
    c->numberType = NormaliseNumberType(type);
    c->text = FormatValue(c->value, c->numberType);
    NotifyChanged(controls_.Find(EControlKind::ValueField, index));
}

void CPageModel::SetReadOnly(int index, bool readOnly) {
    SControl* c = controls_.Get(EControlKind::ValueField, index);
    if (c == nullptr) return;
    c->readOnly = readOnly;
    NotifyChanged(controls_.Find(EControlKind::ValueField, index));
}

void CPageModel::SetReadOnlyOneArgument(int index) {
    // SetReadOnlyAcceptsOneArgument decides whether one argument counts; when it does not, the
    // call has no effect.
    if (SetReadOnlyAcceptsOneArgument()) SetReadOnly(index, true);
}

void CPageModel::SetCheck(int index, bool checked) {
    SControl* c = controls_.Get(EControlKind::Button, index);
    if (c == nullptr) return;
    c->checked = checked;
    NotifyChanged(controls_.Find(EControlKind::Button, index));
}

int CPageModel::GetCheck(int index) const {
    const SControl* c = controls_.Get(EControlKind::Button, index);
    if (c == nullptr) return -1;
    return c->checked ? 1 : 0;
}

void CPageModel::SetString(int index, const std::string& text) {
    SControl* c = controls_.Get(EControlKind::TextField, index);
    if (c == nullptr) return;
    c->text = Clipped(text);
    NotifyChanged(controls_.Find(EControlKind::TextField, index));
}

// Help text changes send no change notice; the text is read when a control gains focus.
void CPageModel::SetVarHelpText(int index, const std::string& text) {
    if (SControl* c = controls_.Get(EControlKind::ValueField, index)) c->helpText = Clipped(text);
}

void CPageModel::SetStringVarHelpText(int index, const std::string& text) {
    if (SControl* c = controls_.Get(EControlKind::TextField, index)) c->helpText = Clipped(text);
}

void CPageModel::SetDropDownHelpText(int index, const std::string& text) {
    if (SControl* c = controls_.Get(EControlKind::DropDown, index)) c->helpText = Clipped(text);
}

// Outside ProcessDrop the call only returns 1. Inside it, the flag makes SelectDropDownItem
// request a reload once the drop has finished.
int CPageModel::ForceRefreshAfterProcessDrop() {
    if (inProcessDrop_) refreshCalledInDrop_ = true;
    return 1;
}

// While offline, a live field shows a formatted zero instead of its stored text, for example "0"
// in the real style or "0x0" in hex.
std::string CPageModel::ShownText(const SControl& control) const {
    if (control.kind == EControlKind::ValueField && control.liveValue && !IsOnline()) {
        return FormatValue(0.0, control.numberType);
    }
    return control.text;
}

// The typed text is kept as entered, not reformatted, while Update receives the parsed number:
// "0x10" stores 16 and still shows "0x10".
void CPageModel::CommitValueField(int index, const std::string& text) {
    SControl* c = controls_.Get(EControlKind::ValueField, index);
    if (c == nullptr) return;
    const double value = ParseCommitText(text);
    c->value = value;
    c->text = text;
    // Without a state, the field still changes but no script hears of it.
    if (!state_) return;
    lua_State* L = state_->L();
    lua_pushinteger(L, index);
    lua_pushnumber(L, value);
    CallScript("Update", 2, 0);
}

void CPageModel::CommitTextField(int index, const std::string& text) {
    SControl* c = controls_.Get(EControlKind::TextField, index);
    if (c == nullptr) return;
    c->text = text;
    if (!state_) return;
    lua_State* L = state_->L();
    lua_pushinteger(L, index);
    lua_pushstring(L, text.c_str());
    CallScript("UpdateString", 2, 0);
}

// Only stored state changes here and no script is called. The button being set gets no change
// notice; only the radio buttons it clears do.
void CPageModel::SetButtonChecked(int index, bool checked) {
    SControl* c = controls_.Get(EControlKind::Button, index);
    if (c == nullptr) return;
    c->checked = checked;
    if (checked && c->style == EButtonStyle::Radio) {
        // Automatic radio buttons of a page form one group.
        for (SControl& other : controls_.All()) {
            if (&other != c && other.kind == EControlKind::Button && other.style == EButtonStyle::Radio &&
                other.checked) {
                other.checked = false;
                NotifyChanged(controls_.Find(EControlKind::Button, other.index));
            }
        }
    }
}

void CPageModel::PressButton(int controlId) {
    // Button control ids start at kButtonBaseId, so kButtonBaseId + 2 gives index 2; ids outside
    // the button range are ignored.
    const int index = controlId - kButtonBaseId;
    if (index < 0 || index >= kMaxButtons) return;
    if (!state_ || !state_->HasFunction("Clicked")) return;
    // Other open pages are paused for the length of the click handler and resumed after it, even
    // if the state went away in between.
    PauseOpenPages();
    // The state may be replaced while the other pages refresh; take it again.
    if (state_) {
        lua_pushinteger(state_->L(), index);
        CallScript("Clicked", 1, 0);
    }
    ResumeOpenPages();
}

void CPageModel::SelectDropDownItem(int index, int position) {
    SControl* c = controls_.Get(EControlKind::DropDown, index);
    // The selection is stored even when the script has no ProcessDrop.
    if (c == nullptr || position < 0 || position >= static_cast<int>(c->items.size())) return;
    c->selected = position;
    const double data = c->items[static_cast<std::size_t>(position)].data;
    if (!state_ || !state_->HasFunction("ProcessDrop")) return;
    // A pending reload request is dropped here. After the call, one is set when the script called
    // ForceRefreshAfterProcessDrop, and TimerTick carries it out.
    reloadRequested_ = false;
    PauseAroundDrop();
    // inProcessDrop_ is raised for this call alone, so ForceRefreshAfterProcessDrop has an effect
    // only from inside it.
    inProcessDrop_ = true;
    refreshCalledInDrop_ = false;
    if (state_) {
        lua_pushinteger(state_->L(), index);
        lua_pushnumber(state_->L(), data);
        CallScript("ProcessDrop", 2, 0);
    }
    inProcessDrop_ = false;
    ResumeAroundDrop();
    if (refreshCalledInDrop_) reloadRequested_ = true;
    refreshCalledInDrop_ = false;
}

// Gives the script the clicked field's index as the global SELECTED_ID; a field that does not
// exist leaves the global unchanged.
void CPageModel::MouseDownInValueField(int index) {
    if (!state_ || controls_.Get(EControlKind::ValueField, index) == nullptr) return;
    lua_pushinteger(state_->L(), index);
    lua_setglobal(state_->L(), "SELECTED_ID");
}

// Only value fields, text fields and drop-downs show their help text; buttons and labels leave the
// help area as it was.
void CPageModel::ControlFocused(int position) {
    if (position < 0 || position >= static_cast<int>(controls_.All().size())) return;
    const SControl& c = controls_.At(position);
    if (c.kind == EControlKind::ValueField || c.kind == EControlKind::TextField ||
        c.kind == EControlKind::DropDown) {
        if (site_) site_->ShowHelpText(c.helpText);
    }
}

void CPageModel::ControlLostFocus() {
    if (site_) site_->ShowCurrentPageHelp();
}

// A reload requested while a script was running happens here, before the periodic call. That call
// needs a state, an online host and a non-zero pagesBeside_.
void CPageModel::TimerTick() {
    if (reloadRequested_) {
        reloadRequested_ = false;
        ReloadOnRequest();
    }
    if (state_ && IsOnline() && pagesBeside_ != 0) CallScript(PeriodicFunctionName(), 0, 0);
}

}  // namespace vantor::pages
