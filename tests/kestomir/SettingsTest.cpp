// Settings in the store, settings.cfg, desktop files, the configuration folder and the log file.
#include <gtest/gtest.h>

#include <fstream>

#include "TestRecordings.h"
#include "common/Archive.h"
#include "common/SettingsStore.h"
#include "kestomir/model/ConfigFolder.h"
#include "kestomir/model/DesktopFile.h"
#include "kestomir/model/KestomirSettings.h"
#include "kestomir/model/LogFile.h"
#include "kestomir/model/SettingsFile.h"

namespace {

using namespace kestomir::model;

// The store is in memory, so these folders are never created; they are only copied into the
// settings as defaults.
SDefaultFolders Folders() {
    return {"/docs/Kestomir/Data", "/docs/Kestomir/Layouts", "/docs/Kestomir/Tracks", "/cfg"};
}

TEST(KestomirSettings, MissingValuesTakeTheirDefaults) {
    common::CMemorySettingsStore store;
    // An empty store gives each value its default. Window places default to five numbers separated
    // by semicolons.
    const SKestomirSettings s = ReadKestomirSettings(store, Folders());
    EXPECT_EQ(s.dataFolder, "/docs/Kestomir/Data");
    EXPECT_EQ(s.layoutFolder, "/docs/Kestomir/Layouts");
    EXPECT_EQ(s.tracksFolder, "/docs/Kestomir/Tracks");
    EXPECT_EQ(s.filter, "*");
    EXPECT_EQ(s.fftStep, 20u);
    EXPECT_EQ(s.smoothRate, 20u);
    EXPECT_EQ(s.track.Text(), "0;10;10;150;200");
    EXPECT_EQ(s.values.Text(), "1;10;10;150;200");
    EXPECT_TRUE(s.openMaximized);
    EXPECT_FALSE(s.groupsManager);
    EXPECT_TRUE(s.autoOpenFileManager);
    EXPECT_TRUE(s.autoParallel);
    EXPECT_FALSE(s.logActive);
}

TEST(KestomirSettings, EveryValueIsWrittenUnderItsKeyAndReadBack) {
    common::CMemorySettingsStore store;
    // Starting from the defaults, values of every kind change: text, numbers, alias lists, a
    // window place, flags, maps and channel selections.
    SKestomirSettings s = ReadKestomirSettings(store, Folders());
    s.dataFolder = "/data";
    s.filter = "race*";
    s.fftStep = 7;
    s.smoothEnabled = 1;
    s.cutterDelta = 12;
    s.speedAliases = {"VSPEED", "GSPD"};
    s.spaceAliases = {"DIST"};
    s.track = {1, 1, 2, 3, 4};
    s.openMaximized = false;
    s.groupsManager = true;
    s.autorange["RPM"] = "auto";
    s.SetChannelSelected("Engine speed", true);
    s.SetChannelSelected(
        "Temp \xB0"
        "C",
        true);  // 8-bit names as the recordings hold them
    s.defaultTracks["OLDTOWN"] = "old.trk";
    s.logActive = true;
    ASSERT_TRUE(WriteKestomirSettings(store, s));

    // Each value lands under its own key. List entries are numbered from 1, so GSPD, the second
    // alias, is Alias#2.
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\Directories", "Data"), "/data");
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\SpeedChannels", "Alias#2"), "GSPD");
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\User Coordinates", "Track"), "1;1;2;3;4");
    EXPECT_EQ(store.ReadNumber("SOFTWARE\\Morvane Ltd\\Kestomir\\KestomirOptions", "OpnGroupsManager"), 1u);
    // A selected channel is stored as a value named after the channel, with the text "selected".
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\Selected Channels", "Engine speed"),
              "selected");
    EXPECT_EQ(store.ReadNumber("SOFTWARE\\Morvane Ltd\\Kestomir\\Log", "Active"), 1u);

