#pragma once
// Every setting the log analysis program keeps in its settings store, read at start and written at exit.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace common {
class ISettingsStore;
}

namespace kestomir::model {

inline constexpr const char* kDirectoriesKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Directories";
inline constexpr const char* kMathOptionsKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Mathematic Options";
inline constexpr const char* kSpeedToSpaceKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\SpeedToSpace Options";
inline constexpr const char* kSpeedChannelsKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\SpeedChannels";
inline constexpr const char* kSpaceChannelsKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\SpaceChannels";
inline constexpr const char* kUserCoordinatesKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\User Coordinates";
inline constexpr const char* kOptionsKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\KestomirOptions";
inline constexpr const char* kAutorangeKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Autorange Channels";
inline constexpr const char* kSelectedChannelsKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Selected Channels";
inline constexpr const char* kDefaultTracksKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Default";
inline constexpr const char* kLogKey = "SOFTWARE\\Morvane Ltd\\Kestomir\\Log";

// A tool window's place: "shown;left;top;right;bottom".
struct SWindowPlace {
    int shown = 0, left = 10, top = 10, right = 150, bottom = 200;
    std::string Text() const;
    // Keeps the fallback when the text is not five whole numbers.
    static SWindowPlace Parse(const std::string& text, const SWindowPlace& fallback);
};

struct SKestomirSettings {
    // Folders; empty until read (the defaults depend on the user's documents folder).
    std::string dataFolder, layoutFolder, filter = "*", tracksFolder;
    std::uint32_t fftStep = 20;
    std::uint32_t smoothEnabled = 0, smoothRate = 20, cutterEnabled = 0, cutterDelta = 0;
    std::vector<std::string> speedAliases, spaceAliases;
    SWindowPlace track{0, 10, 10, 150, 200};
    SWindowPlace values{1, 10, 10, 150, 200};
    bool openMaximized = true, groupsManager = false, autoOpenFileManager = true, autoParallel = true;
    std::map<std::string, std::string> autorange;         // channel key -> "auto"
    std::map<std::string, std::string> selectedChannels;  // long name -> "selected"
    std::map<std::string, std::string> defaultTracks;     // place -> track file
    bool logActive = false;

    bool IsChannelSelected(const std::string& longName) const;
    void SetChannelSelected(const std::string& longName, bool selected);
};

// The folders the program uses by default: under the user's documents and the configuration home.
struct SDefaultFolders {
    std::string data, layouts, tracks;  // <documents>/Kestomir/Data, Layouts, Tracks
    std::string config;                 // <config home>/Kestomir/Config
    static SDefaultFolders FromEnvironment();
};

// Missing values take their defaults; a missing folder takes the default folder.
SKestomirSettings ReadKestomirSettings(const common::ISettingsStore& store, const SDefaultFolders& folders);
// Writes every value; the per-channel and per-place keys are rewritten whole.
bool WriteKestomirSettings(common::ISettingsStore& store, const SKestomirSettings& settings);

}  // namespace kestomir::model
