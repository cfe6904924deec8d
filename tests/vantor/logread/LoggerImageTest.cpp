// The logger memory taken apart: sample sizes and rates of channel records, the ring's extent from
// the control block, lap markers, the slot layout of a row and the laps it makes.
#include <gtest/gtest.h>

#include "LoggerImages.h"
#include "recording/ByteReader.h"

namespace vantor::logread::test {
namespace {

std::vector<std::uint8_t> Record(std::uint8_t rateCode, const std::string& sizeText) {
    std::vector<std::uint8_t> r(kChannelRecordStride, 0);
    r[kRecordRateCode] = rateCode;
    std::copy(sizeText.begin(), sizeText.end(), r.begin() + kRecordSizeText);
    return r;
}

TEST(LogreadChannels, RateCodeAndSampleSizeComeFromTheRecord) {
    struct SCase {
        std::uint8_t code;
        std::string sizeText;
        std::size_t length;  // bytes of the record read
        int rate, size;
    };
    const SCase cases[] = {
        {1, "2", 84, 100, 2},  {2, "1", 84, 50, 1}, {4, "0x2", 84, 20, 2}, {8, "02", 84, 10, 2},
        {16, " 2", 84, 5, 2},  {32, "3", 84, 2, 1}, {64, "", 84, 1, 1},    {3, "2", 84, 0, 2},
        {1, "2", 75, 100, 1},   // the size text lies beyond the bytes read
        {1, "22", 76, 100, 2},  // only the first character of it was read
    };
    for (const SCase& c : cases) {
        const std::vector<std::uint8_t> r = Record(c.code, c.sizeText);
        const auto channel = ChannelFromRecord(std::span<const std::uint8_t>(r.data(), c.length));
        ASSERT_TRUE(channel) << int{c.code};
        EXPECT_EQ(channel->rateHz, c.rate) << int{c.code} << " " << c.sizeText;
        EXPECT_EQ(channel->sampleSize, c.size) << int{c.code} << " " << c.sizeText << " " << c.length;
    }
    const std::vector<std::uint8_t> unused = Record(0, "2");
    EXPECT_FALSE(ChannelFromRecord(unused));
    // A record shorter than its rate code byte reads as unused.
    EXPECT_FALSE(ChannelFromRecord(std::span<const std::uint8_t>(Record(1, "2").data(), 74)));
}

std::vector<std::uint8_t> ControlBlock(std::uint32_t start, std::uint32_t read, std::uint32_t write,
                                       std::uint32_t end) {
    std::vector<std::uint8_t> c(kControlBlockMax, 0);
    const std::uint32_t values[] = {start, read, write, end};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 4; ++i) c[4 * v + i] = static_cast<std::uint8_t>(values[v] >> (24 - 8 * i));
    return c;
}

TEST(LogreadRing, ExtentFollowsTheReadPositionAcrossTheWrap) {
    const auto plain = RingExtent(ControlBlock(0x1000, 0x1100, 0x1400, 0x2000), 0x1000);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size, 0x1000u);
    EXPECT_EQ(plain->readOffset, 0x100u);
    EXPECT_EQ(plain->count, 0x300u);

    // The write position below the read position: the data runs to the ring's end and on from its start.
    const auto wrapped = RingExtent(ControlBlock(0x1000, 0x1F00, 0x1080, 0x2000), 0x1000);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->readOffset, 0xF00u);
    EXPECT_EQ(wrapped->count, 0x180u);
    std::vector<std::uint8_t> ring(0x1000);
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<std::uint8_t>(i / 0x80);
    const std::vector<std::uint8_t> data = Unwrap(ring, *wrapped);
    ASSERT_EQ(data.size(), 0x180u);
    EXPECT_EQ(data.front(), 0x1E);
    EXPECT_EQ(data[0xFF], 0x1F);
    EXPECT_EQ(data[0x100], 0x00);
    EXPECT_EQ(data.back(), 0x00);
}

