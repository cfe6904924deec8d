/*
 * Edits a list of lap colours in place by index. Each edit returns false and changes nothing when
 * the index or direction is out of range.
 */
#include "kestomir/model/LapColourList.h"

#include <utility>

namespace kestomir::model {

bool CLapColourList::Remove(std::size_t index) {
    if (index >= colours_.size()) return false;
    colours_.erase(colours_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool CLapColourList::Set(std::size_t index, std::uint32_t colour) {
    if (index >= colours_.size()) return false;
    colours_[index] = colour;
    return true;
}

// Swaps with a neighbour: -1 toward the front, 1 toward the back. Moving index 0 by -1, or the
// last index by 1, fails.
bool CLapColourList::Move(std::size_t index, int direction) {
    if (index >= colours_.size() || (direction != -1 && direction != 1)) return false;
    if (direction < 0 && index == 0) return false;
    if (direction > 0 && index + 1 >= colours_.size()) return false;
    std::swap(colours_[index], colours_[direction < 0 ? index - 1 : index + 1]);
    return true;
}

}  // namespace kestomir::model
