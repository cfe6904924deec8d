/*
 * Collects distinct lap channels for one chart frame and keeps top and bottom as the widest range
 * over all their descriptors. AddChannel ignores null and repeated pointers, and takes the first
 * channel's key when no key is set.
 */
#include "kestomir/charts/DataFrame.h"

#include <algorithm>

namespace kestomir::charts {

void CDataFrame::AddChannel(recording::CLapData* lap) {
    if (!lap || std::find(channels_.begin(), channels_.end(), lap) != channels_.end()) return;
    if (channels_.empty() && key.empty()) key = lap->key;
    channels_.push_back(lap);
    top = channels_.front()->descriptor.max;
    bottom = channels_.front()->descriptor.min;
    for (const auto* c : channels_) {
        top = std::max(top, static_cast<double>(c->descriptor.max));
        bottom = std::min(bottom, static_cast<double>(c->descriptor.min));
    }
}

void CDataFrame::RemoveChannel(const recording::CLapData* lap) { std::erase(channels_, lap); }

}  // namespace kestomir::charts