TEST(LogreadRing, PositionsOutsideTheBytesReadAreRefused) {
    // A ring larger than what was read, an end before the start, positions outside the ring.
    EXPECT_FALSE(RingExtent(ControlBlock(0x1000, 0x1100, 0x1400, 0x2001), 0x1000));
    EXPECT_FALSE(RingExtent(ControlBlock(0x2000, 0x2100, 0x2400, 0x1000), 0x10000));
    EXPECT_FALSE(RingExtent(ControlBlock(0x1000, 0x0FFF, 0x1400, 0x2000), 0x1000));
    EXPECT_FALSE(RingExtent(ControlBlock(0x1000, 0x1100, 0x2400, 0x2000), 0x1000));
    EXPECT_FALSE(RingExtent(ControlBlock(0, 0, 0, 0), kRingMax));
    // A control block cut short reads its missing positions as zero.
    EXPECT_FALSE(RingExtent(
        std::span<const std::uint8_t>(ControlBlock(0x1000, 0x1100, 0x1400, 0x2000).data(), 10), 0x1000));
    // An extent that does not fit the ring given unwraps to nothing rather than reading past it.
    EXPECT_TRUE(Unwrap(std::vector<std::uint8_t>(16), SRingExtent{32, 0, 8}).empty());
}

TEST(LogreadLaps, MarkersCutTheDataIntoLaps) {
    std::vector<std::uint8_t> data = {1, 2, 3};  // before the first marker: no lap
    const auto add = [&data](const std::vector<std::uint8_t>& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
    };
    add(LapMarker());
    std::vector<std::uint8_t> lap(40, 0x55);
    std::fill_n(lap.begin(), 4, 0xAA);  // one marker word alone starts nothing
    add(lap);
    add(LapMarker());
    add(LapMarker());  // an empty lap is dropped
    add({9, 9, 9, 9, 9});
    const std::vector<SLapSpan> laps = FindLaps(data);
    ASSERT_EQ(laps.size(), 2u);
    EXPECT_EQ(laps[0].begin, 19u);
    EXPECT_EQ(laps[0].end, 59u);
    EXPECT_EQ(laps[1].begin, 91u);
    EXPECT_EQ(laps[1].end, data.size());  // the last lap runs to the end of the data
    EXPECT_TRUE(FindLaps(std::vector<std::uint8_t>(15, 0xAA)).empty());
    const std::vector<std::uint8_t> alone = LapMarker();
    EXPECT_TRUE(FindLaps(alone).empty());  // a marker with nothing after it
}

TEST(LogreadRows, SlotsHoldTheValuesDueInChannelOrder) {
    SLogChannel fast, slow;
    fast.rateHz = 100;
    fast.sampleSize = 1;
    slow.rateHz = 10;
    slow.sampleSize = 2;
    const auto plan = PlanRows({fast, slow});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->rowBytes, 120u);
    ASSERT_EQ(plan->channels[0].offsets.size(), 100u);
    ASSERT_EQ(plan->channels[1].offsets.size(), 10u);
    EXPECT_EQ(plan->channels[0].offsets[0], 0u);
    EXPECT_EQ(plan->channels[1].offsets[0], 1u);
    EXPECT_EQ(plan->channels[0].offsets[1], 3u);
    EXPECT_EQ(plan->channels[0].offsets[10], 12u);
    EXPECT_EQ(plan->channels[1].offsets[1], 13u);
    SLogChannel bad;
    bad.rateHz = 0;
    EXPECT_FALSE(PlanRows({fast, bad}));
}

