#pragma once
// The headless core of every script page: its identity (title, script path, help text), its own Lua
// state built in the fixed order, its script controls, the script callbacks, the reload request of
// ForceRefreshAfterProcessDrop and the page timer tick. Page kinds derive from it and add their own
// function table, layout and setup function. The page window (CPageWindow) shows it.
#include <memory>
#include <string>

#include "vantor/pages/IControlLayout.h"
#include "vantor/pages/IPageModelObserver.h"
#include "vantor/pages/IPageSite.h"
#include "vantor/pages/PageControls.h"
#include "vantor/pages/PageTypes.h"

struct lua_State;

namespace vantor::ecu {
struct SScriptContext;
class CScriptState;
}  // namespace vantor::ecu

namespace vantor::pages {

class CPageModel {
  public:
    // context must outlive the page; site may be null (no other pages, no help view).
    CPageModel(ecu::SScriptContext& context, IPageSite* site);
    virtual ~CPageModel();
    CPageModel(const CPageModel&) = delete;
    CPageModel& operator=(const CPageModel&) = delete;

    // Identity, set when the page is opened from the tree.
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& Title() const { return title_; }
    void SetScriptPath(const std::string& path) { scriptPath_ = path; }
    const std::string& ScriptPath() const { return scriptPath_; }
    void SetHelpText(const std::string& text) { helpText_ = text; }
    const std::string& HelpText() const { return helpText_; }
    // Pages beside this one (page tree); Periodic runs only while it is not 0.
    void SetPagesBeside(int count) { pagesBeside_ = count; }
    int PagesBeside() const { return pagesBeside_; }

    void SetObserver(IPageModelObserver* observer) { observer_ = observer; }
    void SetSite(IPageSite* site) { site_ = site; }
    ecu::SScriptContext& Context() { return context_; }
    bool IsOnline() const;

    // The page state: null before the first load and after a failed state creation.
    lua_State* State() const;
    bool HasState() const { return state_ != nullptr; }
    void CloseState();

    // Load: close the old state, build a new one (global API, then this page kind's functions,
    // then constants.lua), destroy the controls and reset the layout, run the page script and
    // call the setup function. Returns false when the script could not be loaded or run.
    virtual bool LoadScript();

    // The last script error (load, run or callback), empty when none.
    const std::string& LastError() const { return lastError_; }

    // --- user actions on the controls (the widgets call these) ---
    // A value field was committed with this text (focus lost, Enter, or a loaded values file).
    void CommitValueField(int index, const std::string& text);
    // A text field was committed.
    void CommitTextField(int index, const std::string& text);
    // A button with this control ID was pressed (radio and check boxes: after the check changed).
    void PressButton(int controlId);
    void SetButtonChecked(int index, bool checked);  // the user toggled a radio button or check box
    // The user picked item `position` of a drop-down list.
    void SelectDropDownItem(int index, int position);
    // The mouse went down in a value field: SELECTED_ID becomes its index.
    void MouseDownInValueField(int index);
    // Focus moved to or away from a script control: the help view follows.
    void ControlFocused(int position);
    void ControlLostFocus();

    // Page timer tick: a requested reload first, then Periodic while online.
    virtual void TimerTick();
    bool IsReloadRequested() const { return reloadRequested_; }
    // True while one of this page's script functions runs.
    bool IsInScriptCall() const { return callDepth_ > 0; }

    // The text a value field shows now (live-value fields show 0 while offline).
    std::string ShownText(const SControl& control) const;

    CPageControls& Controls() { return controls_; }
    const CPageControls& Controls() const { return controls_; }

