// The reader against recordings laid out byte by byte here, without the writer, so that a mistake shared
// by writer and reader cannot hide.
#include <gtest/gtest.h>

#include <cmath>

#include "TestFiles.h"
#include "common/UserInteraction.h"
#include "recording/DataFile.h"

namespace {

using recording::CDataFile;
using testfiles::SBytes;

// Layout 0 (empty identification): channels SPEED (10/s, gain 0.5, offset 1), RAW (1/s, signed),
// CAL (2/s, Off2 2 so values are halved) and one unused entry; two laps: 250 ticks over 3 blocks, then
// 100 ticks over 1 block.
constexpr std::size_t kBlock0 = (6 + 20) + (6 + 2) + (6 + 4);

// Raw SPEED word for sample k of a lap: lap 0 gives 2, 12, 22 … 242 for k = 0..24, and lap 1 adds
// 1000. With gain 0.5 and offset 1, k = 1 reads back as 12 × 0.5 + 1 = 7.
std::uint16_t SpeedRaw(int lap, int k) { return static_cast<std::uint16_t>(1000 * lap + 10 * k + 2); }
// One RAW word per block, because RAW runs at 1/s. Lap 0's three blocks hold 0xFFFF, 0x0001 and
// 0x8000, which the signed test expects as -1, 1 and -32768. Lap 1 has a single block holding 5.
std::uint16_t RawSample(int lap, int block) {
    const std::uint16_t raws[2][3] = {{0xFFFF, 0x0001, 0x8000}, {0x0005, 0, 0}};
    return raws[lap][block];
}
// Raw CAL word: k = 0..4 gives 10, 20, 30, 40, 50 in lap 0. Off2 of 2 halves them, so k = 0 reads
// 5.
std::uint16_t CalRaw(int lap, int k) { return static_cast<std::uint16_t>(100 * lap + 10 * (k + 1)); }

// Lays out the header at fixed offsets: identification at 0, 12-byte channel-table entries from
// 297 (ID at +4, rate at +10), 210-byte descriptors from 1315, the lap count at 16384 + 105 and
// 128-byte lap records from 16384 + 128. The data file is then filled block by block to match.
void WriteLayout0(const std::filesystem::path& base) {
    SBytes h;
    // Header length is the lap-table offset plus a 128-byte part plus one 128-byte record per lap
    // (2 here), the same size rule the round-trip test checks.
    h.pad(16384 + 128 + 2 * 128);
    h.text(0, std::string(40, ' '));  // identification all spaces: trimmed to empty, version code 0
    h.text(40, "hidden");
    h.u32(140, 1700000000);
    h.text(151, "Club Race     ");
    h.text(171, "SNETTXXX");  // 8 characters: the last is cut by the forced NUL
    h.text(179, "V12");
    h.text(184, "ABCDEFGHIJKL");
    h.text(196, "Snetterton");
    h.text(231, "notes here  ");
    // Four entries are counted, including the unused XX entry with rate 0, which the reader is
    // expected to drop (ChannelCount 3).
    h.u16(291, 4);
    const char* ids[] = {"SPEED ", "RAW   ", "CAL   ", "XX    "};
    const int rates[] = {10, 1, 2, 0};
    for (int i = 0; i < 4; ++i) {
        h.text(297 + 12 * i + 4, ids[i]);
        h.u16(297 + 12 * i + 10, static_cast<std::uint16_t>(rates[i]));
    }
    // Writes one 210-byte descriptor. The constant values at +50, +60, +64, +172, +190, +194 and
    // +198 are the same for every channel, so the channel-table test can see each field read from
    // its own offset.
    const auto descriptor = [&](int i, const std::string& id, bool isSigned, const std::string& name,
                                int rate, int decimals, float offset, float gain, float off2, float gain2,
                                const std::string& unit) {
        const std::size_t d = 1315 + 210 * static_cast<std::size_t>(i);
        h.text(d, id);
        h.u8(d + 20, isSigned ? 1 : 0);
        h.text(d + 21, name);
        h.u32(d + 50, 0x12345678);
        h.u16(d + 57, static_cast<std::uint16_t>(rate));
        h.u8(d + 59, static_cast<std::uint8_t>(decimals));
        h.f32(d + 60, 250.0f);
        h.f32(d + 64, -5.0f);
        h.u8(d + 172, 3);
        h.f32(d + 174, offset);
        h.f32(d + 178, gain);
        h.f32(d + 182, off2);
        h.f32(d + 186, gain2);
        h.f32(d + 190, 300.0f);
        h.f32(d + 194, 0.0f);
        h.u16(d + 198, 0xBEEF);
        h.text(d + 200, unit);
    };
    // Decimals 9 is written here and read back as 7. The space-padded unit is read back trimmed to
    // "Km/h".
    descriptor(0, "SPEED", false, "Speed", 10, 9, 1.0f, 0.5f, 0.0f, 0.0f, "Km/h      ");
    descriptor(1, "RAW", true, "Raw Signed", 1, 0, 0.0f, 1.0f, 0.0f, 0.0f, "Bits");
    descriptor(2, "CAL", false, "Calibrated", 2, 2, 0.0f, 1.0f, 2.0f, 0.0f, "Volts");
    h.u16(16384 + 105, 2);
    // Blocks are ticks rounded up to whole hundreds: 250 ticks need 3 blocks and 100 ticks need 1.
    const int blocks[] = {3, 1}, ticks[] = {250, 100};
    std::uint32_t start = 0;
    SBytes d;
    for (int lap = 0; lap < 2; ++lap) {
        // Lap record: block count at +0, the lap index in the three 16-bit fields at +6, +8 and
        // +10, ticks at +14, and the start at +115 counted in 16-bit words.
        const std::size_t r = 16384 + 128 + 128 * static_cast<std::size_t>(lap);
        h.u32(r, static_cast<std::uint32_t>(blocks[lap]));
        h.u16(r + 6, static_cast<std::uint16_t>(lap));
        h.u16(r + 8, static_cast<std::uint16_t>(lap));
        h.u16(r + 10, static_cast<std::uint16_t>(lap));
        h.u32(r + 14, static_cast<std::uint32_t>(ticks[lap]));
        h.u32(r + 115, start);
        for (int b = 0; b < blocks[lap]; ++b) {
            // Each block is a row of chunks, one per used channel: a 6-byte header (block, lap,
            // channel) and then rate words. Chunks run 26 + 8 + 10 = 44 bytes, which is kBlock0.
            // The start is in words, so it is doubled to get bytes.
            std::size_t at = start * 2 + kBlock0 * static_cast<std::size_t>(b);
            for (int c = 0; c < 3; ++c) {
                d.u16(at, static_cast<std::uint16_t>(b));
                d.u16(at + 2, static_cast<std::uint16_t>(lap));
                d.u16(at + 4, static_cast<std::uint16_t>(c));
                at += 6;
                for (int j = 0; j < rates[c]; ++j, at += 2) {
                    // Sample index within the lap: block b, slot j gives b × rate + j. SPEED block
                    // 2, slot 4 gives k = 24, the lap's last sample.
                    const int k = b * rates[c] + j;
                    d.u16(at, c == 0 ? SpeedRaw(lap, k) : c == 1 ? RawSample(lap, b) : CalRaw(lap, k));
                }
            }
        }
        // Advances by the lap's size in words: lap 0 is 3 × 44 / 2 = 66, so lap 1 starts at word
        // 66, byte 132.
        start += static_cast<std::uint32_t>(blocks[lap] * kBlock0 / 2);
    }
    std::filesystem::path dtt = base, dtd = base;
    dtt += ".dtt";
    dtd += ".dtd";
    testfiles::WriteFile(dtt, h.b);
    testfiles::WriteFile(dtd, d.b);
}

// Each test gets its own folder holding layout 0 as "race". It is opened with the second argument
// true, unlike the writing test, which opens without it. Both tables are loaded before any lap
// lookup.
class ReaderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        base = folder / "race";
        WriteLayout0(base);
        ASSERT_TRUE(file.Open(base, true)) << file.LastError();
        ASSERT_TRUE(file.LoadChannelTable()) << file.LastError();
        ASSERT_TRUE(file.LoadLapTable()) << file.LastError();
    }
    testfiles::CTempFolder folder;
    std::filesystem::path base;
    CDataFile file;
};

