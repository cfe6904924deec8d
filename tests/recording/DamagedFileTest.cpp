// Damaged or hostile recordings give a clear message, never a crash or a huge allocation.
#include <gtest/gtest.h>

#include <functional>

#include "TestFiles.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using recording::CDataFile;
using testfiles::SBytes;

// A valid layout-0 recording of one 10/s channel and two laps, returned as its two files.
void ValidFiles(std::vector<std::uint8_t>& dtt, std::vector<std::uint8_t>& dtd, int rate = 10) {
    // One SPEED channel at 10 per second in layout 0 with an empty header. Each lap lasts 250
    // ticks, hundredths of a second, so 25 samples fall inside it and three 10-sample blocks hold
    // 30; lap 1's samples are all 7 and lap 2's all 8. Each block is 26 bytes, 6 before ten 2-byte
    // samples, so the data file is 156 bytes and lap 2 starts at byte 78.
    recording::SChannelDescriptor c;
    c.id = "SPEED";
    c.longName = "Speed";
    c.rate = rate;
    recording::CRecordingWriter writer(0, {}, {c});
    dtd.clear();
    for (int lap = 0; lap < 2; ++lap) {
        std::vector<std::vector<std::uint16_t>> samples{
            std::vector<std::uint16_t>(30, static_cast<std::uint16_t>(lap + 7))};
        const auto bytes = writer.EncodeLap(250, samples);
        dtd.insert(dtd.end(), bytes.begin(), bytes.end());
    }
    dtt = writer.HeaderFileBytes();
}

// One damage case: the change made to the header and data bytes, the stage expected to fail, and a
// fragment of the message LastError must then contain.
struct SDamage {
    const char* name;
    std::function<void(SBytes& dtt, SBytes& dtd)> damage;
    // "open", "channels", "laps", "data" (a lap's channel does not load) or "" when the file loads
    const char* failsAt;
    const char* message;  // part of the message
};

class DamagedFile : public ::testing::TestWithParam<SDamage> {};

// Walks the stages in order (open, channel table, lap table, then every lap's channels), each run
// only when all earlier ones succeeded; the stage named by failsAt must fail and all before it
// succeed. The final check also holds for the cases that load, since finding an empty message
// returns 0.
TEST_P(DamagedFile, GivesAClearMessage) {
    const SDamage& d = GetParam();
    SBytes dtt, dtd;
    ValidFiles(dtt.b, dtd.b);
    d.damage(dtt, dtd);
    testfiles::CTempFolder folder;
    testfiles::WriteFile(folder / "bad.dtt", dtt.b);
    testfiles::WriteFile(folder / "bad.dtd", dtd.b);
    CDataFile file;
    const std::string failsAt = d.failsAt;
    const bool opened = file.Open(folder / "bad", true);
    if (failsAt == "open") {
        EXPECT_FALSE(opened);
    } else {
        ASSERT_TRUE(opened) << file.LastError();
        const bool channels = file.LoadChannelTable();
        if (failsAt == "channels") {
            EXPECT_FALSE(channels);
        } else {
            ASSERT_TRUE(channels) << file.LastError();
            const bool laps = file.LoadLapTable();
            if (failsAt == "laps") {
                EXPECT_FALSE(laps);
            } else {
                ASSERT_TRUE(laps) << file.LastError();
                // Whatever loads, loads within bounds; a damaged lap gives nothing and says why.
                std::string loadError;
                // Laps count from 1 and channels from 0; only the first failing load's error is
                // kept.
                for (int lap = 1; lap <= file.LapCount(); ++lap)
                    for (int c = 0; c < file.ChannelCount(); ++c)
                        if (!file.LoadLapChannelByIndex(lap, c) && loadError.empty())
                            loadError = file.LastError();
                // A "data" case must leave CheckLapData false as well, while every other case must
                // load each lap channel with no error.
                if (failsAt == "data") {
                    EXPECT_NE(loadError.find(d.message), std::string::npos) << "message: " << loadError;
                    EXPECT_FALSE(file.CheckLapData());
                } else {
                    EXPECT_EQ(loadError, "");
                    EXPECT_TRUE(file.CheckLapData()) << file.LastError();
                }
            }
        }
    }
    EXPECT_NE(file.LastError().find(d.message), std::string::npos) << "message: " << file.LastError();
}

