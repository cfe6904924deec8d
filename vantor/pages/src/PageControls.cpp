/*
 * Keeps one page's controls in creation order, plus one list per kind that maps a per-kind index
 * to a position in that order. Add gives each control its per-kind index and an id offset from the
 * kind's base id. Find and Get turn a kind and per-kind index back into the stored control. Add
 * does not check limits, so callers ask HasRoom first.
 */
#include "vantor/pages/PageControls.h"

namespace vantor::pages {

namespace {
// A kind's enumerator value serves directly as its slot in byKind_.
std::size_t Slot(EControlKind kind) { return static_cast<std::size_t>(kind); }
}  // namespace

void CPageControls::Clear() {
    controls_.clear();
    for (auto& list : byKind_) list.clear();
}

// Per-kind capacity. An unlisted kind gets 0, so HasRoom is false for it.
int CPageControls::Limit(EControlKind kind) {
    switch (kind) {
        case EControlKind::Label:
            return kMaxLabels;
        case EControlKind::ValueField:
            return kMaxValueFields;
        case EControlKind::Button:
            return kMaxButtons;
        case EControlKind::TextField:
            return kMaxTextFields;
        case EControlKind::DropDown:
            return kMaxDropDowns;
    }
    return 0;
}

// Ids of one kind run upward from this base, one per control in order of creation.
int CPageControls::BaseId(EControlKind kind) {
    switch (kind) {
        case EControlKind::Label:
            return kLabelBaseId;
        case EControlKind::ValueField:
            return kValueFieldBaseId;
        case EControlKind::Button:
            return kButtonBaseId;
        case EControlKind::TextField:
            return kTextFieldBaseId;
        case EControlKind::DropDown:
            return kDropDownBaseId;
    }
    return 0;
}

bool CPageControls::HasRoom(EControlKind kind) const { return Count(kind) < Limit(kind); }

int CPageControls::Count(EControlKind kind) const { return static_cast<int>(byKind_[Slot(kind)].size()); }

int CPageControls::InteractiveCount() const {
    return Count(EControlKind::ValueField) + Count(EControlKind::Button) + Count(EControlKind::TextField) +
           Count(EControlKind::DropDown);
}

// On an empty page, adding a Label and then a ValueField gives the label position 0 and index 0.
// The field gets position 1, index 0 and id kValueFieldBaseId.
int CPageControls::Add(EControlKind kind) {
    SControl control;
    control.kind = kind;
    control.index = Count(kind);
    control.id = BaseId(kind) + control.index;
    const int position = static_cast<int>(controls_.size());
    controls_.push_back(std::move(control));
    byKind_[Slot(kind)].push_back(position);
    return position;
}

// Returns the position in creation order, or -1 for any index outside the kind's list, negative
// ones included.
int CPageControls::Find(EControlKind kind, int index) const {
    const auto& list = byKind_[Slot(kind)];
    if (index < 0 || index >= static_cast<int>(list.size())) return -1;
    return list[static_cast<std::size_t>(index)];
}

SControl* CPageControls::Get(EControlKind kind, int index) {
    const int position = Find(kind, index);
    return position < 0 ? nullptr : &controls_[static_cast<std::size_t>(position)];
}

const SControl* CPageControls::Get(EControlKind kind, int index) const {
    const int position = Find(kind, index);
    return position < 0 ? nullptr : &controls_[static_cast<std::size_t>(position)];
}

}  // namespace vantor::pages
