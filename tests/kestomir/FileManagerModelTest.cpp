// The File Manager without its windows: the recording list, info fields, lap and calibration edits, and the
// checks of OK, with scripted answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "TestRecordings.h"
#include "common/UserInteraction.h"
#include "kestomir/model/FileManagerModel.h"
#include "kestomir/model/KestomirDoc.h"
#include "kestomir/model/LapText.h"

namespace {

using kestomir::testing::SRecordingSpec;
using namespace kestomir::model;

// Dates in these tests are in UTC.
class FileManager : public ::testing::Test {
  protected:
    // Sets TZ before tzset so every local-time conversion in the model uses UTC; without it the
    // "12:30" texts and the stored dateTime would shift with the host's zone. The fixture then
    // writes two readable recordings, a and b, a third file beside b, and an unreadable header.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        SRecordingSpec a;
        // Three laps of 6000 ticks each; at 100 ticks per second each lap is one minute, so the
        // listing's total of 18000 ticks reads "0:3:0".
        a.lapTicks = {6000, 6000, 6000};
        a.dateTime = 1718454600;  // 15 Jun 2024 12:30 UTC
        // The place holds single bytes above 0x7F, as an 8-bit header stores them; the listing
        // must hand them back as two-byte UTF-8 sequences.
        a.place = "Oldtown \xE9t\xE9";
        ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "a", a));
        SRecordingSpec b;
        b.event = "Race";
        ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "b", b));
        // A third file sharing b's base name, so deleting b can be checked to remove it along with
        // the header and data files.
        std::ofstream(folder / "b.dtl") << "companion";
        // Has the header extension but no valid content; Refresh must skip it instead of failing
        // the whole listing.
        std::ofstream(folder / "broken.dtt") << "not a recording";
        settings.dataFolder = folder.Path().string();
        // Records each base path the model asks to close charts for, so tests can check when and
        // how often that happens.
        model.closeChartsOf = [this](const std::filesystem::path& p) { closed.push_back(p); };
    }

    kestomir::testing::CTempFolder folder;
    SKestomirSettings settings;
    common::CScriptedInteraction ui;
    // The model takes settings and ui, which are declared above it and so are constructed first.
    // SetUp changes dataFolder after the model exists, so the folder has to be read at each
    // Refresh.
    CFileManagerModel model{settings, ui};
    std::vector<std::filesystem::path> closed;
};

TEST_F(FileManager, ListsEveryReadableRecordingWithItsColumns) {
    // Rows come back ordered by file name, so a is row 0 and b is row 1.
    const auto& rows = model.Refresh();
    ASSERT_EQ(rows.size(), 2u) << "broken.dtt is left out";
    EXPECT_EQ(rows[0].fileName, "a.dtt");
    // 1718454600 seconds, shown in UTC as day, month abbreviation, two-digit year and
    // hours:minutes.
    EXPECT_EQ(rows[0].date, "15 Jun 24 12:30");
    EXPECT_EQ(rows[0].laps, 3);
    // Hours, minutes and seconds, none of them zero-padded.
    EXPECT_EQ(rows[0].totalTime, "0:3:0");
    EXPECT_EQ(rows[0].place, "Oldtown \xC3\xA9t\xC3\xA9") << "8-bit header text shown as UTF-8";
    EXPECT_EQ(rows[1].event, "Race");
    // "B*" matches "b.dtt", so the filter ignores case; only b is left.
    model.SetFilter("B*");
    EXPECT_EQ(model.Refresh().size(), 1u);
}

