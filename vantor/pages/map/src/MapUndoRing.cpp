/*
 * Holds undo and redo snapshots in a ring of slots: current_ is the latest snapshot undo can
 * restore, the slots after it hold states redo returns to, and oldest_ is the slot undo must not
 * step onto.
 */
#include "vantor/pages/map/MapUndoRing.h"

#include <utility>

namespace vantor::pages {

void CMapUndoRing::Push(Snapshot snapshot) {
    current_ = Wrap(current_ + 1);
    slots_[current_] = std::move(snapshot);
    // A new change ends the redo chain.
    slots_[Wrap(current_ + 1)].clear();
    // A full ring has just overwritten the oldest snapshot, so the boundary moves on by one.
    if (current_ == oldest_) oldest_ = Wrap(oldest_ + 1);
}

bool CMapUndoRing::CanUndo() const { return !slots_[current_].empty() && current_ != oldest_; }

bool CMapUndoRing::CanRedo() const {
    const int next = Wrap(current_ + 1);
    const int after = Wrap(current_ + 2);
    return !slots_[next].empty() && !slots_[after].empty() && after != oldest_;
}

bool CMapUndoRing::Undo(const Snapshot& present, Snapshot& restore) {
    if (!CanUndo()) return false;
    const int next = Wrap(current_ + 1);
    // The first undo after a push saves the present state so that redo can come back to it.
    if (slots_[next].empty()) slots_[next] = present;
    restore = slots_[current_];
    current_ = Wrap(current_ - 1);
    return true;
}

bool CMapUndoRing::Redo(Snapshot& restore) {
    if (!CanRedo()) return false;
    // After an undo the state just restored sits at current_+1, so redo takes the one after it.
    restore = slots_[Wrap(current_ + 2)];
    current_ = Wrap(current_ + 1);
    return true;
}

void CMapUndoRing::Clear() {
    for (auto& slot : slots_) slot.clear();
    current_ = 0;
    oldest_ = 0;
}

}  // namespace vantor::pages