// Forty spaces trim to an empty identification, which selects version 0 with descriptors at 1315
// and the lap table at 16384. Texts come back trimmed, and fixed-length fields lose their last
// character: 8 track characters read as 7 and 12 driver characters read as 11.
TEST_F(ReaderFixture, EmptyIdentificationSelectsTheFirstLayoutAndCleansTheHeader) {
    EXPECT_EQ(file.Layout().versionCode, 0);
    EXPECT_EQ(file.Layout().descriptorsOffset, 1315u);
    EXPECT_EQ(file.Layout().lapTableOffset, 16384u);
    const recording::SHeaderInfo h = file.HeaderInfo();
    EXPECT_EQ(h.identification, "");
    EXPECT_EQ(h.hiddenText, "hidden");
    EXPECT_EQ(h.dateTime, 1700000000);
    EXPECT_EQ(h.event, "Club Race");
    EXPECT_EQ(h.trackName, "SNETTXX");
    EXPECT_EQ(h.vehicle, "V12");
    EXPECT_EQ(h.driver, "ABCDEFGHIJK");
    EXPECT_EQ(h.place, "Snetterton");
    EXPECT_EQ(h.notes, "notes here");
    // the cleaned header keeps NULs where the spaces were
    EXPECT_EQ(file.Header()[151 + 9], 0);
    // Byte 39 is the last of the 40 identification spaces.
    EXPECT_EQ(file.Header()[39], 0);
}