// The listing reads the folder once; which header it opens for each entry stays what the recording library
// itself would open: "NAME.dtt" first, then "NAME.DTT"; links are followed, folders and other cases left out.
TEST_F(FileManager, ListsHeadersOfEitherCaseAndFollowsLinks) {
    // c is written normally and then renamed to upper-case extensions. It is listed because
    // "c.DTT" is one of the two forms tried. mixed.Dtt is left out because neither "mixed.dtt" nor
    // "mixed.DTT" exists.
    SRecordingSpec c;
    c.event = "Upper";
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "c", c));
    std::filesystem::rename(folder / "c.dtt", folder / "c.DTT");
    std::filesystem::rename(folder / "c.dtd", folder / "c.DTD");
    std::filesystem::copy_file(folder / "c.DTT", folder / "mixed.Dtt");
    // link.dtt points at a's header, so it is listed with a's event. The dangling link, the folder
    // named dir.dtt and a file with no name before ".dtt" are all left out.
    std::filesystem::create_symlink(folder / "a.dtt", folder / "link.dtt");
    std::filesystem::create_symlink(folder / "nowhere.dtt", folder / "dangling.dtt");
    std::filesystem::create_directory(folder / "dir.dtt");
    std::filesystem::create_directory(folder / "sub");
    std::ofstream(folder / ".dtt") << "hidden";
    std::vector<std::string> names, events;
    for (const auto& row : model.Refresh()) {
        names.push_back(row.fileName);
        events.push_back(row.event);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.dtt", "b.dtt", "c.DTT", "link.dtt"}));
    EXPECT_EQ(events, (std::vector<std::string>{"Practice", "Race", "Upper", "Practice"}));
    // Choose takes the base path without an extension and finds the upper-case header and data
    // files.
    ASSERT_TRUE(model.Choose(folder / "c"));
    EXPECT_EQ(model.Recording()->HeaderPath(), folder / "c.DTT");
    EXPECT_EQ(model.ChannelRows().size(), 2u);
    // A missing data folder, and a regular file given as the folder, each give an empty list
    // rather than an error.
    settings.dataFolder = (folder / "missing").string();
    EXPECT_TRUE(model.Refresh().empty());
    settings.dataFolder = (folder / "a.dtt").string();
    EXPECT_TRUE(model.Refresh().empty()) << "a file is no folder";
}

// Each expected title comes from the printf form. For example lapId 1 and 8345 ticks give 1 minute
// (8345/100/60), 23 seconds (83%60) and 45 hundredths: "Lap:01  1'23\"45". Minutes never wrap into
// hours: 2160000 ticks give 360 minutes. A negative lapId prints with its minus sign, so -5 gives
// "-5".
TEST(LapText, TitlesAsThePrintfFormWritesThem) {
    for (const int lapId : {0, 1, 9, 10, 99, 100, 12345, -1, -5, -12})
        for (const std::int64_t ticks :
             {0LL, 5LL, 99LL, 100LL, 5999LL, 6000LL, 8345LL, 359999LL, 2160000LL, -7LL}) {
            // Negative ticks must give the same text as zero.
            const std::int64_t t = ticks < 0 ? 0 : ticks;
            char expected[64];
            std::snprintf(expected, sizeof expected, "Lap:%02d  %d'%02d%c%02d", lapId,
                          static_cast<int>(t / 100 / 60), static_cast<int>(t / 100 % 60), '"',
                          static_cast<int>(t % 100));
            EXPECT_EQ(LapTitle(lapId, ticks), expected) << lapId << " " << ticks;
        }
}

TEST_F(FileManager, DeletingARecordingAsksClosesItsChartsAndRemovesItsThreeFiles) {
    model.Refresh();
    // Answers are used in order: the first question gets No and the second gets Yes.
    ui.answers = {common::EAnswer::No, common::EAnswer::Yes};
    // Index 1 is b after the Refresh above. Answering No leaves every file in place and closes no
    // charts.
    EXPECT_FALSE(model.DeleteRecording(1));
    EXPECT_TRUE(std::filesystem::exists(folder / "b.dtt"));
    EXPECT_TRUE(closed.empty());
    ASSERT_TRUE(model.DeleteRecording(1));
    EXPECT_EQ(ui.records.back().text,
              "Are you sure you want delete the date file ?\nPath file " + (folder / "b.dtt").string());
    EXPECT_EQ(ui.records.back().buttons, common::EButtons::YesNo);
    for (const char* name : {"b.dtt", "b.dtd", "b.dtl"})
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    // Charts are closed exactly once, by base path without an extension, for the deleted recording
    // only.
    EXPECT_EQ(closed, std::vector<std::filesystem::path>{folder / "b"});
    // Rows is updated without another Refresh.
    EXPECT_EQ(model.Rows().size(), 1u);
}