    const SKestomirSettings r = ReadKestomirSettings(store, Folders());
    EXPECT_EQ(r.dataFolder, "/data");
    EXPECT_EQ(r.filter, "race*");
    EXPECT_EQ(r.fftStep, 7u);
    EXPECT_EQ(r.smoothEnabled, 1u);
    EXPECT_EQ(r.cutterDelta, 12u);
    EXPECT_EQ(r.speedAliases, s.speedAliases);
    EXPECT_EQ(r.spaceAliases, s.spaceAliases);
    EXPECT_EQ(r.track.Text(), "1;1;2;3;4");
    EXPECT_FALSE(r.openMaximized);
    EXPECT_TRUE(r.groupsManager);
    EXPECT_EQ(r.autorange, s.autorange);
    EXPECT_TRUE(r.IsChannelSelected("Engine speed"));
    EXPECT_TRUE(
        r.IsChannelSelected("Temp \xB0"
                            "C"));
    // The 8-bit name is stored under its UTF-8 form, where the single byte becomes two.
    // IsChannelSelected still matches the 8-bit name.
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\Selected Channels",
                             "Temp \xC2\xB0"
                             "C"),
              "selected");
    EXPECT_EQ(r.defaultTracks, s.defaultTracks);
    EXPECT_TRUE(r.logActive);

    // A deselected channel leaves the key.
    SKestomirSettings t = r;
    // Writing again with the channel deselected must remove its value, not leave the old one
    // behind.
    t.SetChannelSelected("Engine speed", false);
    ASSERT_TRUE(WriteKestomirSettings(store, t));
    EXPECT_FALSE(ReadKestomirSettings(store, Folders()).IsChannelSelected("Engine speed"));
}

TEST(KestomirSettings, DamagedWindowPlacesKeepTheirDefaults) {
    // Empty text, too few fields, non-numbers, too many fields and a field with trailing
    // characters each give back the default place unchanged.
    for (const char* text : {"", "1;2;3", "a;b;c;d;e", "1;2;3;4;5;6", "1;2;3;4;5x"})
        EXPECT_EQ(SWindowPlace::Parse(text, {1, 10, 10, 150, 200}).Text(), "1;10;10;150;200") << text;
}

// Each test gets its own temporary folder for the files it writes.
class Files : public ::testing::Test {
  protected:
    kestomir::testing::CTempFolder folder;
};

TEST_F(Files, ColourMapsRoundTripThroughSettingsCfg) {
    CChannelColourMap channels;
    channels.SetColour("RPM", 0x0000FF);
    channels.SetColour("@Power", 0x00FF00);
    channels.SetColour(std::string(255, 'k'), 0x1);  // the longest key, in the long length form
    CLapColourList laps;
    laps.Append(0xFF0000);
    laps.Append(0x00FFFF);
    const auto path = folder / "settings.cfg";
    std::string error;
    ASSERT_TRUE(CSettingsFile::Save(path, channels, laps, &error)) << error;
    CChannelColourMap readChannels;
    CLapColourList readLaps;
    // Loaded means the file existed and decoded. The maps must then match what was saved, entry
    // for entry.
    ASSERT_EQ(CSettingsFile::Load(path, readChannels, readLaps, &error), ESettingsLoad::Loaded) << error;
    EXPECT_EQ(readChannels.Entries(), channels.Entries());
    EXPECT_EQ(readLaps.Colours(), laps.Colours());

    // A missing file returns Missing and still empties maps that held the previous load's entries.
    EXPECT_EQ(CSettingsFile::Load(folder / "none.cfg", readChannels, readLaps, &error),
              ESettingsLoad::Missing);
    EXPECT_TRUE(readChannels.Entries().empty());
}

TEST_F(Files, AnUnreadableSettingsCfgIsKeptAsideAndTheMapsStartEmpty) {
    CChannelColourMap channels;
    channels.SetColour("RPM", 0x0000FF);
    CLapColourList laps;
    laps.Append(1);
    // Encode gives the bytes Save writes, so each case can damage a copy of a known good file.
    const auto good = CSettingsFile::Encode(channels, laps);
    struct SCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<SCase> cases = {
        {"cut short", {good.begin(), good.end() - 3}},
        {"trailing bytes", good},
        {"empty", {}},
        {"wrong class", good},
        {"huge count", good},
    };
    // Even one extra byte after a complete file is refused.
    cases[1].bytes.push_back(0);
    cases[3].bytes[6] = 'X';  // first character of the class name
    // The channel count right after the map's class record: 2 + 2 + 2 + 16 characters.
    cases[4].bytes[22] = 0xFE;
    cases[4].bytes[23] = 0xFF;
    // Each case writes settings.cfg afresh, so the previous case's rename does not leave the next
    // load without a file.
    for (const SCase& c : cases) {
        const auto path = folder / "settings.cfg";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        CChannelColourMap read;
        // The stale entry checks that a bad load empties the map rather than keeping what it held.
        read.SetColour("stale", 1);
        CLapColourList readLaps;
        std::string error;
        EXPECT_EQ(CSettingsFile::Load(path, read, readLaps, &error), ESettingsLoad::Bad) << c.name;
        EXPECT_TRUE(read.Entries().empty()) << c.name;
        EXPECT_TRUE(readLaps.Colours().empty()) << c.name;
        // A refused file is moved to settings.cfg.bad, freeing the original name, and the error
        // names the kept copy.
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder / "settings.cfg.bad")) << c.name;
        EXPECT_NE(error.find("settings.cfg.bad"), std::string::npos) << error;
    }
}

