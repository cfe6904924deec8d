/*
 * Reads and writes the program's settings through a settings store, grouped under fixed keys for
 * folders, math and speed-to-space options, channel aliases, window placement, options, autorange,
 * selected channels, default tracks and logging. A missing value falls back to a default; the
 * default folders come from the user's documents location, or the home folder when that is empty.
 * Writing replaces alias lists and text maps whole, and attempts every value even after one fails,
 * reporting overall success. Window placement is stored as five semicolon-separated integers.
 */
#include "kestomir/model/KestomirSettings.h"

#include <QDir>
#include <QStandardPaths>
#include <cstdio>

#include "common/Latin1.h"
#include "common/SettingsStore.h"

namespace kestomir::model {

namespace {

// A list read as "Alias#1", "Alias#2"... up to the first missing one (bounded: a store is outside input).
constexpr int kMaxAliases = 256;

std::vector<std::string> ReadAliases(const common::ISettingsStore& store, const char* key) {
    std::vector<std::string> out;
    // Numbering starts at 1 and stops at the first missing name, so an entry stored after a gap is
    // never read.
    for (int i = 1; i <= kMaxAliases; ++i) {
        const std::string name = "Alias#" + std::to_string(i);
        if (!store.HasValue(key, name)) break;
        out.push_back(store.ReadText(key, name));
    }
    return out;
}

bool WriteAliases(common::ISettingsStore& store, const char* key, const std::vector<std::string>& aliases) {
    // The key is cleared first, so entries left from a longer earlier list do not survive; at most
    // kMaxAliases entries are written.
    store.DeleteKey(key);
    bool ok = true;
    for (std::size_t i = 0; i < aliases.size() && i < static_cast<std::size_t>(kMaxAliases); ++i)
        ok = store.WriteText(key, "Alias#" + std::to_string(i + 1), aliases[i]) && ok;
    return ok;
}

std::map<std::string, std::string> ReadTextMap(const common::ISettingsStore& store, const char* key) {
    // A name that cannot be converted is kept as it is; if two stored names convert to the same
    // text, the later one read wins.
    std::map<std::string, std::string> out;
    // Value names are channel names and places, 8-bit texts of the recordings; the store holds them as UTF-8.
    for (const std::string& name : store.ValueNames(key))
        out[common::Utf8ToLatin1(name).value_or(name)] = store.ReadText(key, name);
    return out;
}

bool WriteTextMap(common::ISettingsStore& store, const char* key,
                  const std::map<std::string, std::string>& map) {
    store.DeleteKey(key);
    bool ok = true;
    for (const auto& [name, value] : map) ok = store.WriteText(key, common::Latin1ToUtf8(name), value) && ok;
    return ok;
}

std::uint32_t NumberOr(const common::ISettingsStore& store, const char* key, const char* name,
                       std::uint32_t fallback) {
    // Only the presence of the value is checked, so a stored 0 is returned as 0 rather than as the
    // fallback.
    return store.HasValue(key, name) ? store.ReadNumber(key, name) : fallback;
}

std::string TextOr(const common::ISettingsStore& store, const char* key, const char* name,
                   const std::string& fallback) {
    const std::string text = store.HasValue(key, name) ? store.ReadText(key, name) : std::string();
    // An empty stored text counts as missing and yields the fallback.
    return text.empty() ? fallback : text;
}

}  // namespace

std::string SWindowPlace::Text() const {
    char text[96];
    std::snprintf(text, sizeof text, "%d;%d;%d;%d;%d", shown, left, top, right, bottom);
    return text;
}

SWindowPlace SWindowPlace::Parse(const std::string& text, const SWindowPlace& fallback) {
    SWindowPlace p;
    char end = 0;
    // The trailing %c catches extra characters: "1;0;0;800;600" converts 5 fields and is accepted,
    // while "1;0;0;800;600x" converts 6 and falls back. So do fewer fields and empty text.
    if (std::sscanf(text.c_str(), "%d;%d;%d;%d;%d%c", &p.shown, &p.left, &p.top, &p.right, &p.bottom, &end) !=
        5)
        return fallback;
    return p;
}

bool SKestomirSettings::IsChannelSelected(const std::string& longName) const {
    const auto it = selectedChannels.find(longName);
    // Only the exact value "selected" counts, so a stored entry with any other text reads as not
    // selected.
    return it != selectedChannels.end() && it->second == "selected";
}

void SKestomirSettings::SetChannelSelected(const std::string& longName, bool selected) {
    // Deselecting erases the entry instead of storing another value, so the written map holds only
    // selected channels.
    if (selected)
        selectedChannels[longName] = "selected";
    else
        selectedChannels.erase(longName);
}

SDefaultFolders SDefaultFolders::FromEnvironment() {
    SDefaultFolders f;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Data, layouts and tracks all sit under one Kestomir folder inside the documents location.
    if (documents.isEmpty()) documents = QDir::homePath();
    const QString base = documents + "/Kestomir/";
    f.data = (base + "Data").toStdString();
    f.layouts = (base + "Layouts").toStdString();
    f.tracks = (base + "Tracks").toStdString();
    f.config = (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Kestomir/Config")
                   .toStdString();
    return f;
}

SKestomirSettings ReadKestomirSettings(const common::ISettingsStore& store, const SDefaultFolders& folders) {
    SKestomirSettings s;
    // Folders and filter fall back to their defaults when stored empty; the numeric options fall
    // back only when absent.
    s.dataFolder = TextOr(store, kDirectoriesKey, "Data", folders.data);
    s.layoutFolder = TextOr(store, kDirectoriesKey, "Layout", folders.layouts);
    s.filter = TextOr(store, kDirectoriesKey, "Filter", "*");
    s.tracksFolder = TextOr(store, kDirectoriesKey, "Tracks", folders.tracks);
    s.fftStep = NumberOr(store, kMathOptionsKey, "FFTStep", 20);
    s.smoothEnabled = NumberOr(store, kSpeedToSpaceKey, "SmoothEnabled", 0);
    s.smoothRate = NumberOr(store, kSpeedToSpaceKey, "SmoothRate", 20);
    s.cutterEnabled = NumberOr(store, kSpeedToSpaceKey, "CutterEnabled", 0);
    s.cutterDelta = NumberOr(store, kSpeedToSpaceKey, "CutterDelta", 0);
    s.speedAliases = ReadAliases(store, kSpeedChannelsKey);
    s.spaceAliases = ReadAliases(store, kSpaceChannelsKey);
    // The struct's default placement is the fallback, reached whenever the stored text is absent,
    // empty or malformed.
    s.track = SWindowPlace::Parse(TextOr(store, kUserCoordinatesKey, "Track", ""), s.track);
    s.values = SWindowPlace::Parse(TextOr(store, kUserCoordinatesKey, "Values", ""), s.values);
    // Stored flags are numbers, and any nonzero value means true.
    s.openMaximized = NumberOr(store, kOptionsKey, "OpenMaximizedWnd", 1) != 0;
    s.groupsManager = NumberOr(store, kOptionsKey, "OpnGroupsManager", 0) != 0;
    s.autoOpenFileManager = NumberOr(store, kOptionsKey, "OpnFileManager", 1) != 0;
    s.autoParallel = NumberOr(store, kOptionsKey, "AutoParallelMode", 1) != 0;
    s.autorange = ReadTextMap(store, kAutorangeKey);
    s.selectedChannels = ReadTextMap(store, kSelectedChannelsKey);
    s.defaultTracks = ReadTextMap(store, kDefaultTracksKey);
    s.logActive = NumberOr(store, kLogKey, "Active", 0) != 0;
    return s;
}

bool WriteKestomirSettings(common::ISettingsStore& store, const SKestomirSettings& s) {
    bool ok = true;
    // Every value is written even after an earlier failure; the result is true only if all writes
    // succeeded.
    ok = store.WriteText(kDirectoriesKey, "Data", s.dataFolder) && ok;
    ok = store.WriteText(kDirectoriesKey, "Layout", s.layoutFolder) && ok;
    ok = store.WriteText(kDirectoriesKey, "Filter", s.filter) && ok;
    ok = store.WriteText(kDirectoriesKey, "Tracks", s.tracksFolder) && ok;
    ok = store.WriteNumber(kMathOptionsKey, "FFTStep", s.fftStep) && ok;
    ok = store.WriteNumber(kSpeedToSpaceKey, "SmoothEnabled", s.smoothEnabled) && ok;
    ok = store.WriteNumber(kSpeedToSpaceKey, "SmoothRate", s.smoothRate) && ok;
    ok = store.WriteNumber(kSpeedToSpaceKey, "CutterEnabled", s.cutterEnabled) && ok;
    ok = store.WriteNumber(kSpeedToSpaceKey, "CutterDelta", s.cutterDelta) && ok;
    ok = WriteAliases(store, kSpeedChannelsKey, s.speedAliases) && ok;
    ok = WriteAliases(store, kSpaceChannelsKey, s.spaceAliases) && ok;
    ok = store.WriteText(kUserCoordinatesKey, "Track", s.track.Text()) && ok;
    ok = store.WriteText(kUserCoordinatesKey, "Values", s.values.Text()) && ok;
    ok = store.WriteNumber(kOptionsKey, "OpenMaximizedWnd", s.openMaximized ? 1 : 0) && ok;
    ok = store.WriteNumber(kOptionsKey, "OpnGroupsManager", s.groupsManager ? 1 : 0) && ok;
    ok = store.WriteNumber(kOptionsKey, "OpnFileManager", s.autoOpenFileManager ? 1 : 0) && ok;
    ok = store.WriteNumber(kOptionsKey, "AutoParallelMode", s.autoParallel ? 1 : 0) && ok;
    ok = WriteTextMap(store, kAutorangeKey, s.autorange) && ok;
    ok = WriteTextMap(store, kSelectedChannelsKey, s.selectedChannels) && ok;
    ok = WriteTextMap(store, kDefaultTracksKey, s.defaultTracks) && ok;
    ok = store.WriteNumber(kLogKey, "Active", s.logActive ? 1 : 0) && ok;
    return ok;
}

}  // namespace kestomir::model
