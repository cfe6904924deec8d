#pragma once
// "settings.cfg": the channel colour map followed by the lap colours, as an object archive. Read at start,
// written at exit. A file that cannot be read is moved aside as "settings.cfg.bad" (so the next exit does not
// overwrite what the user may want back) and the program goes on with empty maps.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "kestomir/model/ChannelColourMap.h"
#include "kestomir/model/LapColourList.h"

namespace kestomir::model {

inline constexpr const char* kSettingsFileName = "settings.cfg";

enum class ESettingsLoad { Missing, Loaded, Bad };

class CSettingsFile {
  public:
    static std::vector<std::uint8_t> Encode(const CChannelColourMap& channels, const CLapColourList& laps);
    // On failure the maps are left empty and error names the damage.
    static bool Decode(std::span<const std::uint8_t> bytes, CChannelColourMap& channels, CLapColourList& laps,
                       std::string* error);
    // Missing: maps emptied. Bad: maps emptied, the file renamed to <name>.bad, error set.
    static ESettingsLoad Load(const std::filesystem::path& path, CChannelColourMap& channels,
                              CLapColourList& laps, std::string* error);
    static bool Save(const std::filesystem::path& path, const CChannelColourMap& channels,
                     const CLapColourList& laps, std::string* error);
};

}  // namespace kestomir::model
