// The first byte picks the reader; the rest is the file. What decodes is encoded again and must read back to
// the same thing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kestomir/model/DesktopFile.h"
#include "kestomir/model/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    std::string error;
    if (data[0] & 1) {
        std::vector<kestomir::model::SDesktopDocument> documents;
        if (kestomir::model::CDesktopFile::Decode(bytes, documents, &error)) {
            // A file may say more than one way what the encoder says one way (a parallel word other than 1, a
            // short text with a long length prefix), so only what the encoder wrote must come back alike.
            const auto encoded = kestomir::model::CDesktopFile::Encode(documents);
            std::vector<kestomir::model::SDesktopDocument> again;
            if (!kestomir::model::CDesktopFile::Decode(encoded, again, &error) ||
                kestomir::model::CDesktopFile::Encode(again) != encoded)
                std::abort();
        }
    } else {
        kestomir::model::CChannelColourMap channels;
        kestomir::model::CLapColourList laps;
        if (kestomir::model::CSettingsFile::Decode(bytes, channels, laps, &error)) {
            kestomir::model::CChannelColourMap again;
            kestomir::model::CLapColourList againLaps;
            const auto encoded = kestomir::model::CSettingsFile::Encode(channels, laps);
            if (!kestomir::model::CSettingsFile::Decode(encoded, again, againLaps, &error) ||
                again.Entries() != channels.Entries() || againLaps.Colours() != laps.Colours())
                std::abort();
        }
    }
    return 0;
}
