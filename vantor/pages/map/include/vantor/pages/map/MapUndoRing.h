#pragma once
// The map page's undo history: a ring of snapshots of the whole table as raw bytes (element
// size and ECU byte order). Slot indices wrap at kSlots; the current slot holds the snapshot an
// undo writes back, and the oldest slot marks where history runs out.
#include <array>
#include <cstdint>
#include <vector>

namespace vantor::pages {

class CMapUndoRing {
  public:
    static constexpr int kSlots = 100;
    using Snapshot = std::vector<std::uint8_t>;

    // Taken before every change.
    void Push(Snapshot snapshot);

    bool CanUndo() const;
    bool CanRedo() const;

    // Undo: when the slot after the current one is empty, present (the table as it is now) is
    // kept there so that the undo can be redone. Returns the snapshot to write back and steps back,
    // or nothing when undo is unavailable.
    bool Undo(const Snapshot& present, Snapshot& restore);
    // Redo: the snapshot two slots ahead, and the current slot advances by one.
    bool Redo(Snapshot& restore);

    void Clear();

    int Current() const { return current_; }
    int Oldest() const { return oldest_; }
    bool SlotFilled(int slot) const { return !slots_[Wrap(slot)].empty(); }

  private:
    static int Wrap(int slot) { return ((slot % kSlots) + kSlots) % kSlots; }

    std::array<Snapshot, kSlots> slots_{};
    int current_ = 0;
    int oldest_ = 0;
};

}  // namespace vantor::pages