    // --- page functions shared by map and variables pages (bodies of the Lua functions) ---
    // Each returns the index, or -1 when the kind (or the labels) are full.
    int NewVariable(const std::string& name, double value, int type);
    int NewString(const std::string& name, const std::string& text);
    int NewButton(const std::string& text, int style);
    int NewDropDown(const std::string& name);
    int AddDropDown(int index, const std::string& text, double data);
    int SetDropDown(int index, int position);
    void SetVarValue(int index, double value);
    void SetType(int index, int type);
    void SetReadOnly(int index, bool readOnly);
    // SetReadOnly called with the index alone.
    void SetReadOnlyOneArgument(int index);
    void SetCheck(int index, bool checked);
    int GetCheck(int index) const;
    void SetString(int index, const std::string& text);
    void SetVarHelpText(int index, const std::string& text);
    void SetStringVarHelpText(int index, const std::string& text);
    void SetDropDownHelpText(int index, const std::string& text);
    // Returns 1; only a call made while ProcessDrop runs requests a reload.
    int ForceRefreshAfterProcessDrop();
    // A label made by NewText (variables page) or -1.
    int NewTextLine(const std::string& text);

    // The model bound to a page state by RegisterControlFunctions (null for other states).
    static CPageModel* FromState(lua_State* L);

  protected:
    // Marks a call into this page's script made by a subclass without CallScript: while one runs,
    // the state is not replaced (a reload asked meanwhile waits for the next tick).
    void EnterScriptCall() { ++callDepth_; }
    void LeaveScriptCall() { --callDepth_; }
    // Registers this page kind's function table into a fresh state (after the global API).
    // The default registers the shared control functions.
    virtual void RegisterPageFunctions(lua_State* L);
    // Binds the state to this model and registers the shared control functions.
    void RegisterControlFunctions(lua_State* L);
    // The function called once after the page script has run ("Setup" here).
    virtual const char* SetupFunctionName() const { return "Setup"; }
    // The function the timer tick calls while online ("Periodic" here).
    virtual const char* PeriodicFunctionName() const { return "Periodic"; }
    // SetReadOnly with only an index makes the field read-only (variables pages); false ignores it.
    virtual bool SetReadOnlyAcceptsOneArgument() const { return true; }
    // The reload that a ForceRefreshAfterProcessDrop request runs at the next tick.
    virtual void ReloadOnRequest() { LoadScript(); }
    // The layout that places each new control; null puts every control at (0, 0).
    virtual IControlLayout* Layout() { return nullptr; }
    // Controls were destroyed: reset the layout and whatever the page kind keeps for it.
    virtual void ResetControls();

    // Calls a global function of the page state with nargs arguments already pushed. A missing
    // function is skipped (arguments popped, false). A failing call reports "script error" with the
    // script, line and text in the status text and LastError(), and leaves the state usable.
    bool CallScript(const char* name, int nargs, int nresults);
    bool HasScriptFunction(const char* name) const;
    // The callbacks that pause the open pages (Clicked, ProcessDrop) wrap their call in these.
    void PauseOpenPages();
    void ResumeOpenPages();
    // Around ProcessDrop: the open pages by default; a map page stops only its own timer.
    virtual void PauseAroundDrop() { PauseOpenPages(); }
    virtual void ResumeAroundDrop() { ResumeOpenPages(); }
    void ReportScriptError(const std::string& where, const std::string& message);

    // Creates a control of a kind with (optionally) a name label, asking the layout for the places.
    // Returns its position in creation order, or -1.
    int CreateControl(EControlKind kind, const std::string* name, EButtonStyle style = EButtonStyle::Push);
    void NotifyChanged(int position);

    IPageSite* Site() const { return site_; }
    IPageModelObserver* Observer() const { return observer_; }

  private:
    ecu::SScriptContext& context_;
    IPageSite* site_ = nullptr;
    IPageModelObserver* observer_ = nullptr;
    std::unique_ptr<ecu::CScriptState> state_;
    CPageControls controls_;
    std::string title_;
    std::string scriptPath_;
    std::string helpText_;
    std::string lastError_;
    int pagesBeside_ = 1;
    int callDepth_ = 0;
    bool inProcessDrop_ = false;
    bool refreshCalledInDrop_ = false;
    bool reloadRequested_ = false;
};

}  // namespace vantor::pages
