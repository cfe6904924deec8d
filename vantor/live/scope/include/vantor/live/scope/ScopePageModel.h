#pragma once
// The scope page without its window: the page state with the "scope" library, the recorder the
// library writes to, the timer tick (Periodic while recording, then the live plot update and the
// frame advance), the page's buttons and its CSV commands. The window shows it through IScopeView.
#include <filesystem>
#include <string>
#include <vector>

#include "vantor/live/scope/ScopeRecorder.h"
#include "vantor/pages/PageModel.h"

namespace vantor::live {

inline constexpr const char* kScopeScriptErrorCaption = "Error in lua script";

// What the page model asks of the oscilloscope it drives.
class IScopeView {
  public:
    virtual ~IScopeView() = default;
    // scope.Reset: rebuild the images at the control's size; the plot starts empty.
    virtual void ResetImages() = 0;
    // Draw the newest live columns.
    virtual void DrawLive(const SLiveStep& step) = 0;
};

class CScopePageModel : public pages::CPageModel {
  public:
    CScopePageModel(ecu::SScriptContext& context, pages::IPageSite* site);

    CScopeRecorder& Recorder() { return recorder_; }
    const CScopeRecorder& Recorder() const { return recorder_; }
    void SetView(IScopeView* view) { view_ = view; }
    IScopeView* View() const { return view_; }

    // Closes the old state; with a script path builds the state, runs the script and setup, then
    // resets the view. A script that does not load is reported in a message box with its path.
    bool LoadScript() override;
    // Periodic while recording and online; then, unless paused or stopped, the live plot update and
    // the frame advance.
    void TimerTick() override;
    // scope.Reset from the script.
    void ResetView();

    // The page's CSV commands with the file dialogs and messages of the user interaction. Save is
    // refused while recording and without frames, load while recording.
    bool SaveCsv();
    bool LoadCsv();

    // "Edit Custom Plots" accepted: names and active flags go, the script is loaded again.
    void ReloadAfterPlotEdit();

  protected:
    void RegisterPageFunctions(lua_State* L) override;
    const char* SetupFunctionName() const override { return "setup"; }

  private:
    CScopeRecorder recorder_;
    IScopeView* view_ = nullptr;
};

// Registers the "scope" library into a state bound to a scope page model.
void RegisterScopeLibrary(lua_State* L);

}  // namespace vantor::live