TEST(LogreadRows, ALapOf250BytesAt100BytesASecondMakesThreePaddedBlocks) {
    SLogChannel channel;
    channel.rateHz = 100;
    channel.sampleSize = 1;
    channel.record[0] = 'A';
    const auto plan = PlanRows({channel});
    ASSERT_TRUE(plan);
    std::vector<std::uint8_t> data(250);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 200 + 1);
    recording::CRecordingWriter writer(0, {}, Descriptors({channel}));
    const std::vector<std::uint8_t> file = EncodeLaps(writer, data, {{0, 250}}, *plan);
    ASSERT_EQ(writer.Laps().size(), 1u);
    EXPECT_EQ(writer.Laps()[0].ticks, 250);
    EXPECT_EQ(writer.Laps()[0].blocks, 3);
    // Every block is whole: 6 bytes of chunk header and 100 samples.
    ASSERT_EQ(file.size(), 3u * 206u);
    recording::CByteReader r(file);
    EXPECT_EQ(r.U16(6), 1);
    EXPECT_EQ(r.I16(2 * 206), 2);                       // block number of the last block
    EXPECT_EQ(r.U16(2 * 206 + 6 + 2 * 49), data[249]);  // the last sample of the lap
    EXPECT_EQ(r.U16(2 * 206 + 6 + 2 * 50), 0);          // past the lap's ticks: zero
}

// A lap of D bytes writes rows 0 to D / B: one block more than its whole rows, even when its time is a
// whole number of seconds; the blocks after the lap's ticks hold zero samples.
TEST(LogreadRows, ALapHasOneBlockMoreThanItsWholeRows) {
    SLogChannel channel;
    channel.rateHz = 100;
    channel.sampleSize = 1;
    const auto plan = PlanRows({channel});
    ASSERT_TRUE(plan);
    struct SCase {
        std::size_t bytes;
        std::int32_t ticks, blocks;
    };
    const SCase cases[] = {{1, 1, 1},     {99, 99, 1},   {100, 100, 2},
                           {199, 199, 2}, {200, 200, 3}, {250, 250, 3}};
    for (const SCase& c : cases) {
        const std::vector<std::uint8_t> data(c.bytes, 0x7F);
        recording::CRecordingWriter writer(0, {}, Descriptors({channel}));
        const std::vector<std::uint8_t> file = EncodeLaps(writer, data, {{0, c.bytes}}, *plan);
        ASSERT_EQ(writer.Laps().size(), 1u) << c.bytes;
        EXPECT_EQ(writer.Laps()[0].ticks, c.ticks) << c.bytes;
        EXPECT_EQ(writer.Laps()[0].blocks, c.blocks) << c.bytes;
        ASSERT_EQ(file.size(), static_cast<std::size_t>(c.blocks) * 206u) << c.bytes;
        recording::CByteReader r(file);
        const std::size_t last = static_cast<std::size_t>(c.blocks - 1) * 206u;
        EXPECT_EQ(r.I16(last), c.blocks - 1) << c.bytes;  // the last block's number
        for (std::int32_t k = 0; k < 100; ++k)
            EXPECT_EQ(r.U16(last + 6 + 2 * static_cast<std::size_t>(k)),
                      (c.blocks - 1) * 100 + k < c.ticks ? 0x7F : 0)
                << c.bytes << " " << k;
    }
}

TEST(LogreadRows, TwoByteSamplesAreSwappedAndTheLapTimeKeepsAll32Bits) {
    SLogChannel channel;
    channel.rateHz = 1;
    channel.sampleSize = 2;
    const auto plan = PlanRows({channel});
    ASSERT_TRUE(plan);
    // 700 seconds of one two-byte sample a second: 70000 ticks, more than 16 bits hold.
    std::vector<std::uint8_t> data(1400);
    data[0] = 0x12;
    data[1] = 0x34;
    recording::CRecordingWriter writer(0, {}, Descriptors({channel}));
    const std::vector<std::uint8_t> file = EncodeLaps(writer, data, {{0, 1400}, {2, 1400}}, *plan);
    ASSERT_EQ(writer.Laps().size(), 2u);
    EXPECT_EQ(writer.Laps()[0].ticks, 70000);
    EXPECT_EQ(writer.Laps()[0].startWords, 0);
    // The second lap starts after the first one's bytes (rows 0 to 700), counted in 16-bit words.
    EXPECT_EQ(writer.Laps()[1].startWords, 701 * 8 / 2);
    recording::CByteReader r(file);
    EXPECT_EQ(r.U16(6), 0x1234);
}

}  // namespace
}  // namespace vantor::logread::test