TEST_F(Files, DesktopFilesRoundTripEveryKind) {
    SDesktopDocument history;
    history.kind = EChartKind::SpaceHistory;
    history.title = "Space History1";
    history.layoutMode = 3;
    SFrameRecord frame;
    frame.key = "RPM";
    frame.index = 2;
    frame.topValue = 10000;
    frame.group = "Engine";
    frame.rect = {1, 2, 3, 4};
    history.frames = {frame};
    // The second window has a negative left edge, which must survive the round trip as a signed
    // value.
    history.windows = {{0, 0, 400, 300}, {-5, 10, 200, 100}};
    history.parallel = true;
    history.history = {3, 100, 5000};
    SDesktopDocument xy;
    xy.kind = EChartKind::XY;
    xy.title = "XY1";
    xy.laps = {{"/data/a", 2, {"Engine speed", "Vehicle speed"}}};
    const auto path = folder / "desk.dsk";
    std::string error;
    // The documents are passed in XY, then space history order.
    ASSERT_TRUE(CDesktopFile::Save(path, {xy, history}, &error)) << error;
    std::vector<SDesktopDocument> read;
    ASSERT_TRUE(CDesktopFile::Load(path, read, &error)) << error;
    ASSERT_EQ(read.size(), 2u);
    // Written by kind: space history before XY.
    EXPECT_EQ(read[0].kind, EChartKind::SpaceHistory);
    EXPECT_EQ(read[0].title, "Space History1");
    EXPECT_EQ(read[0].layoutMode, 3);
    ASSERT_EQ(read[0].frames.size(), 1u);
    EXPECT_EQ(read[0].frames[0].key, "RPM");
    EXPECT_EQ(read[0].frames[0].group, "Engine");
    EXPECT_EQ(read[0].frames[0].topValue, 10000);
    EXPECT_EQ(read[0].frames[0].rect, frame.rect);
    ASSERT_EQ(read[0].windows.size(), 2u);
    EXPECT_EQ(read[0].windows[1].left, -5);
    EXPECT_TRUE(read[0].parallel);
    EXPECT_EQ(read[0].history, history.history);
    EXPECT_EQ(read[1].kind, EChartKind::XY);
    ASSERT_EQ(read[1].laps.size(), 1u);
    EXPECT_EQ(read[1].laps[0].channels, xy.laps[0].channels);

    // Counts beyond the file's size fail without allocating them; so does every cut.
    auto bytes = CDesktopFile::Encode({xy, history});
    // Every proper prefix, down to the empty one, must fail and leave docs empty, so Decode never
    // hands back a partial list.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<SDesktopDocument> docs;
        EXPECT_FALSE(CDesktopFile::Decode(std::span(bytes.data(), cut), docs, &error)) << cut;
        EXPECT_TRUE(docs.empty());
    }
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    bytes[2] = 0xFF;
    bytes[3] = 0x7F;
    std::vector<SDesktopDocument> docs;
    // The first four bytes are the first document count. "does not fit" shows the count is checked
    // against the bytes that remain.
    EXPECT_FALSE(CDesktopFile::Decode(bytes, docs, &error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
}

// A histogram document's configuration stands between its parallel word and its laps; the history and XY
// documents around it keep their own records unchanged. Bytes written out by hand from the field order.
TEST(DesktopFile, HistogramConfigurationStandsBetweenParallelAndLaps) {
    SDesktopDocument history;
    history.kind = EChartKind::TimeHistory;
    history.title = "T";
    history.history = {3, 0, 500};
    SDesktopDocument histogram;
    histogram.kind = EChartKind::Histogram;
    histogram.title = "H";
    histogram.windows = {{1, 2, 3, 4}};
    histogram.parallel = true;
    histogram.histogram.bottom = -2.0;
    histogram.histogram.top = 8000.0;
    histogram.histogram.bars = 20;
    histogram.histogram.conditioned = true;
    histogram.histogram.conditionChannel = "RPM";
    histogram.histogram.greater = {true, 3000.0f};
    histogram.histogram.equal = {false, 0.5f};
    histogram.histogram.notEqual = {true, 3000.0f};
    histogram.laps = {{"/d/a", 2, {"RPM"}}};
    SDesktopDocument xy;
    xy.kind = EChartKind::XY;
    xy.title = "X";
    xy.laps = {{"/d/a", 1, {"A", "B"}}};

    // clang-format off
    const std::vector<std::uint8_t> expected = {
        // Time history: one document, no frames, title, no windows, not parallel, three int32.
        1, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 'T',  0, 0, 0, 0,  0, 0, 0, 0,
        3, 0, 0, 0,  0, 0, 0, 0,  0xF4, 1, 0, 0,
        // Space history: none.
        0, 0, 0, 0,
        // Histogram: one document; frames, title, one window of four int16, parallel.
        1, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 'H',  1, 0, 0, 0,  1, 0, 2, 0, 3, 0, 4, 0,  1, 0, 0, 0,
        // Its configuration: range bottom -2.0 and top 8000.0 (doubles), bars 20 (uint16),
        0, 0, 0, 0, 0, 0, 0, 0xC0,  0, 0, 0, 0, 0, 0x40, 0xBF, 0x40,  20, 0,
        // conditioned, condition channel "RPM", differential off,
        1,  3, 'R', 'P', 'M',  0,
        // greater on at 3000.0f, less off at 0, equal off at 0.5f, not-equal on at 3000.0f;
        1, 0, 0x80, 0x3B, 0x45,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0x3F,  1, 0, 0x80, 0x3B, 0x45,
        // then its laps: one, "/d/a" lap 2 with channel "RPM".
        1, 0, 0, 0,  4, '/', 'd', '/', 'a',  2, 0, 0, 0,  1, 0, 0, 0,  3, 'R', 'P', 'M',
        // XY: one document, the parallel word, then straight to its laps.
        1, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1, 'X',  0, 0, 0, 0,  0, 0, 0, 0,
        1, 0, 0, 0,  4, '/', 'd', '/', 'a',  1, 0, 0, 0,  2, 0, 0, 0,  1, 'A',  1, 'B'};
    // clang-format on
    const auto bytes = CDesktopFile::Encode({xy, histogram, history});
    // Encode orders the three documents by kind, whatever order they are passed in, and must match
    // the hand-written bytes exactly.
    EXPECT_EQ(bytes, expected);

    std::vector<SDesktopDocument> read;
    std::string error;
    ASSERT_TRUE(CDesktopFile::Decode(bytes, read, &error)) << error;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].history, history.history);
    EXPECT_EQ(read[1].kind, EChartKind::Histogram);
    EXPECT_EQ(read[1].histogram, histogram.histogram);
    ASSERT_EQ(read[1].laps.size(), 1u);
    EXPECT_EQ(read[1].laps[0].channels, histogram.laps[0].channels);
    EXPECT_EQ(read[2].histogram, SDesktopHistogram{});  // nothing of the kind read for XY
    EXPECT_EQ(read[2].laps[0].channels, xy.laps[0].channels);
    // Re-encoding what was decoded gives the same bytes, so decoding loses nothing.
    EXPECT_EQ(CDesktopFile::Encode(read), bytes);

    // A file that ends inside the configuration (at its start, after its bars, inside its text, inside its
    // last test value) is refused, as is a flag that is neither 0 nor 1.
    const std::size_t configStart = 34 + 4 + 30;
    // The time history record is 34 bytes (22 + 12), the empty space history count 4 and the
    // histogram header 30, giving configStart 68. Within the configuration, 18 = 8 + 8 + 2 ends
    // bars, 21 falls inside "RPM", and the four five-byte tests start at 24, so 42 lies inside the
    // last one.
    for (const std::size_t cut : {configStart, configStart + 18, configStart + 21, configStart + 42}) {
        std::vector<SDesktopDocument> docs;
        EXPECT_FALSE(CDesktopFile::Decode(std::span(bytes.data(), cut), docs, &error)) << cut;
        EXPECT_TRUE(docs.empty()) << cut;
    }
    auto damaged = bytes;
    // Offset 18 is the conditioned flag, right after bars.
    damaged[configStart + 18] = 2;  // conditioned
    EXPECT_FALSE(CDesktopFile::Decode(damaged, read, &error));
    EXPECT_NE(error.find("conditioned flag (2)"), std::string::npos) << error;
    damaged = bytes;
    // Offset 39 = 24 + 3 × 5 is the flag of the fourth test, not-equal. The error quotes the bad
    // value.
    damaged[configStart + 39] = 0xFF;  // not-equal test
    EXPECT_FALSE(CDesktopFile::Decode(damaged, read, &error));
    EXPECT_NE(error.find("not-equal test flag (255)"), std::string::npos) << error;
}

