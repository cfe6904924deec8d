/*
 * Gives a variables page its Lua functions, lays its controls out again when the window size or
 * scroll position changes, and saves and loads its values as comma-separated text. The Lua
 * functions act on the page through WithPage and the page's own methods. Refresh and ScrollTo both
 * end in ReloadLaidOut, which reruns the script and chooses a control to focus. ValuesText writes
 * the same sequence that LoadValuesText walks, so a file loads back only onto a page whose labels
 * match. generation_ changes on every control reset, so a load can tell when a commit has rebuilt
 * the page under it.
 */
#include "vantor/pages/VariablesPageModel.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <lua.hpp>
#include <utility>
#include <vector>

#include "common/FileNames.h"
#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/pages/NumberFormat.h"
#include "vantor/pages/PageFunction.h"

namespace vantor::pages {

namespace {

using ecu::lua::ArgInt;
using ecu::lua::ArgNumber;

// Binds body to the page that WithPage finds for this Lua state; body gets the page and n and
// returns the count of Lua results.
template <typename F>
int WithVariablesPage(lua_State* L, F&& body) {
    return WithPage<CVariablesPageModel>(L, std::forward<F>(body));
}

int L_SetTextReadOnly(lua_State* L) {
    // One argument makes the field read-only; a second argument sets it read-only when nonzero.
    // Any other argument count does nothing.
    return WithVariablesPage(L, [L](CVariablesPageModel& page, int n) {
        if (n == 1) page.SetTextReadOnly(ArgInt(L, 1), true);
        if (n == 2) page.SetTextReadOnly(ArgInt(L, 1), ArgNumber(L, 2) != 0);
        return 0;
    });
}

int L_SetGap(lua_State* L) {
    return WithVariablesPage(L, [L](CVariablesPageModel& page, int n) {
        if (n == 1) page.SetGap(ArgInt(L, 1));
        return 0;
    });
}

int L_NewSpace(lua_State* L) {
    return WithVariablesPage(L, [](CVariablesPageModel& page, int n) {
        if (n == 0) page.NewSpace();
        return 0;
    });
}

int L_NewText(lua_State* L) {
    // Pushes the new line's index, or -1 when called without text. More than one argument returns
    // no result at all.
    return WithVariablesPage(L, [L](CVariablesPageModel& page, int n) {
        if (n > 1) return 0;
        const auto text = n == 1 ? ecu::lua::ArgTextIfAny(L, 1) : std::nullopt;
        lua_pushinteger(L, text ? page.NewText(*text) : -1);
        return 1;
    });
}

// Reads the values file field by field: a comma, then up to 512 characters other than comma and
// line end.
class CFieldReader {
  public:
    explicit CFieldReader(const std::string& text) : text_(text) {}
    bool Next(std::string& field) {
        if (pos_ >= text_.size() || text_[pos_] != ',') return false;
        ++pos_;
        const std::size_t start = pos_;
        // A field ends at a comma, at a line end, at the end of the text, or after 512 characters.
        // A longer field leaves the reader on a character that is not a comma, so the next call
        // fails.
        while (pos_ < text_.size() && pos_ - start < 512 && text_[pos_] != ',' && text_[pos_] != '\n' &&
               text_[pos_] != '\r') {
            ++pos_;
        }
        field = text_.substr(start, pos_ - start);
        return true;
    }
    void SkipLineEnd() {
        while (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
    }

  private:
    // Refers to the caller's string, which must outlive the reader.
    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

CVariablesPageModel::CVariablesPageModel(ecu::SScriptContext& context, IPageSite* site)
    : CPageModel(context, site) {}

void CVariablesPageModel::RegisterPageFunctions(lua_State* L) {
    RegisterControlFunctions(L);
    lua_register(L, "SetTextReadOnly", L_SetTextReadOnly);
    lua_register(L, "SetGap", L_SetGap);
    lua_register(L, "NewSpace", L_NewSpace);
    lua_register(L, "NewText", L_NewText);
}

void CVariablesPageModel::ResetControls() {
    // Each reset changes generation_, so LoadValuesText sees when a commit has made the script
    // rebuild the controls.
    ++generation_;
    CPageModel::ResetControls();
}

void CVariablesPageModel::SetTextReadOnly(int index, bool readOnly) {
    SControl* c = Controls().Get(EControlKind::TextField, index);
    if (c == nullptr) return;
    c->readOnly = readOnly;
    // Calls NotifyChanged with the field's position among all controls, not with its text-field
    // index.
    NotifyChanged(Controls().Find(EControlKind::TextField, index));
}

// Clamps the width to 0..4000: -5 becomes 0, and 5000 becomes 4000.
void CVariablesPageModel::SetGap(int width) { layout_.SetGap(width < 0 ? 0 : std::min(width, 4000)); }

// The space is placed at the current count of interactive controls.
void CVariablesPageModel::NewSpace() { layout_.Space(Controls().InteractiveCount()); }

int CVariablesPageModel::NewText(const std::string& text) { return NewTextLine(text); }

void CVariablesPageModel::ReloadLaidOut() {
    // Cleared first, so the page gets no focus unless this load matches focusRequest_.
    focusPosition_ = -1;
    LoadScript();
    if (!focusRequest_.empty()) {
        for (const SControl& c : Controls().All()) {
            // Only the first label whose text equals the request counts. Text lines are skipped
            // even when their text matches.
            if (c.kind == EControlKind::Label && !c.isTextLine && c.text == focusRequest_) {
                // The control follows its label.
                for (std::size_t i = 0; i < Controls().All().size(); ++i) {
                    if (Controls().All()[i].labelPosition >= 0 &&
                        &Controls().At(Controls().All()[i].labelPosition) == &c) {
                        // If several controls point at the label, the last one wins.
                        focusPosition_ = static_cast<int>(i);
                    }
                }
                break;
            }
        }
        // A focus request is used by one load only.
        focusRequest_.clear();
    }
}

int CVariablesPageModel::TakeFocusPosition() {
    // Hands the position over once; a second call returns -1.
    const int position = focusPosition_;
    focusPosition_ = -1;
    return position;
}

bool CVariablesPageModel::Refresh(int clientWidth, int clientHeight, bool opening) {
    // While the page opens, no layout is done and the size is not stored.
    if (opening) return false;
    // Changes of 2 pixels or less are ignored: stored 800x600 and new 801x602 return false. A
    // stored width of -1 forces a layout.
    if (storedWidth_ >= 0 && std::abs(clientWidth - storedWidth_) <= 2 &&
        std::abs(clientHeight - storedHeight_) <= 2) {
        return false;
    }
    // The size is stored even while frozen, so unfreezing does not by itself lead to a layout at
    // this size.
    storedWidth_ = clientWidth;
    storedHeight_ = clientHeight;
    if (frozen_) return false;
    layout_.SetClientHeight(clientHeight);
    // The first pass lays out without scrolling (offset -1), so ContentWidth gives the full width
    // from which the scroll bar is decided.
    layout_.SetScrollOffset(-1);
    ReloadLaidOut();
    scroll_ = CVariablesLayout::DecideScroll(clientWidth, clientHeight, layout_.ContentWidth());
    layout_.SetScrollOffset(scroll_.show ? 0 : -1);
    return true;
}

void CVariablesPageModel::ForgetStoredSize() {
    storedWidth_ = -1;
    storedHeight_ = -1;
}

void CVariablesPageModel::ScrollTo(int position) {
    if (!scroll_.show) return;
    // With range 1500 and page size 600, the offset can reach 900 at most, so a request for 1000
    // scrolls to 900.
    const int maximum = std::max(0, scroll_.range - scroll_.pageSize);
    layout_.SetScrollOffset(std::clamp(position, 0, maximum));
    ReloadLaidOut();
}

std::string CVariablesPageModel::ProposedFileName(const std::string& title) {
    std::string name = common::FileNameFromTitle(title);
    // This checks the title, not the derived name: a title that contains ".csv" anywhere gets no
    // extension.
    if (title.find(".csv") == std::string::npos) name += ".csv";
    return name;
}

std::string CVariablesPageModel::ValuesText() const {
    std::string out;
    for (const SControl& c : Controls().All()) {
        switch (c.kind) {
            case EControlKind::Label:
                // A label with text starts a record and each value ends one, so a label "Speed"
                // over a field showing 120 writes ",Speed,120\n". Empty labels and buttons write
                // nothing.
                if (!c.text.empty()) out += "," + c.text;
                break;
            case EControlKind::ValueField:
            case EControlKind::TextField:
                out += "," + ShownText(c) + "\n";
                break;
            case EControlKind::DropDown: {
                std::string text;
                // A drop-down with no valid selection writes an empty field.
                if (c.selected >= 0 && c.selected < static_cast<int>(c.items.size())) {
                    text = c.items[static_cast<std::size_t>(c.selected)].text;
                }
                out += "," + text + "\n";
                break;
            }
            case EControlKind::Button:
                break;
        }
    }
    return out;
}

bool CVariablesPageModel::SaveValues(const std::string& path, std::string* error) const {
    return common::WriteFileAtomically(path, std::string_view(ValuesText()), error);
}

bool CVariablesPageModel::LoadValuesText(const std::string& text, common::IUserInteraction& ui) {
    CFieldReader reader(text);
    const int generation = generation_;
    for (std::size_t i = 0; i < Controls().All().size(); ++i) {
        // A commit may make the script rebuild the page: stop then, the positions mean nothing any more.
        if (generation != generation_ || i >= Controls().All().size()) return false;
        // A copy, not a reference: a commit can change the control list and leave a reference
        // dangling.
        const SControl c = Controls().At(static_cast<int>(i));
        std::string field;
        switch (c.kind) {
            case EControlKind::Label:
                if (c.text.empty()) break;
                // A file that runs out of fields stops the load with false and no message.
                if (!reader.Next(field)) return false;
                if (field != c.text) {
                    ui.Message("A variable name differs from the saved one. Saved name: " + field +
                                   ". Current name: " + c.text,
                               "Error while loading a variable", common::EButtons::Ok, common::EIcon::Error);
                    return false;
                }
                break;
            case EControlKind::ValueField:
            case EControlKind::TextField: {
                if (!reader.Next(field)) return false;
                reader.SkipLineEnd();
                // Read-only fields show what the script or the ECU says; a file does not overwrite them.
                if (c.readOnly || field == ShownText(c)) break;
                if (c.kind == EControlKind::ValueField) {
                    CommitValueField(c.index, field);
                } else {
                    CommitTextField(c.index, field);
                }
                // Notifies only when the page was not rebuilt, because i no longer names the same
                // control after a rebuild.
                if (generation == generation_) NotifyChanged(static_cast<int>(i));
                break;
            }
            case EControlKind::DropDown: {
                if (!reader.Next(field)) return false;
                std::string current;
                if (c.selected >= 0 && c.selected < static_cast<int>(c.items.size())) {
                    current = c.items[static_cast<std::size_t>(c.selected)].text;
                }
                if (field != current) {
                    for (std::size_t item = 0; item < c.items.size(); ++item) {
                        // Selects the first item whose text begins with the field: "Lo" picks
                        // "Low" before "Lower", and an empty field picks the first item. With no
                        // match the selection stays as it is.
                        if (c.items[item].text.compare(0, field.size(), field) == 0) {
                            SelectDropDownItem(c.index, static_cast<int>(item));
                            if (generation == generation_) NotifyChanged(static_cast<int>(i));
                            break;
                        }
                    }
                }
                reader.SkipLineEnd();
                break;
            }
            case EControlKind::Button:
                break;
        }
    }
    return true;
}

bool CVariablesPageModel::LoadValues(const std::string& path, common::IUserInteraction& ui) {
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read, or that is larger than kMaxValuesFileBytes, fails without any
    // change.
    if (!common::ReadWholeFile(path, bytes, kMaxValuesFileBytes)) return false;
    return LoadValuesText(std::string(bytes.begin(), bytes.end()), ui);
}

void CVariablesPageModel::SaveValuesCommand(common::IUserInteraction& ui) {
    const std::string path = ui.SaveFile(kSaveTitle, ProposedFileName(Title()), kFilter);
    // An empty path means the dialog was cancelled.
    if (path.empty()) return;
    SaveValues(path);
}

void CVariablesPageModel::LoadValuesCommand(common::IUserInteraction& ui) {
    const std::string path = ui.OpenFile(kLoadTitle, ProposedFileName(Title()), kFilter);
    if (path.empty()) return;
    LoadValues(path, ui);
}

}  // namespace vantor::pages

namespace vantor::pages {

bool CVariablesPageModel::GroupSaveCommand(common::IUserInteraction& ui, std::string* error) {
    const std::string folder = ui.ChooseFolder(kGroupSaveTitle, {});
    if (folder.empty()) return false;
    const std::filesystem::path path = std::filesystem::path(folder) / kGroupSaveFile;
    std::vector<std::uint8_t> old;
    std::error_code ec;
    // An existence check that fails counts as no file, so the save starts a new one.
    if (std::filesystem::exists(path, ec) && !common::ReadWholeFile(path, old, kMaxValuesFileBytes, error)) {
        return false;
    }
    // Appending by rewriting keeps the file whole if the write fails half-way.
    std::string text(old.begin(), old.end());
    // Each save adds one block after a newline, so a new file starts with an empty line.
    text += "\n" + ValuesText();
    return common::WriteFileAtomically(path, std::string_view(text), error);
}

}  // namespace vantor::pages