// SPEED's chunk is 6 + 20 = 26 bytes, so RAW starts at 26. RAW's is 6 + 2 = 8 bytes, so CAL starts
// at 34.
TEST_F(ReaderFixture, ChannelTableKeepsUsedEntriesWithTheirChunkOffsets) {
    ASSERT_EQ(file.ChannelCount(), 3);
    EXPECT_EQ(file.BlockSize(), kBlock0);
    EXPECT_EQ(file.GetChannelId(0), "SPEED");
    std::string out;
    EXPECT_EQ(file.GetChannelLongName(2, &out), "Calibrated");
    EXPECT_EQ(out, "Calibrated");
    EXPECT_EQ(file.Channel(1).chunkOffset, 26u);
    EXPECT_EQ(file.Channel(2).chunkOffset, 34u);
    EXPECT_EQ(file.Channel(0).decimals, 7);  // 9 is read as 7
    EXPECT_EQ(file.Channel(0).unit, "Km/h");
    EXPECT_EQ(file.Channel(0).attribute50, 0x12345678);
    // attribute198 is read as a signed 16-bit value, so 0xBEEF comes back negative.
    EXPECT_EQ(file.Channel(0).attribute198, static_cast<std::int16_t>(0xBEEF));
    EXPECT_FLOAT_EQ(file.Channel(0).upper, 250.0f);
    EXPECT_FLOAT_EQ(file.Channel(0).lower, -5.0f);
    EXPECT_TRUE(file.Channel(1).IsSigned());
    // Long-name lookup ignores case but needs the whole name: "raw signed" finds index 1, while
    // "Raw" finds nothing.
    EXPECT_EQ(file.GetChannelIndexByLongName("raw signed"), 1);
    EXPECT_EQ(file.GetChannelIndexByLongName("Raw"), -1);
    EXPECT_EQ(file.FindSpeedChannel(), 0);
}

