/*
 * Tests the start-up helpers against an in-memory settings store: ReadStartupSettings turning
 * stored values into an SStartupSettings, CScriptFolderHistory keeping recent script folders as
 * numbered ScriptPath values, ParseCommandLine picking the file and switches, and the window-title
 * builders. Each test builds its own store or history, so no state passes between tests. The
 * history tests call Load, then Promote, then Save or Entries, and read the store back to see
 * which numbered values were rewritten and which were left alone.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/SettingsStore.h"
#include "vantor/app/CommandLine.h"
#include "vantor/app/ScriptFolderHistory.h"
#include "vantor/app/StartupSettings.h"
#include "vantor/app/WindowTitles.h"

namespace vantor::app {
namespace {

using common::CMemorySettingsStore;
using common::kVantorKey;

// One row of the timer table: whether TimerInterval is written at all, the number written, and the
// interval ReadStartupSettings must return.
struct STimerCase {
    bool present;
    std::uint32_t stored;
    std::uint32_t expected;
};

class TimerIntervalTest : public ::testing::TestWithParam<STimerCase> {};

TEST_P(TimerIntervalTest, StoredPeriodIsUsedWithAFloorOfTenMilliseconds) {
    CMemorySettingsStore store;
    if (GetParam().present) store.WriteNumber(kVantorKey, "TimerInterval", GetParam().stored);
    EXPECT_EQ(ReadStartupSettings(store).timerInterval, GetParam().expected);
}

// The rows give the rule: a missing value or anything below 10 reads as 10, values of 10 and above
// pass through, and 0xFFFFFFFF is capped at 0x7FFFFFFF, the largest signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(Clamps, TimerIntervalTest,
                         ::testing::Values(STimerCase{false, 0, 10}, STimerCase{true, 0, 10},
                                           STimerCase{true, 5, 10}, STimerCase{true, 9, 10},
                                           STimerCase{true, 10, 10}, STimerCase{true, 250, 250},
                                           STimerCase{true, 0xFFFFFFFFu, 0x7FFFFFFFu}),
                         [](const auto& info) {
                             // Parameterised test names must be unique, so each stored number
                             // appears once and only one row is missing, giving names such as
                             // Stored250 and Missing.
                             return info.param.present ? "Stored" + std::to_string(info.param.stored)
                                                       : std::string("Missing");
                         });

// The value must be stored as a number: the text "250" is not parsed, so the reader falls back to
// the 10 ms floor as if nothing were stored.
TEST(StartupSettingsTest, TimerIntervalStoredAsTextReadsAsMissing) {
    CMemorySettingsStore store;
    store.WriteText(kVantorKey, "TimerInterval", "250");
    EXPECT_EQ(ReadStartupSettings(store).timerInterval, 10u);
}

// First checks the defaults from an empty store, then writes every value and reads again.
TEST(StartupSettingsTest, ReadsEveryStartupValue) {
    CMemorySettingsStore store;
    SStartupSettings empty = ReadStartupSettings(store);
    EXPECT_EQ(empty.scriptFolder, "");
    EXPECT_FALSE(empty.lockTraceCell);
    EXPECT_FALSE(empty.restoreSession);
    EXPECT_FALSE(empty.reloadLastFile);
    EXPECT_EQ(empty.lastFile, "");

    // The script folder comes from ScriptPath0, the head of the list that CScriptFolderHistory
    // keeps.
    store.WriteText(kVantorKey, "ScriptPath0", "/ecu/scripts");
    // Written as 2, not 1, and it still reads true, so the flag is not tested for equality with 1.
    store.WriteNumber(kVantorKey, "LockTraceCell", 2);
    store.WriteNumber(kVantorKey, "bRESTORESESSION", 1);
    store.WriteNumber(kVantorKey, "bLASTFILE", 1);
    store.WriteText(kVantorKey, "LastFile", "/cal/a.cal");
    SStartupSettings s = ReadStartupSettings(store);
    EXPECT_EQ(s.scriptFolder, "/ecu/scripts");
    EXPECT_TRUE(s.lockTraceCell);
    EXPECT_TRUE(s.restoreSession);
    EXPECT_TRUE(s.reloadLastFile);
    EXPECT_EQ(s.lastFile, "/cal/a.cal");
}

// ---- recent script folders ----

class ScriptFolderHistoryTest : public ::testing::Test {
  protected:
    // Writes folders[i] under the history's own value name for i, so a test can seed the store
    // before Load.
    void Store(const std::vector<std::string>& folders) {
        for (std::size_t i = 0; i < folders.size(); ++i)
            store.WriteText(kVantorKey, CScriptFolderHistory::ValueName(static_cast<int>(i)), folders[i]);
    }
    // Reads back the first count numbered values in index order, for comparison with what Save
    // should have written.
    std::vector<std::string> Stored(int count) const {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(store.ReadText(kVantorKey, CScriptFolderHistory::ValueName(i)));
        return out;
    }
    CMemorySettingsStore store;
    CScriptFolderHistory history;
};

TEST_F(ScriptFolderHistoryTest, ValueNamesAreNumberedFromZero) {
    EXPECT_EQ(CScriptFolderHistory::ValueName(0), "ScriptPath0");
    EXPECT_EQ(CScriptFolderHistory::ValueName(12), "ScriptPath12");
}

// ScriptPath1 is missing and ScriptPath13 lies past index 12, so Load skips the gap instead of
// stopping at it and yields /a, /c, /m.
TEST_F(ScriptFolderHistoryTest, LoadKeepsNonEmptyValuesInOrderUpToTwelve) {
    store.WriteText(kVantorKey, "ScriptPath0", "/a");
    store.WriteText(kVantorKey, "ScriptPath2", "/c");
    store.WriteText(kVantorKey, "ScriptPath12", "/m");
    store.WriteText(kVantorKey, "ScriptPath13", "/n");
    history.Load(store);
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"/a", "/c", "/m"}));
}

// Promoting /c at index 2 swaps it with the head, so /a lands at index 2 instead of everything
// shifting: /a,/b,/c,/d becomes /c,/b,/a,/d.
TEST_F(ScriptFolderHistoryTest, FolderAlreadyListedSwapsWithTheHead) {
    Store({"/a", "/b", "/c", "/d"});
    history.Load(store);
    history.Promote("/c");
    history.Save(store);
    EXPECT_EQ(Stored(4), (std::vector<std::string>{"/c", "/b", "/a", "/d"}));
}

TEST_F(ScriptFolderHistoryTest, ChoosingTheHeadAgainChangesNothing) {
    Store({"/a", "/b"});
    history.Load(store);
    history.Promote("/a");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"/a", "/b"}));
}

// An unknown folder goes in at index 0 and the others move down one, so Save writes three values.
TEST_F(ScriptFolderHistoryTest, NewFolderGoesToTheHeadAndOthersMoveDown) {
    Store({"/a", "/b"});
    history.Load(store);
    history.Promote("/new");
    history.Save(store);
    EXPECT_EQ(Stored(3), (std::vector<std::string>{"/new", "/a", "/b"}));
}

// The list holds six: adding /7 to six entries pushes /6 off the end, and the store holds exactly
// the new six.
TEST_F(ScriptFolderHistoryTest, SeventhDistinctFolderDropsTheOldest) {
    Store({"/1", "/2", "/3", "/4", "/5", "/6"});
    history.Load(store);
    history.Promote("/7");
    history.Save(store);
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"/7", "/1", "/2", "/3", "/4", "/5"}));
    EXPECT_EQ(Stored(6), history.Entries());
}

// Save writes only indices 0 to 5; the old values at 6 and 7 remain in the store unchanged.
TEST_F(ScriptFolderHistoryTest, AtMostSixValuesAreWrittenAndHigherOnesAreLeftAlone) {
    Store({"/1", "/2", "/3", "/4", "/5", "/6", "/old7", "/old8"});
    history.Load(store);
    history.Promote("/new");
    history.Save(store);
    EXPECT_EQ(Stored(8), (std::vector<std::string>{"/new", "/1", "/2", "/3", "/4", "/5", "/old7", "/old8"}));
}

// An empty path is ignored even when the history is empty.
TEST_F(ScriptFolderHistoryTest, EmptyFolderIsNeverAdded) {
    history.Promote("");
    EXPECT_TRUE(history.Entries().empty());
}

// ---- command line ----

struct SCommandLineCase {
    // The argument list as ParseCommandLine receives it, then the expected file and flags; connect
    // defaults to false so most rows leave it out.
    std::vector<std::string> args;
    std::string file;
    bool restarted;
    bool connect = false;
};

class CommandLineTest : public ::testing::TestWithParam<SCommandLineCase> {};

TEST_P(CommandLineTest, FirstArgumentThatIsNoSwitchNamesTheFile) {
    const SCommandLine cmd = ParseCommandLine(GetParam().args);
    EXPECT_EQ(cmd.file, GetParam().file);
    EXPECT_EQ(cmd.restarted, GetParam().restarted);
    EXPECT_EQ(cmd.connect, GetParam().connect);
}

// Rows: the first argument not starting with '-' is the file and later ones are ignored; unknown
// switches like -x are skipped; "--" makes the next argument a file even when it starts with '-';
// a lone "-" is a file; --Restart and --connect set their flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(SCommandLineCase{{}, "", false}, SCommandLineCase{{"/cal/a.cal"}, "/cal/a.cal", false},
                      SCommandLineCase{{"--Restart"}, "", true},
                      SCommandLineCase{{"--Restart", "/cal/a.cal"}, "/cal/a.cal", true},
                      SCommandLineCase{{"-x", "--unknown", "b.cal", "c.cal"}, "b.cal", false},
                      SCommandLineCase{{"--", "-odd.cal"}, "-odd.cal", false},
                      SCommandLineCase{{"-"}, "-", false}, SCommandLineCase{{"--connect"}, "", false, true},
                      SCommandLineCase{{"--", "--connect"}, "--connect", false, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---- titles ----

TEST(WindowTitlesTest, StartupTitleIsProductVersionAndBuildStamp) {
    // The two-argument form uses the date and time strings as given; the no-argument form uses
    // this build's stamp, so it is checked only by shape.
    EXPECT_EQ(StartupTitle("Dec 15 2026", "02:30:00"), "Vantor 2.7.0 [Dec 15 2026 02:30:00]");
    // This build's stamp, as the compiler spells date and time.
    EXPECT_TRUE(std::regex_match(
        StartupTitle(),
        std::regex(R"(Vantor 2\.7\.0 \[[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\])")))
        << StartupTitle();
}

// The name is padded on the left to 32 characters: DEMO gets 28 spaces, a 32-character name gets
// none, and a 40-character name is kept whole, not cut.
TEST(WindowTitlesTest, FileLoadedTitleRightAlignsInThirtyTwoCharacters) {
    EXPECT_EQ(FileLoadedTitle("DEMO"),
              std::string("Vantor - File Loaded : ") + std::string(28, ' ') + "DEMO");
    const std::string full(32, 'X');
    EXPECT_EQ(FileLoadedTitle(full), "Vantor - File Loaded : " + full);
    const std::string longer(40, 'Y');
    EXPECT_EQ(FileLoadedTitle(longer), "Vantor - File Loaded : " + longer);
}

// TitleFromBytes stops at the first zero byte or at the given length, whichever comes first, and
// gives an empty string for a null pointer.
TEST(WindowTitlesTest, TitleBytesEndAtTheFirstZero) {
    const unsigned char bytes[] = {'A', 'B', 0, 'C'};
    EXPECT_EQ(TitleFromBytes(bytes, 4), "AB");
    const unsigned char full[] = {'A', 'B', 'C'};
    EXPECT_EQ(TitleFromBytes(full, 3), "ABC");
    EXPECT_EQ(TitleFromBytes(nullptr, 3), "");
}

}  // namespace
}  // namespace vantor::app