TEST_F(FileManager, DataTabDeletesAndAppendsLapsAfterClosingCharts) {
    SRecordingSpec spec;
    // Laps of 60, 50, 40 and 30 seconds, so lap index 1 reads 0'50"00.
    spec.lapTicks = {6000, 5000, 4000, 3000};
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "c", spec));
    ASSERT_TRUE(model.Choose(folder / "c"));
    EXPECT_EQ(model.LapTexts()[1], "Lap:02  0'50\"00");
    ui.answers = {common::EAnswer::No, common::EAnswer::Yes};
    // Indices are zero-based, and the question text quotes the index as given.
    EXPECT_FALSE(model.DeleteLap(1));
    EXPECT_EQ(ui.records.back().text, "Are you sure you want delete the lap 1 (abs) ?");
    EXPECT_EQ(model.LapTexts().size(), 4u);
    // Deleting index 1 drops the 50-second lap, and the remaining laps are renumbered 1 to 3.
    ASSERT_TRUE(model.DeleteLap(1));
    EXPECT_EQ(model.LapTexts(),
              (std::vector<std::string>{"Lap:01  1'00\"00", "Lap:02  0'40\"00", "Lap:03  0'30\"00"}));
    EXPECT_EQ(closed.size(), 1u);
    // AppendLap(1) merges lap index 1 (4000 ticks) with the next one (3000), giving 7000 ticks,
    // which reads 1'10"00.
    ASSERT_TRUE(model.AppendLap(1));
    EXPECT_EQ(model.LapTexts(), (std::vector<std::string>{"Lap:01  1'00\"00", "Lap:02  1'10\"00"}));
    // Each successful lap edit closes the charts once more.
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_FALSE(model.AppendLap(1)) << "the last lap has no next one";
    // A fresh read from disk shows the lap edits were written to the file and not only to the
    // model's copy.
    recording::CDataFile reread;
    ASSERT_TRUE(reread.Open(folder / "c", true));
    ASSERT_TRUE(reread.LoadLapTable());
    EXPECT_EQ(reread.LapCount(), 2);
}

TEST_F(FileManager, ChannelsArePreselectedFromTheSettingsAndTheSelectionIsRemembered) {
    // Selections are kept in the settings by channel name and are applied when Choose builds the
    // rows.
    settings.SetChannelSelected("Vehicle speed", true);
    // The math functions are set before Choose, which appends them after the recorded channels.
    model.SetMathFunctions({"Power"});
    ASSERT_TRUE(model.Choose(folder / "a"));
    const auto rows = model.ChannelRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].preselected);
    EXPECT_TRUE(rows[1].preselected);
    EXPECT_EQ(rows[2].name, "PowerF()");
    EXPECT_EQ(rows[2].loadName, "@Power");
    // RememberSelection replaces the stored selection: channels not in the list are unselected, so
    // Vehicle speed is cleared.
    model.RememberSelection({"Engine speed"});
    EXPECT_TRUE(settings.IsChannelSelected("Engine speed"));
    EXPECT_FALSE(settings.IsChannelSelected("Vehicle speed"));
}

TEST_F(FileManager, OkChecksEachRefusalWithItsText) {
    SRecordingSpec spec;
    // Lap index 1 has zero length.
    spec.lapTicks = {6000, 0};
    ASSERT_TRUE(kestomir::testing::WriteRecording(folder / "z", spec));
    ASSERT_TRUE(model.Choose(folder / "z"));
    struct SCase {
        EDestination destination;
        std::vector<int> laps;
        std::size_t channels;
        const char* message;
    };
    // A zero-length lap is refused wherever it appears in the selection. An XY chart refuses three
    // channels and accepts two. The checks run for each case in turn, and each refusal's text is
    // read from the latest message.
    const SCase cases[] = {
        {EDestination::NewTimeHistory, {0, 1}, 1, kZeroLapLength},
        {EDestination::NewTimeHistory, {1, 0}, 1, kZeroLapLength},
        {EDestination::NewTimeHistory, {0}, 0, kNoChannels},
        {EDestination::NewXY, {0}, 3, kXyNeedsTwo},
        {EDestination::OpenCharts, {0}, 1, "Not supported"},
        // The lap's length is checked before the destination.
        {EDestination::OpenCharts, {1}, 1, kZeroLapLength},
    };
    for (const SCase& c : cases) {
        EXPECT_FALSE(model.CheckLoad(c.destination, c.laps, c.channels)) << c.message;
        EXPECT_EQ(ui.MessageTexts().back(), c.message);
    }
    EXPECT_TRUE(model.CheckLoad(EDestination::NewXY, {0}, 2));

    CChannelColourMap colours;
    CKestomirDoc doc(colours, ui);
    CDocumentView& view = doc.AddView();
    // One lap times two channels gives two lap channels in the view.
    ASSERT_TRUE(model.LoadInto(doc, &view, {0}, {"Engine speed", "Vehicle speed"}));
    EXPECT_EQ(view.Channels().size(), 2u);
}