TEST_F(ReaderFixture, LapTableLookups) {
    ASSERT_EQ(file.LapCount(), 2);
    // Lap ids are 1-based: id 1 is index 0 and id 2 is index 1, while ids 0 and 3 give -1. Loading
    // id 3 likewise returns null.
    EXPECT_EQ(file.FindLapIndex(1), 0);
    EXPECT_EQ(file.FindLapIndex(2), 1);
    EXPECT_EQ(file.FindLapIndex(3), -1);
    EXPECT_EQ(file.FindLapIndex(0), -1);
    EXPECT_EQ(file.GetFastestLap(), 1);
    EXPECT_EQ(file.LoadLapChannelByIndex(3, 0), nullptr);
}

// Values are resampled to 100/s (rate 100, step 1). values holds 300 entries, three blocks of 100,
// while Count is the lap's 250 ticks. SPEED sample k lands at index 10k: value(0) = 2 × 0.5 + 1 =
// 2 and value(24) = 242 × 0.5 + 1 = 122.
TEST_F(ReaderFixture, TenPerSecondChannelOverTwoHundredFiftyTicks) {
    const auto lap = file.LoadLapChannelByIndex(1, 0);
    ASSERT_TRUE(lap);
    EXPECT_EQ(lap->Count(), 250u);
    EXPECT_EQ(lap->values.size(), 300u);
    EXPECT_EQ(lap->step, 1);
    EXPECT_EQ(lap->descriptor.rate, 100);
    EXPECT_EQ(lap->key, "SPEED");
    const auto value = [](int k) { return static_cast<float>(SpeedRaw(0, k)) * 0.5f + 1.0f; };
    for (int k = 0; k <= 24; ++k) EXPECT_EQ(lap->values[10 * k], value(k)) << k;
    // between samples: the mean of both neighbours, constant
    for (int i = 1; i < 10; ++i) EXPECT_EQ(lap->values[230 + i], (value(23) + value(24)) / 2) << i;
    // after the last sample of the lap: that sample
    for (int i = 241; i < 250; ++i) EXPECT_EQ(lap->values[i], value(24)) << i;
    EXPECT_EQ(lap->minimum, value(0));
    EXPECT_EQ(lap->maximum, value(24));
}

TEST_F(ReaderFixture, SignedAndCalibratedChannels) {
    const auto raw = file.LoadLapChannelByIndex(1, 1);
    ASSERT_TRUE(raw);
    // RAW samples sit at 0, 100 and 200. Index 50 is the mean of -1 and 1, which is 0, and index
    // 150 is the mean of 1 and -32768, which is -16383.5. After 200 the last sample holds through
    // 249.
    EXPECT_EQ(raw->values[0], -1.0f);
    EXPECT_EQ(raw->values[100], 1.0f);
    EXPECT_EQ(raw->values[200], -32768.0f);
    EXPECT_EQ(raw->values[50], 0.0f);
    EXPECT_EQ(raw->values[150], -16383.5f);
    EXPECT_EQ(raw->values[249], -32768.0f);
    EXPECT_EQ(raw->minimum, -32768.0f);
    EXPECT_EQ(raw->maximum, 1.0f);

    // Gain2 = 0 and Off2 = 2: half of raw x Gain + Offset
    const auto cal = file.LoadLapChannelByIndex(1, 2);
    ASSERT_TRUE(cal);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(cal->values[50 * k], CalRaw(0, k) / 2.0f);
    // CAL samples sit every 50 ticks. Index 25 is the mean of 10/2 and 20/2, which is 7.5.
    EXPECT_EQ(cal->values[25], (CalRaw(0, 0) + CalRaw(0, 1)) / 4.0f);
    EXPECT_EQ(cal->values[249], CalRaw(0, 4) / 2.0f);

    const auto second = file.LoadLapChannelByIndex(2, 1);
    ASSERT_TRUE(second);
    // Lap 2 has one RAW sample of 5, held across all 100 ticks.
    EXPECT_EQ(second->Count(), 100u);
    EXPECT_EQ(second->values[0], 5.0f);
    EXPECT_EQ(second->values[99], 5.0f);
}

