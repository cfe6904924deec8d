// The scope's CSV file: a saved file loads back (inactive and unnamed channels skipped), header
// errors with their texts, bounds and refused numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "vantor/live/scope/ScopeCsv.h"

namespace vantor::live {
namespace {

// Tests write a recorder's frames as CSV text and load them back through both the file and the
// text entry points. TempPath makes a fresh folder under the system temp directory, named by a
// random number, so a run does not meet a file left by an earlier one. Name gives the saving
// recorder and each loading one the same channel names, because the columns of a loaded file are
// checked against the recorder's names. The checks cover the header and frame lines, the exact
// error messages, the frame limit and an empty file stopping a replay.
std::filesystem::path TempPath(const std::string& name) {
    std::random_device rd;
    const auto folder = std::filesystem::temp_directory_path() / ("scope_csv_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    return folder / name;
}

void Name(CScopeRecorder& r) {
    r.SetName(0, "Speed");
    r.SetName(1, "Unused");  // named, never appended: inactive
    r.SetName(3, "Throttle");
    r.SetName(5, "Lambda");
}

TEST(ScopeCsv, SavedFileLoadsBackWithInactiveAndUnnamedChannels) {
    std::int64_t now = 0;
    CScopeRecorder r;
    r.SetClock([&now] { return now; });
    Name(r);
    r.Record();
    for (int f = 0; f < 200; ++f) {
        r.Append(f * 0.25, 0);
        r.Append(-f, 2);  // active, unnamed: not saved
        r.Append(f % 7 == 0 ? 100.5 : 3.125, 3);
        r.Append(0.875, 5);
        now += 7;
        r.AdvanceFrame();
    }
    r.Stop();
    const std::string text = ScopeCsvText(r);
    // Only channels that have both a name and samples become columns, in channel order. Channel 1
    // has no samples and channel 2 has no name.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Time,Speed,Throttle,Lambda\n");
    // Frame 1 is at 7 ms with Speed 0.25, Throttle 3.125 (1 is not a multiple of 7) and Lambda
    // 0.875, each written with six decimals.
    EXPECT_NE(text.find("\n7,0.250000,3.125000,0.875000\n"), std::string::npos);

    auto path = TempPath("run");
    std::string error;
    ASSERT_TRUE(SaveScopeCsv(r, path, &error)) << error;
    // SaveScopeCsv adds the .csv extension to a path given without one and changes the caller's
    // path to match.
    EXPECT_EQ(path.filename(), "run.csv");

    CScopeRecorder back;
    Name(back);
    back.Record();
    back.Pause();
    std::string message;
    ASSERT_TRUE(LoadScopeCsv(back, path, &message)) << message;
    EXPECT_EQ(back.State(), EScopeState::RecordingPaused) << "the state does not change";
    ASSERT_EQ(back.Count(), 200);
    for (int f = 0; f < 200; f += 13) {
        EXPECT_EQ(back.Time(f), r.Time(f));
        EXPECT_DOUBLE_EQ(back.Value(0, f), r.Value(0, f));
        EXPECT_DOUBLE_EQ(back.Value(3, f), r.Value(3, f));
        EXPECT_DOUBLE_EQ(back.Value(5, f), r.Value(5, f));
        // Channel 1 was not in the file, so each of its frames reads kNoValue and the channel
        // stays inactive.
        EXPECT_EQ(back.Value(1, f), kNoValue);
    }
    EXPECT_TRUE(back.Channel(0).active);
    EXPECT_FALSE(back.Channel(1).active);
    // And the loaded page saves the same file again.
    EXPECT_EQ(ScopeCsvText(back), text);
}

TEST(ScopeCsv, HeaderAndFrameErrors) {
    struct SCase {
        const char* text;
        const char* message;  // empty: loads
    };
    // A wrong case fails on the first column name, including an empty text. Speed comes before
    // Throttle on the recorder, so a file that lists Throttle first fails at Speed. Inf, NaN, an
    // extra field and a time of 99999999999 each reject the frame line. A file with only a Time
    // column still loads.
    const SCase cases[] = {
        {"time,Speed\n0,1\n", "The first column name is not = \"Time\". Actual name: time"},
        {"", "The first column name is not = \"Time\". Actual name: "},
        {"Time,Speed,Other\n0,1,2\n",
         "A Column Name in the file differs from the scope Name. Actual name: Other"},
        {"Time,Throttle,Speed\n",
         "A Column Name in the file differs from the scope Name. Actual name: Speed"},
        {"Time,Speed\n0,inf\n", "Line 2 of the file is not a scope frame."},
        {"Time,Speed\n0,nan\n", "Line 2 of the file is not a scope frame."},
        {"Time,Speed\n0,1,2\n", "Line 2 of the file is not a scope frame."},
        {"Time,Speed\n99999999999,1\n", "Line 2 of the file is not a scope frame."},
        {"Time,Speed\r\n0,1\r\n10,2\r\nend\r\n5,5\r\n", ""},
        {"Time\n0\n10\n", ""},
    };
    for (const SCase& c : cases) {
        CScopeRecorder r;
        Name(r);
        std::string message;
        const bool ok = LoadScopeCsvText(r, c.text, &message);
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.text;
        if (!ok) {
            EXPECT_EQ(message, c.message) << c.text;
            EXPECT_EQ(r.Count(), 0) << "nothing of the file is used";
        }
    }
    CScopeRecorder r;
    Name(r);
    std::string message;
    // Only 0,1 and 10,2 are read; the 5,5 after the "end" line is never reached.
    ASSERT_TRUE(LoadScopeCsvText(r, "Time,Speed\r\n0,1\r\n10,2\r\nend\r\n5,5\r\n", &message));
    EXPECT_EQ(r.Count(), 2) << "frames end at a line that does not start with a number";
}

TEST(ScopeCsv, AtMostEightyThousandFramesAndEmptyFileStopsReplay) {
    std::string text = "Time,Speed\n";
    // The 50 lines beyond kScopeFrames load without error but are cut off.
    for (int f = 0; f < kScopeFrames + 50; ++f) text += std::to_string(f) + ",1\n";
    CScopeRecorder r;
    Name(r);
    std::string message;
    ASSERT_TRUE(LoadScopeCsvText(r, text, &message)) << message;
    EXPECT_EQ(r.Count(), kScopeFrames);
    r.Play();
    EXPECT_EQ(r.State(), EScopeState::Replaying);
    // A header-only file loads as zero frames and moves a replaying recorder to Stopped.
    ASSERT_TRUE(LoadScopeCsvText(r, "Time,Speed\n", &message));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.State(), EScopeState::Stopped);
}

}  // namespace
}  // namespace vantor::live