// Byte where the header file's lap table begins: the cases write its lap count at +105, lap 1's
// record at +128 and lap 2's at +256, with a record's block count at +0, its ticks at +14 and its
// data start at +115.
const std::size_t kLaps0 = 16384;

// Each case's name becomes its test name. Worked numbers: 85 channel entries of 12 bytes from byte
// 297 end at 1317, past the descriptors at 1315, while 84 end at 1305 and load; 0xFFFF reads as
// 65535 channels but as -1 laps; the 16383-byte header and the 16384 + 107 = 16491-byte one are
// the ends the messages name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        SDamage{"UnknownVersion", [](SBytes& h, SBytes&) { h.text(0, "Other 1.00"); }, "open",
                "only versions 0.00 and 0.01"},
        SDamage{"VersionTwo", [](SBytes& h, SBytes&) { h.text(0, "0.02"); }, "open",
                "Unknown recording version \"0.02\""},
        SDamage{"NotAVersion", [](SBytes& h, SBytes&) { h.text(0, "abcdef"); }, "open",
                "Unknown recording version"},
        SDamage{"HeaderCutShort", [](SBytes& h, SBytes&) { h.b.resize(200); }, "open", "incomplete"},
        // 72 used entries: more descriptors than fit before the lap table.
        SDamage{"TooManyChannels",
                [](SBytes& h, SBytes&) {
                    // The channel count is the 16-bit value at byte 291 and each entry's rate sits
                    // at +10; entries 1 to 71 get the rate of 10 that entry 0 already has.
                    h.u16(291, 72);
                    for (std::size_t i = 1; i < 72; ++i) h.u16(297 + 12 * i + 10, 10);
                },
                "channels", "at most 71"},
        // 85 entries would run into the descriptors at 1315.
        SDamage{"ChannelTableOverlapsTheDescriptors", [](SBytes& h, SBytes&) { h.u16(291, 85); }, "channels",
                "85 entries"},
        SDamage{"HugeChannelCount", [](SBytes& h, SBytes&) { h.u16(291, 0xFFFF); }, "channels", "65535"},
        SDamage{"ChannelTableCutShort",
                [](SBytes& h, SBytes&) {
                    // Sixty entries would end at 297 + 12 × 60 = 1017, past the 900 bytes kept.
                    h.u16(291, 60);
                    h.b.resize(900);
                },
                "channels", "cut short"},
        SDamage{"DescriptorsCutShort", [](SBytes& h, SBytes&) { h.b.resize(1400); }, "channels",
                "descriptors"},
        SDamage{"TooManyLaps", [](SBytes& h, SBytes&) { h.u16(kLaps0 + 105, 256); }, "laps", "at most 255"},
        SDamage{"NegativeLapCount", [](SBytes& h, SBytes&) { h.u16(kLaps0 + 105, 0xFFFF); }, "laps",
                "-1 laps"},
        SDamage{"LapRecordsCutShort", [](SBytes& h, SBytes&) { h.u16(kLaps0 + 105, 5); }, "laps",
                "cut short"},
        SDamage{"NegativeBlocks", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 128, 0xFFFFFFF0u); }, "laps",
                "damaged"},
        SDamage{"HugeTicks", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 128 + 14, 2000000000u); }, "laps",
                "damaged"},
        SDamage{"NegativeStart", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 128 + 115, 0x80000000u); }, "laps",
                "damaged"},
        SDamage{"NoLapTable", [](SBytes& h, SBytes&) { h.b.resize(kLaps0 - 1); }, "laps",
                "ends at byte 16383, before the end of its lap table at byte 16512"},
        SDamage{"HeaderEndsAtTheLapTable", [](SBytes& h, SBytes&) { h.b.resize(kLaps0); }, "laps",
                "bad.dtt is damaged: it ends at byte 16384"},
        SDamage{"HeadRecordCutShort", [](SBytes& h, SBytes&) { h.b.resize(kLaps0 + 107); }, "laps",
                "ends at byte 16491"},
        SDamage{"DescriptorRateDiffers", [](SBytes& h, SBytes&) { h.u16(1315 + 57, 20); }, "channels",
                "channel 0 (\"SPEED\") has a rate of 10 per second in the channel table but 20 in its "
                "descriptor"},
        SDamage{"StartBeyondData", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 128 + 115, 0x7FFFFFF0u); }, "data",
                "runs to byte 4294967332, past the end of the file at byte 156"},
        SDamage{"SecondLapBeyondData", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 256 + 115, 60); }, "data",
                "bad.dtd is damaged: the data of lap 2"},
        SDamage{"DataCutShort", [](SBytes&, SBytes& d) { d.b.resize(101); }, "data",
                "runs to byte 146, past the end of the file at byte 101"},
        SDamage{"DataFileEmpty", [](SBytes&, SBytes& d) { d.b.clear(); }, "data", "lap 1"},
        SDamage{"TicksBeyondBlocks",
                [](SBytes& h, SBytes&) {
                    // One block of 10 samples at 10 per second covers 100 ticks, far short of 950.
                    h.u32(kLaps0 + 128, 1);
                    h.u32(kLaps0 + 128 + 14, 950);
                },
                "data", "lap 1 lasts 950 ticks but its record counts 1 block"},
        // These load.
        // Unused entries after the used ones: the table may fill all of its room up to the descriptors.
        SDamage{"UnusedEntriesUpToTheDescriptors", [](SBytes& h, SBytes&) { h.u16(291, 84); }, "", ""},
        SDamage{"LapTicksZero", [](SBytes& h, SBytes&) { h.u32(kLaps0 + 128 + 14, 0); }, "", ""},
        SDamage{"DataFileLongerThanItsLaps", [](SBytes&, SBytes& d) { d.b.resize(1000); }, "", ""}),
    [](const ::testing::TestParamInfo<SDamage>& info) { return std::string(info.param.name); });

