#include "vantor/pages/map/MapWriteQueue.h"

#include <algorithm>
#include <utility>

namespace vantor::pages {

namespace {

// Addresses near the top of the 32-bit space must not wrap: ends are computed in 64 bits.
std::uint64_t EndOf(std::uint32_t address, std::size_t length) {
    return static_cast<std::uint64_t>(address) + length;
}

// Copies the part of source (at sourceAddress) that falls inside target (at targetAddress).
void CopyOverlap(std::uint32_t targetAddress, std::span<std::uint8_t> target, std::uint32_t sourceAddress,
                 std::span<const std::uint8_t> source) {
    const std::uint64_t from = std::max<std::uint64_t>(targetAddress, sourceAddress);
    const std::uint64_t to =
        std::min(EndOf(targetAddress, target.size()), EndOf(sourceAddress, source.size()));
    if (from >= to) return;
    std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from - sourceAddress), to - from,
                target.begin() + static_cast<std::ptrdiff_t>(from - targetAddress));
}

}  // namespace

void CMapWriteQueue::Enqueue(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    std::uint64_t start = address;
    std::uint64_t end = EndOf(address, bytes.size());
    // The queued blocks do not overlap one another, so one pass finds every block the new one
    // touches and the span they cover together.
    std::vector<std::size_t> overlapping;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const auto& block = blocks_[i];
        if (block.address < EndOf(address, bytes.size()) &&
            address < EndOf(block.address, block.bytes.size())) {
            overlapping.push_back(i);
            start = std::min<std::uint64_t>(start, block.address);
            end = std::max(end, EndOf(block.address, block.bytes.size()));
        }
    }
    if (overlapping.empty()) {
        blocks_.push_back(SMapPendingWrite{address, std::move(bytes)});
        return;
    }
    SMapPendingWrite merged{static_cast<std::uint32_t>(start), std::vector<std::uint8_t>(end - start)};
    for (const std::size_t i : overlapping)
        CopyOverlap(merged.address, merged.bytes, blocks_[i].address, blocks_[i].bytes);
    CopyOverlap(merged.address, merged.bytes, address, bytes);
    // The merged block keeps the place of the first block it took over.
    blocks_[overlapping.front()] = std::move(merged);
    for (auto it = overlapping.rbegin(); it + 1 != overlapping.rend(); ++it)
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(*it));
}

void CMapWriteQueue::Overwrite(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    for (auto& block : blocks_) CopyOverlap(block.address, block.bytes, address, bytes);
}

std::vector<SMapPendingWrite> CMapWriteQueue::TakeAll() {
    std::vector<SMapPendingWrite> taken;
    taken.swap(blocks_);
    return taken;
}

}  // namespace vantor::pages
