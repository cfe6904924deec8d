#pragma once
// The headless variables page: the shared controls in the column layout, the page-only functions
// (SetTextReadOnly, SetGap, NewSpace, NewText), refresh by size, horizontal scrolling that re-creates
// the controls shifted, and saving and loading the shown values as a CSV file.
#include <string>

#include "vantor/pages/PageModel.h"
#include "vantor/pages/VariablesLayout.h"

namespace common {
class IUserInteraction;
}

namespace vantor::pages {

class CVariablesPageModel : public CPageModel {
  public:
    CVariablesPageModel(ecu::SScriptContext& context, IPageSite* site);

    CVariablesLayout& VariablesLayout() { return layout_; }
    const CVariablesLayout& VariablesLayout() const { return layout_; }

    // RefreshPage/ReloadPage: lays the page out again (re-running the script) when the client size
    // changed by more than 2 pixels from the last layout, or after ForgetStoredSize. Returns true
    // when it laid out. Nothing happens while the page is being opened.
    bool Refresh(int clientWidth, int clientHeight, bool opening);
    void ForgetStoredSize();
    // While the logger configuration is being sent, the controls stay as they are.
    void SetControlsFrozen(bool frozen) { frozen_ = frozen; }
    const SScrollDecision& Scroll() const { return scroll_; }
    // The scroll bar stopped at this position: re-create the controls shifted left by it.
    void ScrollTo(int position);

    // Page-only functions.
    void SetTextReadOnly(int index, bool readOnly);
    void SetGap(int width);
    void NewSpace();
    int NewText(const std::string& text);

    // --- values files ---
    // The file name proposed for the page title.
    static std::string ProposedFileName(const std::string& title);
    // The file's text: for each label ",name", for each field or list ",value" and a line end.
    std::string ValuesText() const;
    bool SaveValues(const std::string& path, std::string* error = nullptr) const;
    // Loads a file's text into the controls, committing what changed. A label that differs stops the
    // load with the mismatch message (through ui). Returns false when it stopped early.
    bool LoadValuesText(const std::string& text, common::IUserInteraction& ui);
    bool LoadValues(const std::string& path, common::IUserInteraction& ui);
    // Ctrl+S and Ctrl+L: ask for the file, then save or load.
    void SaveValuesCommand(common::IUserInteraction& ui);
    void LoadValuesCommand(common::IUserInteraction& ui);
    // Ctrl+Y: asks for a folder and appends an empty line and this page's values to the file
    // "variables" there.
    bool GroupSaveCommand(common::IUserInteraction& ui, std::string* error = nullptr);

    // A control to focus after the next layout (the search result): its label text.
    void SetFocusRequest(const std::string& variable) { focusRequest_ = variable; }
    // Creation position of the control the last layout found for the focus request, or -1 (taken once).
    int TakeFocusPosition();

    static constexpr const char* kSaveTitle = "Choose variables file to save as";
    static constexpr const char* kLoadTitle = "Choose variables file to load from";
    static constexpr const char* kFilter = "Supported Files Types(*.csv)";
    static constexpr const char* kGroupSaveTitle = "Choose folder for the variables file";
    static constexpr const char* kGroupSaveFile = "variables";
    static constexpr std::uintmax_t kMaxValuesFileBytes = 4 * 1024 * 1024;

  protected:
    void RegisterPageFunctions(lua_State* L) override;
    IControlLayout* Layout() override { return &layout_; }
    void ResetControls() override;

  private:
    void ReloadLaidOut();
    CVariablesLayout layout_;
    SScrollDecision scroll_;
    int storedWidth_ = -1;
    int storedHeight_ = -1;
    bool frozen_ = false;
    int generation_ = 0;
    std::string focusRequest_;
    int focusPosition_ = -1;
};

}  // namespace vantor::pages
