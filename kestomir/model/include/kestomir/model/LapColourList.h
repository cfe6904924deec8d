#pragma once
// The ordered colours given to laps: the first for the fastest lap, the others for the slower ones.
#include <cstdint>
#include <vector>

namespace kestomir::model {

class CLapColourList {
  public:
    const std::vector<std::uint32_t>& Colours() const { return colours_; }
    void Append(std::uint32_t colour) { colours_.push_back(colour); }
    bool Remove(std::size_t index);
    bool Set(std::size_t index, std::uint32_t colour);
    // Swaps an entry with its neighbour above (-1) or below (+1); false at the ends.
    bool Move(std::size_t index, int direction);
    void Clear() { colours_.clear(); }
    // The label the colours dialog gives an entry.
    static const char* Label(std::size_t index) { return index == 0 ? "Fastest Lap" : "Slower Lap"; }

  private:
    std::vector<std::uint32_t> colours_;
};

}  // namespace kestomir::model
