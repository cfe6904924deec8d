// What the writer writes, the reader reads back: header, channel table, descriptors, laps and every sample,
// in both layouts.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using recording::CDataFile;
using recording::CRecordingWriter;
using recording::SChannelDescriptor;

// Derives every field from the rate or ID so that each one reads back distinguishably: the unit is
// "U" plus the first three ID characters, decimals are rate % 8, max is 10 × rate, attribute50 is
// 1000 + rate and attribute198 is -rate.
SChannelDescriptor Channel(const std::string& id, const std::string& name, int rate, bool isSigned,
                           float gain, float offset, float off2 = 0, float gain2 = 0) {
    SChannelDescriptor c;
    c.id = id;
    c.longName = name;
    c.unit = "U" + id.substr(0, 3);
    c.rate = rate;
    c.decimals = rate % 8;
    c.signedByte = isSigned ? 1 : 0;
    c.gain = gain;
    c.offset = offset;
    c.off2 = off2;
    c.gain2 = gain2;
    c.min = -10;
    c.max = 10 * rate;
    c.upper = 5;
    c.lower = -5;
    c.attribute50 = 1000 + rate;
    c.attribute198 = static_cast<std::int16_t>(-rate);
    return c;
}

// Raw word that varies with lap, channel and index, truncated to 16 bits. Every index with k % 3
// == 0 sets the top bit, so signed channels also read negatives.
std::uint16_t RawOf(std::size_t lap, std::size_t channel, std::size_t k) {
    return static_cast<std::uint16_t>(lap * 7919 + channel * 104729 + k * 31 + (k % 3 == 0 ? 0x8000 : 0));
}

class WriterRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(WriterRoundTrip, EverythingWrittenReadsBack) {
    // The parameter is the layout version, 0 or 1.
    const int version = GetParam();
    testfiles::CTempFolder folder;
    std::vector<SChannelDescriptor> channels = {
        Channel("A100", "Hundred", 100, false, 1, 0),  Channel("B50", "Fifty Signed", 50, true, 0.5f, -3),
        Channel("C20", "Twenty", 20, false, 0.01f, 1), Channel("D10", "Ten Ratio", 10, false, 1, 0, 4, 0.5f),
        Channel("E5", "Five", 5, true, 2, 0),          Channel("F2", "Two", 2, false, 1, 0),
        Channel("G1", "One", 1, true, 1, 100),
    };
    recording::SHeaderInfo header;
    // Reads back as this text followed by 0.00 or 0.01, according to the layout.
    header.identification = "Round trip ";
    header.dateTime = -12345;
    header.event = "Event";
    header.trackName = "TRACK";
    header.vehicle = "CAR";
    header.driver = "Driver";
    header.place = "Some Place";
    header.notes = "Notes";
    CRecordingWriter writer(version, header, channels);
    ASSERT_TRUE(writer.Check(nullptr));
    // Blocks per lap: 250 ticks need 3, 100 need 1, 1 needs 1, 0 needs none (an empty lap) and 399
    // need 4.
    const std::vector<std::int32_t> lapTicks = {250, 100, 1, 0, 399};
    std::vector<std::uint8_t> data;
    for (std::size_t lap = 0; lap < lapTicks.size(); ++lap) {
        std::vector<std::vector<std::uint16_t>> samples(channels.size());
        const std::size_t blocks = static_cast<std::size_t>((lapTicks[lap] + 99) / 100);
        for (std::size_t c = 0; c < channels.size(); ++c)
            for (std::size_t k = 0; k < blocks * static_cast<std::size_t>(channels[c].rate); ++k)
                samples[c].push_back(RawOf(lap, c, k));
        const auto bytes = writer.EncodeLap(lapTicks[lap], samples);
        // A lap encodes to exactly blocks × block size bytes, so the 0-tick lap adds nothing.
        EXPECT_EQ(bytes.size(), blocks * writer.BlockSize());
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::string error;
    ASSERT_TRUE(writer.Save(folder / "rt", data, &error)) << error;

    const auto headerBytes = testfiles::ReadFile(folder / "rt.dtt");
    const recording::SLayout layout = *recording::LayoutForVersionCode(version);
    // The header holds the lap-table offset plus 128 bytes plus 128 per lap.
    EXPECT_EQ(headerBytes.size(), layout.lapTableOffset + 128 + 128 * lapTicks.size());

    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "rt", true)) << file.LastError();
    ASSERT_TRUE(file.LoadChannelTable()) << file.LastError();
    ASSERT_TRUE(file.LoadLapTable()) << file.LastError();
    EXPECT_EQ(file.Layout().versionCode, version);
    const recording::SHeaderInfo h = file.HeaderInfo();
    EXPECT_EQ(h.identification, version == 0 ? "Round trip 0.00" : "Round trip 0.01");
    EXPECT_EQ(h.dateTime, -12345);
    EXPECT_EQ(h.event, "Event");
    EXPECT_EQ(h.trackName, "TRACK");
    EXPECT_EQ(h.vehicle, "CAR");
    EXPECT_EQ(h.driver, "Driver");
    EXPECT_EQ(h.place, "Some Place");
    EXPECT_EQ(h.notes, "Notes");

    ASSERT_EQ(file.ChannelCount(), static_cast<int>(channels.size()));
    EXPECT_EQ(file.BlockSize(), writer.BlockSize());
    for (int i = 0; i < file.ChannelCount(); ++i) {
        const SChannelDescriptor& got = file.Channel(i);
        const SChannelDescriptor& want = channels[static_cast<std::size_t>(i)];
        EXPECT_EQ(file.GetChannelId(i), want.id);
        EXPECT_EQ(got.longName, want.longName);
        EXPECT_EQ(got.unit, want.unit);
        EXPECT_EQ(got.rate, want.rate);
        EXPECT_EQ(got.decimals, want.decimals);
        EXPECT_EQ(got.IsSigned(), want.IsSigned());
        EXPECT_EQ(got.gain, want.gain);
        EXPECT_EQ(got.offset, want.offset);
        EXPECT_EQ(got.off2, want.off2);
        EXPECT_EQ(got.gain2, want.gain2);
        EXPECT_EQ(got.min, want.min);
        EXPECT_EQ(got.max, want.max);
        EXPECT_EQ(got.upper, want.upper);
        EXPECT_EQ(got.lower, want.lower);
        EXPECT_EQ(got.attribute50, want.attribute50);
        EXPECT_EQ(got.attribute198, want.attribute198);
    }
    ASSERT_EQ(file.LapCount(), static_cast<int>(lapTicks.size()));
    for (std::size_t lap = 0; lap < lapTicks.size(); ++lap) {
        const recording::SLapRecord& record = file.Laps()[lap];
        EXPECT_EQ(record.ticks, lapTicks[lap]);
        // The record's lapNumber is the 0-based index, while lookups take id lap + 1.
        EXPECT_EQ(record.lapNumber, static_cast<int>(lap));
        EXPECT_EQ(record.blocks, (lapTicks[lap] + 99) / 100);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto values = file.LoadLapChannelByIndex(static_cast<int>(lap) + 1, static_cast<int>(c));
            ASSERT_TRUE(values) << file.LastError();
            ASSERT_EQ(values->Count(), static_cast<std::size_t>(lapTicks[lap]));
            // Sample k of a channel sits at index k × (100 / rate). Rate 20 gives step 5, so the
            // 250-tick lap checks k = 0 to 49.
            const int step = 100 / channels[c].rate;
            for (std::size_t k = 0; k * static_cast<std::size_t>(step) < values->Count(); ++k)
                ASSERT_EQ(values->values[k * static_cast<std::size_t>(step)],
                          channels[c].Convert(RawOf(lap, c, k)))
                    << "lap " << lap << " channel " << c << " sample " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, WriterRoundTrip, ::testing::Values(0, 1));

