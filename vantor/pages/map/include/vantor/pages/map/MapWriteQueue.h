#pragma once
// Block writes waiting for the page's 100 ms write timer. A burst of edits touching the same
// row run queues one block per address: a later block for a queued address replaces its bytes.
#include <cstdint>
#include <vector>

namespace vantor::pages {

struct SMapPendingWrite {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

class CMapWriteQueue {
  public:
    void Enqueue(std::uint32_t address, std::vector<std::uint8_t> bytes);
    bool Empty() const { return blocks_.empty(); }
    std::size_t Size() const { return blocks_.size(); }
    const std::vector<SMapPendingWrite>& Blocks() const { return blocks_; }
    // Hands over the queued blocks in order and leaves the queue empty.
    std::vector<SMapPendingWrite> TakeAll();
    void Clear() { blocks_.clear(); }

  private:
    std::vector<SMapPendingWrite> blocks_;
};

}  // namespace vantor::pages