// The rate is written into both the channel table entry and the descriptor so the two agree; 3 and
// 7 leave a remainder from 100, and 200 is above it. Only Open runs before the load.
TEST(DamagedFile, RatesThatDoNotDivideAHundredCannotBeLoaded) {
    for (int rate : {3, 200, 7}) {
        SBytes dtt, dtd;
        ValidFiles(dtt.b, dtd.b);
        dtt.u16(297 + 10, static_cast<std::uint16_t>(rate));
        dtt.u16(1315 + 57, static_cast<std::uint16_t>(rate));
        testfiles::CTempFolder folder;
        testfiles::WriteFile(folder / "bad.dtt", dtt.b);
        testfiles::WriteFile(folder / "bad.dtd", dtd.b);
        CDataFile file;
        ASSERT_TRUE(file.Open(folder / "bad", true));
        EXPECT_EQ(file.LoadLapChannelByIndex(1, 0), nullptr) << rate;
        EXPECT_NE(file.LastError().find("does not divide 100"), std::string::npos) << file.LastError();
    }
}

// Only the samples inside a lap's ticks must be in the file: the data file may end inside the last block.
TEST(DamagedFile, ShortDataIsDamagedOnlyWhereItIsShort) {
    SBytes dtt, dtd;
    ValidFiles(dtt.b, dtd.b);
    // Two laps of 250 ticks, three 26-byte blocks each: the second lap's last block starts at byte 130, and
    // its 5 samples inside the lap end at byte 146.
    testfiles::CTempFolder folder;
    testfiles::WriteFile(folder / "cut.dtt", dtt.b);
    // At 146 bytes every sample inside lap 2 is present, and one byte fewer cuts its last one.
    // Values hold one entry per tick, so index 249 of lap 1 and 240 of lap 2 lie in each lap's
    // last block.
    for (std::size_t size : {146u, 145u}) {
        dtd.b.resize(size);
        testfiles::WriteFile(folder / "cut.dtd", dtd.b);
        CDataFile file;
        ASSERT_TRUE(file.Open(folder / "cut", true));
        const auto first = file.LoadLapChannelByIndex(1, 0);
        ASSERT_TRUE(first) << file.LastError();
        EXPECT_EQ(first->values[249], 7.0f);
        const auto second = file.LoadLapChannelByIndex(2, 0);
        if (size == 146) {
            ASSERT_TRUE(second) << file.LastError();
            EXPECT_EQ(second->values[240], 8.0f);
            EXPECT_TRUE(file.CheckLapData()) << file.LastError();
        } else {
            EXPECT_FALSE(second);
            EXPECT_NE(file.LastError().find("runs to byte 146, past the end of the file at byte 145"),
                      std::string::npos)
                << file.LastError();
            EXPECT_FALSE(file.CheckLapData());
            EXPECT_NE(file.LastError().find("lap 2"), std::string::npos) << file.LastError();
        }
    }
}

