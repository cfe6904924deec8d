/*
 * Looks up channel colours by key, adding unknown keys.
 */
#include "kestomir/model/ChannelColourMap.h"

namespace kestomir::model {

// try_emplace leaves an existing colour alone; a new key gets kWhite and stays in the map, unlike
// with Find.
std::uint32_t CChannelColourMap::ColourFor(const std::string& key) {
    return colours_.try_emplace(key, kWhite).first->second;
}

std::optional<std::uint32_t> CChannelColourMap::Find(const std::string& key) const {
    const auto it = colours_.find(key);
    if (it == colours_.end()) return std::nullopt;
    return it->second;
}

}  // namespace kestomir::model