// With the .dtd removed, Open still succeeds and the lap loads, but it holds zeros. The failure
// goes once through the interaction object, with text, caption and error icon.
TEST_F(ReaderFixture, MissingDataFileLeavesZerosAndTellsTheUser) {
    std::filesystem::path dtd = base;
    dtd += ".dtd";
    std::filesystem::remove(dtd);
    common::CScriptedInteraction ui;
    CDataFile other(&ui);
    ASSERT_TRUE(other.Open(base, true));
    const auto lap = other.LoadLapChannelByIndex(1, 0);
    ASSERT_TRUE(lap);
    EXPECT_EQ(lap->values[10], 0.0f);
    ASSERT_EQ(ui.records.size(), 1u);
    EXPECT_EQ(ui.records[0].text, "Failed to open dtd file when trying to load data");
    EXPECT_EQ(ui.records[0].caption, "Error");
    EXPECT_EQ(ui.records[0].icon, common::EIcon::Error);
}

// A calibration rewrite replaces the texts it holds; a text the user left alone keeps the file's own bytes,
// space or NUL padding alike.
TEST_F(ReaderFixture, ACalibrationRewriteKeepsTheBytesOfTextsLeftAlone) {
    // Rewrites CAL's ID and long name in the file as space-padded text, so channel 2 carries space
    // padding while RAW's unit stays NUL-padded.
    std::filesystem::path dtt = base;
    dtt += ".dtt";
    std::vector<std::uint8_t> bytes = testfiles::ReadFile(dtt);
    // Channel index 2's descriptor starts at 1315 + 2 × 210 = 1735.
    const std::size_t cal = 1315 + 2 * 210;
    const std::string id = "CAL     ", name = "Calibrated" + std::string(18, ' ');
    std::copy(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(cal));
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(cal + 21));
    testfiles::WriteFile(dtt, bytes);

    CDataFile writable;
    ASSERT_TRUE(writable.Open(base)) << writable.LastError();
    ASSERT_TRUE(writable.LoadChannelTable()) << writable.LastError();
    writable.Channel(1).gain = 2.0f;  // unit "Bits", NUL-padded
    writable.Channel(2).gain = 3.0f;  // ID and long name space-padded, unit "Volts" NUL-padded
    ASSERT_TRUE(writable.UpdateChannelDescriptor(1)) << writable.LastError();
    ASSERT_TRUE(writable.UpdateChannelDescriptor(2)) << writable.LastError();
    const std::vector<std::uint8_t> after = testfiles::ReadFile(dtt);
    ASSERT_EQ(after.size(), bytes.size());
    // Gain sits at descriptor bytes +178 to +181. Only those four bytes of descriptors 1 and 2 may
    // differ; every other header byte must be unchanged.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool gain =
            (i >= 1315 + 210 + 178 && i < 1315 + 210 + 182) || (i >= cal + 178 && i < cal + 182);
        if (!gain) {
            ASSERT_EQ(after[i], bytes[i]) << "byte " << i;
        }
    }
    CDataFile reread;
    ASSERT_TRUE(reread.Open(base, true));
    ASSERT_TRUE(reread.LoadChannelTable());
    EXPECT_EQ(reread.Channel(2).gain, 3.0f);
    EXPECT_EQ(reread.GetChannelLongName(2), "Calibrated");
}

// Convert is (raw × gain + offset) / (raw × gain2 + off2), falling back to the numerator when the
// denominator is 0. With gain 2 and offset 3, raw 10 gives 23: gain2 and off2 are 0 at first, so
// 23 stands alone, and off2 of 2 then gives 11.5.
TEST(ReaderConversion, FormulaInSinglePrecision) {
    recording::SChannelDescriptor d;
    d.gain = 2.0f;
    d.offset = 3.0f;
    EXPECT_EQ(d.Convert(10), 23.0f);
    d.off2 = 2.0f;
    EXPECT_EQ(d.Convert(10), 11.5f);
    d.gain2 = 0.5f;  // (20 + 3) / (5 + 2)
    EXPECT_EQ(d.Convert(10), 23.0f / 7.0f);
    d.gain2 = 0.1f;
    d.off2 = -1.0f;  // denominator exactly 0 at raw 10 in single precision: numerator alone
    // 10 × 0.1f − 1 comes out exactly 0 in float, so only the numerator is used.
    EXPECT_EQ(d.Convert(10), 23.0f);
    recording::SChannelDescriptor u;
    // A default descriptor reads 0xFFFF as 65535. Setting signedByte makes the same word read as
    // -1.
    EXPECT_EQ(u.Convert(0xFFFF), 65535.0f);
    u.signedByte = 1;
    EXPECT_EQ(u.Convert(0xFFFF), -1.0f);
}

