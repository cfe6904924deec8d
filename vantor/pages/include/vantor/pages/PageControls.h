#pragma once
// The script controls of one page, headless: what the script created, in creation order, with the state
// the Qt widgets are made from. Limits, indices and IDs follow the page framework's rules.
#include <string>
#include <utility>
#include <vector>

#include "vantor/pages/PageTypes.h"

namespace vantor::pages {

struct SDropDownItem {
    std::string text;
    double data = 0.0;
};

struct SControl {
    EControlKind kind = EControlKind::Label;
    int index = 0;  // index among the controls of its kind (labels: among labels and text lines)
    int id = 0;     // kind's base ID + index
    SRect rect;     // page coordinates
    bool visible = true;
    bool isTextLine = false;  // label kind: made by NewText rather than as a control's name

    // Label: its text. Value field: the shown text. Text field: its text. Button: its caption.
    // Drop-down: unused (see items/selected).
    std::string text;
    std::string helpText;
    bool readOnly = false;

    // Value fields.
    double value = 0.0;
    int numberType = 0;
    bool liveValue = false;  // created with the live-value marker: read-only, shows 0 while offline

    // Buttons.
    EButtonStyle style = EButtonStyle::Push;
    bool checked = false;

    // Drop-down lists.
    std::vector<SDropDownItem> items;
    int selected = -1;

    // The label made for this control (position in the creation order), or -1.
    int labelPosition = -1;
};

class CPageControls {
  public:
    void Clear();

    // Room left for one more control of a kind (labels: also for a named control's label).
    bool HasRoom(EControlKind kind) const;
    int Count(EControlKind kind) const;
    // Value fields, buttons, text fields and drop-down lists (labels and text lines do not count).
    int InteractiveCount() const;

    // Appends a control of the kind; returns its position in the creation order. The caller checked HasRoom.
    int Add(EControlKind kind);

    // Position in creation order of the index-th control of a kind, or -1 when there is none.
    int Find(EControlKind kind, int index) const;
    SControl* Get(EControlKind kind, int index);
    const SControl* Get(EControlKind kind, int index) const;

    const std::vector<SControl>& All() const { return controls_; }
    std::vector<SControl>& All() { return controls_; }
    SControl& At(int position) { return controls_.at(static_cast<std::size_t>(position)); }
    const SControl& At(int position) const { return controls_.at(static_cast<std::size_t>(position)); }

    static int Limit(EControlKind kind);
    static int BaseId(EControlKind kind);

  private:
    std::vector<SControl> controls_;
    // Per kind: positions in creation order, by index.
    std::vector<int> byKind_[5];
};

}  // namespace vantor::pages