TEST(RecordingWriter, RefusesWhatTheLayoutCannotHold) {
    std::string error;
    // 72 channels exceed layout 0, and the error names its limit of 71. Layout 1 takes 72 but
    // refuses 101.
    std::vector<SChannelDescriptor> many(72, Channel("X", "X", 10, false, 1, 0));
    EXPECT_FALSE(CRecordingWriter(0, {}, many).Check(&error));
    EXPECT_NE(error.find("71"), std::string::npos) << error;
    EXPECT_TRUE(CRecordingWriter(1, {}, many).Check(nullptr));
    many.resize(101, many.front());
    EXPECT_FALSE(CRecordingWriter(1, {}, many).Check(nullptr));
    EXPECT_FALSE(CRecordingWriter(2, {}, {}).Check(&error));
    // The channel table holds 6 characters of an ID, which the descriptor repeats.
    EXPECT_FALSE(CRecordingWriter(0, {}, {Channel("SEVENCH", "Seven", 10, false, 1, 0)}).Check(&error));
    EXPECT_NE(error.find("SEVENCH"), std::string::npos) << error;
    EXPECT_TRUE(CRecordingWriter(0, {}, {Channel("SIXCHR", "Six", 10, false, 1, 0)}).Check(nullptr));
    // An empty identification reads as layout 0, so a layout-1 writer cannot leave it empty.
    CRecordingWriter unnamed(1, {}, {});
    unnamed.LeaveIdentificationEmpty();
    EXPECT_FALSE(unnamed.Check(nullptr));
    // Rates that do not divide 100, and rates outside 1..100, are refused.
    for (int rate : {0, 3, 30, 200, -5})
        EXPECT_FALSE(CRecordingWriter(1, {}, {Channel("R", "R", rate, false, 1, 0)}).Check(nullptr)) << rate;
}