TEST_F(FileManager, InfoEditsAreCheckedAskedAndWritten) {
    ASSERT_TRUE(model.Choose(folder / "a"));
    // The header's dateTime is split into a DD/MM/YY date and an HH:MM time, in UTC.
    SInfoFields info = model.Info();
    EXPECT_EQ(info.date, "15/06/24");
    EXPECT_EQ(info.time, "12:30");
    EXPECT_EQ(info.place, "Oldtown \xC3\xA9t\xC3\xA9");

    struct SCase {
        const char* date;
        const char* time;
        const char* message;
    };
    // Hour 24, minute 60, a time without minutes, day 32 or 00, 31 February, month 13, year 50 and
    // dash separators are each refused with the text for the field at fault.
    const SCase bad[] = {
        {"15/06/24", "24:60", "Hour HH:MM formal ERROR"},
        {"15/06/24", "24:30", "Hour HH:MM formal ERROR"},
        {"15/06/24", "12", "Hour HH:MM formal ERROR"},
        {"32/01/24", "12:30", "Date DD/MM/YY formal ERROR"},
        {"31/02/24", "12:30", "Date DD/MM/YY formal ERROR"},
        {"00/01/24", "12:30", "Date DD/MM/YY formal ERROR"},
        {"01/13/24", "12:30", "Date DD/MM/YY formal ERROR"},
        {"01/01/50", "12:30", "Date DD/MM/YY formal ERROR"},
        {"1-1-24", "12:30", "Date DD/MM/YY formal ERROR"},
    };
    for (const SCase& c : bad) {
        SInfoFields f = info;
        f.date = c.date;
        f.time = c.time;
        EXPECT_FALSE(model.SaveInfo(f)) << c.date << " " << c.time;
        EXPECT_EQ(ui.MessageTexts().back(), c.message) << c.date << " " << c.time;
    }
    // A twenty-character event is refused, while the nineteen-character one below is saved.
    SInfoFields tooLong = info;
    tooLong.event = std::string(20, 'e');
    EXPECT_FALSE(model.SaveInfo(tooLong));

    // A changed date asks; "No" keeps the old date but saves the texts.
    SInfoFields f = info;
    f.event = std::string(19, 'e');
    f.driver = "Bj\xC3\xB6rn";
    // The date text differs from the stored one, so the question is asked. Answering No keeps the
    // stored date while the event and driver are still written.
    f.date = "29\\02\\24";
    ui.answers = {common::EAnswer::No};
    ASSERT_TRUE(model.SaveInfo(f));
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want change Date/Time ?");
    EXPECT_EQ(model.Info().date, "15/06/24");
    EXPECT_EQ(model.Info().event, f.event);
    EXPECT_EQ(model.Info().driver, "Bj\xC3\xB6rn");
    // Answering Yes writes the new date and time together as one dateTime.
    ui.answers = {common::EAnswer::Yes};
    f.time = "08:05";
    f.date = "01/01/99";
    ASSERT_TRUE(model.SaveInfo(f));
    EXPECT_EQ(model.Info().date, "01/01/99");
    EXPECT_EQ(model.Info().time, "08:05");
    recording::CDataFile reread;
    ASSERT_TRUE(reread.Open(folder / "a", true));
    EXPECT_EQ(reread.HeaderInfo().dateTime, 915177900);  // 1999-01-01 08:05 UTC
    // The two-byte UTF-8 sequence typed in is stored back in the header as a single 8-bit byte.
    EXPECT_EQ(reread.HeaderInfo().driver, "Bj\xF6rn");
}

TEST(InfoFields, TwoDigitYearsAndCalendar) {
    // Two-digit years 00 to 37 map to 2000–2037 and 70 to 99 map to 1970–1999. 38 is refused, as
    // is 50 above, and so is a three-digit year.
    EXPECT_EQ(ParseInfoDate("01/01/00")->year, 2000);
    EXPECT_EQ(ParseInfoDate("01/01/37")->year, 2037);
    EXPECT_EQ(ParseInfoDate("01/01/70")->year, 1970);
    EXPECT_EQ(ParseInfoDate("01/01/99")->year, 1999);
    EXPECT_FALSE(ParseInfoDate("01/01/38"));
    EXPECT_FALSE(ParseInfoDate("01/01/100"));
    // The calendar is checked: 29 February is valid in 2024 but not in 2023, and 31 April is never
    // valid.
    EXPECT_TRUE(ParseInfoDate("29/02/24"));
    EXPECT_FALSE(ParseInfoDate("29/02/23"));
    EXPECT_FALSE(ParseInfoDate("31/04/24"));
    EXPECT_TRUE(ParseInfoTime("23:59"));
    // Trailing characters and an empty hour make a time invalid.
    EXPECT_FALSE(ParseInfoTime("23:59x"));
    EXPECT_FALSE(ParseInfoTime(":5"));
}

