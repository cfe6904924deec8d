#pragma once
// Colours of channels by channel key, shared by every document: a key met for the first time is entered
// in white, and a colour picked for a channel is kept under its key for every document afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kestomir::model {

class CChannelColourMap {
  public:
    static constexpr std::uint32_t kWhite = 0x00FFFFFF;  // 0x00BBGGRR

    // The key's colour, entering it with white when it is new.
    std::uint32_t ColourFor(const std::string& key);
    std::optional<std::uint32_t> Find(const std::string& key) const;
    void SetColour(const std::string& key, std::uint32_t colour) { colours_[key] = colour; }
    bool Remove(const std::string& key) { return colours_.erase(key) > 0; }
    void Clear() { colours_.clear(); }
    const std::map<std::string, std::uint32_t>& Entries() const { return colours_; }

  private:
    std::map<std::string, std::uint32_t> colours_;
};

}  // namespace kestomir::model