TEST(RecordingWriter, RawValuesForCalibrationsAndFloatHalves) {
    SChannelDescriptor c = Channel("S", "S", 10, true, 0.1f, 0);
    // The value is divided by gain: -1 / 0.1 gives -10, and 123.44 gives 1234. Signed results
    // clamp at 32767, and unsigned ones clamp negatives to 0.
    EXPECT_EQ(CRecordingWriter::RawFor(c, -1.0), static_cast<std::uint16_t>(-10));
    EXPECT_EQ(CRecordingWriter::RawFor(c, 1e9), 32767);
    c.signedByte = 0;
    EXPECT_EQ(CRecordingWriter::RawFor(c, -1.0), 0);
    EXPECT_EQ(CRecordingWriter::RawFor(c, 123.44), 1234);
    // The low and high halves put back together give FloatBits of the same float.
    const auto [low, high] = CRecordingWriter::FloatHalves(-1.02f);
    EXPECT_EQ(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16),
              testfiles::FloatBits(-1.02f));
}

}  // namespace

namespace {

TEST(RecordingWriter, StreamedLapsWriteOnlyTheSamplesInsideTheLap) {
    SChannelDescriptor fast = Channel("F", "Fast", 100, false, 1, 0),
                       slow = Channel("S", "Slow", 10, false, 1, 0);
    CRecordingWriter writer(0, {}, {fast, slow});
    std::vector<std::vector<std::uint16_t>> samples = {std::vector<std::uint16_t>(300, 0x1111),
                                                       std::vector<std::uint16_t>(30, 0x2222)};
    // 250 ticks over 3 rows: two full rows of 100 and 10 samples, then a last row holding 50 fast
    // and 5 slow samples, so only the samples inside the lap are written.
    const auto bytes = writer.EncodeStreamedLap(250, 3, samples);
    const std::size_t full = (6 + 200) + (6 + 20);
    ASSERT_EQ(bytes.size(), 2 * full + (6 + 100) + (6 + 10));
    // the last row: the fast chunk with 50 samples, then the slow chunk header {row 2, lap 0, channel 1}
    const std::size_t slowHeader = 2 * full + 6 + 100;
    // Chunk header byte 0 holds the row and byte 4 the channel; the first sample's low byte
    // follows at +6.
    EXPECT_EQ(bytes[slowHeader], 2);
    EXPECT_EQ(bytes[slowHeader + 4], 1);
    EXPECT_EQ(bytes[slowHeader + 6], 0x22);
    EXPECT_EQ(writer.Laps()[0].blocks, 3);
    EXPECT_EQ(writer.Laps()[0].ticks, 250);
    // An exact number of seconds with one more row: that row holds chunk headers only.
    const auto extra = writer.EncodeStreamedLap(200, 3, samples);
    // 200 ticks in 3 rows leave the third row with zero ticks, holding just two 6-byte headers.
    // The next lap starts right after the previous lap's bytes, counted in words.
    EXPECT_EQ(extra.size(), 2 * full + 12);
    EXPECT_EQ(writer.Laps()[1].startWords, static_cast<std::int32_t>(bytes.size() / 2));
}

}  // namespace

namespace {

// Between samples the course holds its sample (a mean of two headings is no heading); other channels average.
TEST(RecordingReader, CourseAndPositionHalvesHoldTheirSamples) {
    testfiles::CTempFolder folder;
    const char* names[] = {"GPS course", "gps longitude 2", "Course Average"};
    std::vector<SChannelDescriptor> channels;
    for (const char* name : names) channels.push_back(Channel("C", name, 10, false, 1, 0));
    CRecordingWriter writer(1, {}, channels);
    std::vector<std::vector<std::uint16_t>> samples(3);
    for (auto& s : samples)
        for (int k = 0; k < 10; ++k) s.push_back(static_cast<std::uint16_t>(k % 2 ? 3500 : 100));
    const auto data = writer.EncodeLap(100, samples);
    ASSERT_TRUE(writer.Save(folder / "c", data, nullptr));
    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "c", true));
    for (int c = 0; c < 3; ++c) {
        const auto lap = file.LoadLapChannelByIndex(1, c);
        ASSERT_TRUE(lap);
        EXPECT_EQ(lap->values[10], 3500.0f);
        // Index 15 lies between 3500 and 100. The course and longitude-half channels hold 3500,
        // while "Course Average" averages them to 1800.
        EXPECT_EQ(lap->values[15], c < 2 ? 3500.0f : 1800.0f) << names[c];
        EXPECT_EQ(lap->values[99], 3500.0f);
    }
}

}  // namespace