TEST_F(FileManager, TableEditsAreSavedThroughTheDescriptorUpdate) {
    ASSERT_TRUE(model.Choose(folder / "a"));
    // Every column is text; hz is the channel's rate.
    auto rows = model.ChannelTable();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].channel, "Engine speed");
    EXPECT_EQ(rows[0].unit, "Rpm.");
    EXPECT_EQ(rows[0].hz, "10");
    recording::SChannelDescriptor edited = model.Recording()->Channel(0);
    edited.gain = 2;
    edited.offset = 5;
    edited.unit = "Bits";
    edited.decimals = 9;
    edited.max = 20000;
    // The edited descriptor is written to the file, and ChannelTable is rebuilt from it.
    ASSERT_TRUE(model.SaveDescriptor(0, edited));
    rows = model.ChannelTable();
    EXPECT_EQ(rows[0].unit, "Bits");
    // Decimals above 7 show as 7, and max is printed with that many decimals.
    EXPECT_EQ(rows[0].decimals, "7");
    EXPECT_EQ(rows[0].max, "20000.0000000");
    recording::CDataFile reread;
    ASSERT_TRUE(reread.Open(folder / "a", true));
    ASSERT_TRUE(reread.LoadChannelTable());
    EXPECT_EQ(reread.Channel(0).gain, 2.0f);
    EXPECT_EQ(reread.Channel(0).offset, 5.0f);
    // The rate was not edited and keeps its value.
    EXPECT_EQ(reread.Channel(0).rate, 10);
    auto lap = reread.LoadLapChannelByIndex(1, 0);
    ASSERT_TRUE(lap);
    // The raw first sample of lap 1 is 1000, and the stored gain and offset turn it into 1000 × 2
    // + 5 = 2005.
    EXPECT_EQ(lap->values[0], 1000 * 2 + 5);
}

}  // namespace

namespace {

// The demo's recordings: listed, opened, two laps of every channel loaded into a chart document.
TEST(ExampleRecordings, ListAndLoadTwoLapsOfEveryChannel) {
    kestomir::testing::CTempFolder folder;
    // Only header and data files are copied, so the example recordings are read and loaded from
    // the temporary folder.
    for (const auto& e : std::filesystem::directory_iterator(SUITE_EXAMPLES_DIR "/recordings"))
        if (e.path().extension() == ".dtt" || e.path().extension() == ".dtd")
            std::filesystem::copy_file(e.path(), folder / e.path().filename().string());
    SKestomirSettings settings;
    settings.dataFolder = folder.Path().string();
    common::CScriptedInteraction ui;
    CFileManagerModel model(settings, ui);
    const auto rows = model.Refresh();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        ASSERT_TRUE(model.Choose(row.basePath)) << row.fileName;
        ASSERT_GE(model.LapTexts().size(), 2u) << row.fileName;
        std::vector<std::string> names;
        for (const auto& c : model.ChannelRows()) names.push_back(c.loadName);
        ASSERT_FALSE(names.empty());
        // Lap indices 0 and 1 need the two laps checked above.
        ASSERT_TRUE(model.CheckLoad(EDestination::NewTimeHistory, {0, 1}, names.size()));
        CChannelColourMap colours;
        CKestomirDoc doc(colours, ui);
        CDocumentView& view = doc.AddView();
        ASSERT_TRUE(model.LoadInto(doc, &view, {0, 1}, names)) << row.fileName;
        // Every channel is loaded once per lap, giving twice as many lap channels as names.
        EXPECT_EQ(view.Channels().size(), 2 * names.size()) << row.fileName;
        EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
        // Jumps from the active lap to the fastest lap; no message may appear.
        doc.MoveToLap(doc.ActiveLap(), kMoveBest, 0);
        EXPECT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
    }
}

}  // namespace