// A download that streams rows ends each lap's last row after the samples inside the lap, so the data file
// ends there. Read at full-block offsets, the later channels of that row lie past the end: their samples
// read as zero, the lap is not damaged; only a row cut shorter than the streamed one is.
TEST(DamagedFile, AStreamedLastRowAtTheEndOfTheDataFileIsNotDamaged) {
    // FAST at 100 per second and SLOW at 10 fill rows of 206 and 26 bytes; the 250-tick lap takes
    // three rows, the last streamed with only the 50 and 5 samples inside the lap, 106 and 16
    // bytes.
    recording::SChannelDescriptor fast, slow;
    fast.id = "FAST";
    fast.longName = "Fast";
    fast.rate = 100;
    slow.id = "SLOW";
    slow.longName = "Slow";
    slow.rate = 10;
    recording::CRecordingWriter writer(0, {}, {fast, slow});
    const std::vector<std::vector<std::uint16_t>> samples = {std::vector<std::uint16_t>(300, 11),
                                                             std::vector<std::uint16_t>(30, 22)};
    const std::vector<std::uint8_t> dtd = writer.EncodeStreamedLap(250, 3, samples);
    const std::size_t full = (6 + 200) + (6 + 20);
    ASSERT_EQ(dtd.size(), 2 * full + (6 + 100) + (6 + 10));
    testfiles::CTempFolder folder;
    testfiles::WriteFile(folder / "streamed.dtt", writer.HeaderFileBytes());
    for (std::size_t size : {dtd.size(), dtd.size() - 1}) {
        testfiles::WriteFile(folder / "streamed.dtd",
                             {dtd.begin(), dtd.begin() + static_cast<std::ptrdiff_t>(size)});
        CDataFile file;
        ASSERT_TRUE(file.Open(folder / "streamed", true));
        const auto slowLap = file.LoadLapChannelByIndex(1, 1);
        // Slow values up to tick 199 come from the two full rows; from tick 200 the slow chunk,
        // read at its full-row offset of 2 × 232 + 206 = 670, lies past the file's end at 586.
        if (size == dtd.size()) {
            ASSERT_TRUE(slowLap) << file.LastError();
            EXPECT_EQ(slowLap->values[0], 22.0f);
            EXPECT_EQ(slowLap->values[190], 22.0f);
            EXPECT_EQ(slowLap->values[200], 0.0f);  // its chunk of the last row lies past the end
            const auto fastLap = file.LoadLapChannelByIndex(1, 0);
            ASSERT_TRUE(fastLap) << file.LastError();
            EXPECT_EQ(fastLap->values[249], 11.0f);
            EXPECT_TRUE(file.CheckLapData()) << file.LastError();
        } else {
            // One byte fewer cuts the last row's fast chunk below its streamed length, and that is
            // damage.
            EXPECT_FALSE(slowLap);
            EXPECT_NE(file.LastError().find("past the end of the file"), std::string::npos)
                << file.LastError();
            EXPECT_FALSE(file.CheckLapData());
        }
    }
}

TEST(DamagedFile, MissingHeaderFile) {
    // Without a header file Open fails with a message, and each later load on the unopened file
    // fails too.
    testfiles::CTempFolder folder;
    CDataFile file;
    EXPECT_FALSE(file.Open(folder / "absent", true));
    EXPECT_FALSE(file.LastError().empty());
    EXPECT_FALSE(file.LoadLapTable());
    EXPECT_FALSE(file.LoadChannelTable());
    EXPECT_EQ(file.LoadLapChannelByIndex(1, 0), nullptr);
}

}  // namespace