TEST_F(Files, TheConfigurationFolderGetsItsStoresOnceAndLogsOnlyWhenAsked) {
    const CConfigFolder config(folder / "Kestomir" / "Config");
    std::string error;
    // Prepare creates the folder and every store file StoreNames lists.
    ASSERT_TRUE(config.Prepare(&error)) << error;
    for (const auto& name : CConfigFolder::StoreNames())
        EXPECT_TRUE(std::filesystem::exists(config.Path() / name));
    // A second Prepare must leave existing files alone, so the text written here is still read
    // back.
    std::ofstream(config.Path() / "MATHFUNC.DAT") << "kept";
    ASSERT_TRUE(config.Prepare(&error));
    std::ifstream in(config.Path() / "MATHFUNC.DAT");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");

    CLogFile log;
    // The log goes in the folder given to Open, under a fixed name.
    ASSERT_TRUE(log.Open(folder.Path()));
    log.Write("started");
    EXPECT_EQ(log.Path().filename(), "Kestomir32.log");
    // A size above the 7 bytes of "started" shows the written line holds more than the text alone.
    EXPECT_GT(std::filesystem::file_size(log.Path()), 7u);
}

}  // namespace

#include "kestomir/model/ApplicationState.h"

namespace {

using namespace kestomir::model;

TEST(ApplicationState, StartReadsEverythingAndShutdownWritesItBack) {
    kestomir::testing::CTempFolder folder;
    common::CMemorySettingsStore store;
    // The Log Active value makes Start open the log file.
    store.WriteNumber("SOFTWARE\\Morvane Ltd\\Kestomir\\Log", "Active", 1);
    const SDefaultFolders folders{(folder / "Data").string(), (folder / "Layouts").string(),
                                  (folder / "Tracks").string(), (folder / "Config").string()};
    {
        // The inner scope ends this state before the store is read.
        CApplicationState app(store, folders, folder.Path());
        // Start prepares the config folder, which includes TRACK.IDX, and opens the log.
        EXPECT_TRUE(app.Start().empty());
        EXPECT_TRUE(std::filesystem::exists(folder / "Kestomir32.log"));
        EXPECT_TRUE(std::filesystem::exists(folder / "Config" / "TRACK.IDX"));
        app.Colours().SetColour("RPM", 0xFF);
        app.Settings().filter = "x*";
        // Shutdown writes the settings to the store and saves the colour map, so the next state
        // finds it.
        ASSERT_TRUE(app.Shutdown());
    }
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\Directories", "Filter"), "x*");
    EXPECT_EQ(store.ReadText("SOFTWARE\\Morvane Ltd\\Kestomir\\Directories", "Data"),
              (folder / "Data").string());
    // A second state on the same store and folder reads the channel colour back.
    CApplicationState again(store, folders, folder.Path());
    EXPECT_TRUE(again.Start().empty());
    EXPECT_EQ(again.Colours().Find("RPM"), 0xFFu);

    // A damaged settings.cfg is reported, kept aside, and the maps start empty.
    std::ofstream(folder / "Config" / "settings.cfg") << "garbage";
    CApplicationState damaged(store, folders, folder.Path());
    // A damaged settings.cfg counts as one problem, not a failed start.
    const auto problems = damaged.Start();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(damaged.Colours().Entries().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "Config" / "settings.cfg.bad"));
}

}  // namespace
