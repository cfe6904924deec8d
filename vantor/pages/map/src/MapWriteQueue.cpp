#include "vantor/pages/map/MapWriteQueue.h"

#include <utility>

namespace vantor::pages {

void CMapWriteQueue::Enqueue(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    for (auto& block : blocks_) {
        if (block.address == address) {
            block.bytes = std::move(bytes);
            return;
        }
    }
    blocks_.push_back(SMapPendingWrite{address, std::move(bytes)});
}

std::vector<SMapPendingWrite> CMapWriteQueue::TakeAll() {
    std::vector<SMapPendingWrite> taken;
    taken.swap(blocks_);
    return taken;
}

}  // namespace vantor::pages