// Layout 1 with GPS: the latitude halves, quality and satellites at 10/s, a "gpslat" channel whose
// descriptor says nothing of the forced values, and an unsigned 100/s channel.
struct SGpsSample {
    float latitude;
    int quality, satellites;
};
// One second of 10/s GPS samples. The expected range is -1.5 (sample 9) to 52.0790 (sample 4),
// even though sample 5 holds 52.0900 with only 5 satellites.
const SGpsSample kGps[10] = {{52.0712f, 1, 8},  {52.0731f, 1, 9}, {52.0705f, 1, 8}, {0.0f, 1, 8},
                             {52.0790f, 1, 8},  {52.0900f, 1, 5}, {52.0701f, 1, 3}, {52.0500f, 0, 9},
                             {52.0750f, 2, 12}, {-1.5f, 1, 8}};

// The "Logger 0.01" identification selects layout 1, with descriptors from 1507 and the lap table
// at 22666. There is one lap of 100 ticks in 1 block. Data chunk headers set only the channel
// field.
void WriteLayout1(const std::filesystem::path& base) {
    SBytes h;
    h.pad(22666 + 128 + 128);
    h.text(0, "Logger 0.01");
    h.text(196, "Northfield");
    const char* ids[] = {"LATLO ", "LATHI ", "GPSQ  ", "GPSSAT", "gpslat", "U16   "};
    const char* names[] = {"GPS Latitude 1",           "GPS Latitude 2", "GPS Quality",
                           "GPS Number of satellites", "Lat Raw",        "Unsigned"};
    // Chunk sizes add up to 4 × 26 + 8 + 206 = 318 bytes, and U16 starts at 4 × 26 + 8 = 112.
    const int rates[] = {10, 10, 10, 10, 1, 100};
    h.u16(291, 6);
    std::size_t block = 0;
    for (int i = 0; i < 6; ++i) {
        h.text(297 + 12 * i + 4, ids[i]);
        h.u16(297 + 12 * i + 10, static_cast<std::uint16_t>(rates[i]));
        const std::size_t d = 1507 + 210 * static_cast<std::size_t>(i);
        h.text(d, ids[i]);
        h.text(d + 21, names[i]);
        h.u16(d + 57, static_cast<std::uint16_t>(rates[i]));
        // Gain 1 at +178 for every channel; offset, off2 and gain2 stay 0.
        h.f32(d + 178, 1.0f);
        block += 6 + 2 * static_cast<std::size_t>(rates[i]);
    }
    h.u16(22666 + 105, 1);
    h.u32(22666 + 128, 1);
    h.u32(22666 + 128 + 14, 100);
    SBytes d;
    std::size_t at = 0;
    for (int c = 0; c < 6; ++c) {
        d.u16(at + 4, static_cast<std::uint16_t>(c));
        at += 6;
        for (int j = 0; j < rates[c]; ++j, at += 2) {
            // The latitude's low 16 bits go to LATLO and its high bits to LATHI.
            const std::uint32_t bits = c < 2 ? testfiles::FloatBits(kGps[j].latitude) : 0;
            std::uint16_t v = 0;
            if (c == 0) v = bits & 0xFFFF;
            if (c == 1) v = bits >> 16;
            if (c == 2) v = static_cast<std::uint16_t>(kGps[j].quality);
            if (c == 3) v = static_cast<std::uint16_t>(kGps[j].satellites);
            // U16 is all 0xFFFF, which the unsigned test expects as 65535.
            if (c == 5) v = 0xFFFF;
            d.u16(at, v);
        }
    }
    // Checks that the written row matches the summed chunk sizes.
    EXPECT_EQ(at, block);
    std::filesystem::path dtt = base, dtd = base;
    dtt += ".dtt";
    dtd += ".dtd";
    testfiles::WriteFile(dtt, h.b);
    testfiles::WriteFile(dtd, d.b);
}

