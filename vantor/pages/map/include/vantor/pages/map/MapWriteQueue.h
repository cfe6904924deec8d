#pragma once
// Block writes waiting for the page's 100 ms write timer. A burst of edits touching the same
// row run must leave memory as if each edit had been written in order, so queued bytes are merged
// by address: a new block takes over every queued block it overlaps, the newest bytes winning
// where they overlap, and the queued blocks never overlap one another.
#include <cstdint>
#include <span>
#include <vector>

namespace vantor::pages {

struct SMapPendingWrite {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

class CMapWriteQueue {
  public:
    void Enqueue(std::uint32_t address, std::vector<std::uint8_t> bytes);
    // A write that went to memory at once: queued bytes it covers take its bytes, so that flushing
    // the queue later cannot put an older value back over it.
    void Overwrite(std::uint32_t address, std::span<const std::uint8_t> bytes);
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