TEST(ReaderLayout1, GpsPositionBuiltFromItsHalvesWithAFilteredRange) {
    testfiles::CTempFolder folder;
    WriteLayout1(folder / "gps");
    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "gps", true)) << file.LastError();
    ASSERT_TRUE(file.LoadChannelTable()) << file.LastError();
    EXPECT_EQ(file.Layout().versionCode, 1);
    EXPECT_EQ(file.Channel(0).chunkOffset, 0u);
    EXPECT_EQ(file.Channel(5).chunkOffset, 4u * 26 + 8);

    // No channel carries this long name: the reader builds "GPS Latitude", with 7 decimals, from
    // the two halves. It holds each of the 10 samples over its 10 slots and writes the filtered
    // range into the descriptor.
    const auto lat = file.LoadLapChannelByName(1, "gps latitude");
    ASSERT_TRUE(lat) << file.LastError();
    EXPECT_EQ(lat->descriptor.decimals, 7);
    EXPECT_EQ(lat->descriptor.longName, "GPS Latitude");
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 10; ++i) ASSERT_EQ(lat->values[10 * k + i], kGps[k].latitude) << k << " " << i;
    // word 0 gives 0; 5 satellites, no fix and a zero integer part stay out of the range; -1.5 counts.
    // The test applies to the 100/s values, so the filled satellite counts after sample 5 (mean of 5 and 3)
    // too.
    EXPECT_EQ(lat->values[30], 0.0f);
    EXPECT_EQ(lat->minimum, -1.5f);
    EXPECT_EQ(lat->maximum, 52.0790f);
    EXPECT_EQ(lat->descriptor.min, -1.5f);
    EXPECT_EQ(lat->descriptor.max, 52.0790f);
    ASSERT_EQ(file.LatitudeCache().size(), 100u);
    // Index 45 lies in sample 4's slots 40 to 49.
    EXPECT_EQ(file.LatitudeCache()[45], kGps[4].latitude);
    EXPECT_TRUE(file.LongitudeCache().empty());
    // The other axis is not recorded here.
    EXPECT_EQ(file.LoadLapChannelByName(1, "GPS Longitude"), nullptr);
    EXPECT_FALSE(file.LastError().empty());
}

TEST(ReaderLayout1, ForcedGpsValuesUnsignedSamplesAndSpeedAliases) {
    testfiles::CTempFolder folder;
    WriteLayout1(folder / "gps");
    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "gps", true));
    ASSERT_TRUE(file.LoadChannelTable());
    const recording::SChannelDescriptor& raw = file.Channel(4);
    // The gpslat descriptor was written with no decimals, sign or +172 byte, yet reads back with
    // 7, signed and 7.
    EXPECT_EQ(raw.decimals, 7);
    EXPECT_TRUE(raw.IsSigned());
    EXPECT_EQ(raw.attribute172, 7);
    const auto u = file.LoadLapChannelByName(1, "UNSIGNED");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->values[0], 65535.0f);
    EXPECT_EQ(u->values[99], 65535.0f);

    // No speed channel is found by default here. Given a list, the first listed name that matches
    // an ID without regard to case wins, so "u16" gives 5 before "GPSQ" is tried. "{END}" ends the
    // list before "U16".
    EXPECT_EQ(file.FindSpeedChannel(), -1);
    EXPECT_EQ(file.FindSpeedChannel({"nothing", "u16", "GPSQ"}), 5);
    EXPECT_EQ(file.FindSpeedChannel({"{END}", "U16"}), -1);
}

}  // namespace
