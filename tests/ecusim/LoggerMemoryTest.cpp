// The ECU's logger memory: set up from the configuration the host sends, filled while the box's logger
// runs, a marker at each start and each lap, the oldest bytes given up when the ring is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BoxTestSupport.h"
#include "ProgramOptions.h"
#include "ecusim/LoggerMemory.h"

namespace ecusim::test {
namespace {

struct SConfigChannel {
    std::string name, longName, unit;
    std::uint8_t offset, length, isSigned;
    std::uint16_t rate;
    std::uint8_t decimals;
    float gain;
};

// A logger configuration block as the calibration program builds it.
std::vector<std::uint8_t> ConfigBlock(const std::vector<SConfigChannel>& channels) {
    std::vector<std::uint8_t> block(16804, 0);
    const auto text = [&block](std::size_t at, const std::string& s) {
        std::memcpy(&block[at], s.data(), s.size());
    };
    const auto u16 = [&block](std::size_t at, std::uint16_t v) {
        block[at] = static_cast<std::uint8_t>(v);
        block[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    text(151, "Test event");
    text(171, "TRK");
    text(184, "Driver");
    text(231, "Some notes");
    u16(291, static_cast<std::uint16_t>(channels.size()));
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const SConfigChannel& c = channels[i];
        const std::size_t at = 1315 + 210 * i;
        text(at, c.name);
        block[at + 18] = c.offset;
        block[at + 19] = c.length;
        block[at + 20] = c.isSigned;
        text(at + 21, c.longName);
        u16(at + 57, c.rate);
        block[at + 59] = c.decimals;
        std::memcpy(&block[at + 178], &c.gain, 4);
        text(at + 200, c.unit);
    }
    const std::uint32_t marker = 0x5555AAAA;
    std::memcpy(&block[16796], &marker, 4);
    return block;
}

void Send(SBoxFixture& f, const std::vector<std::uint8_t>& block) {
    for (std::size_t item = 0; item < block.size() / 4; ++item) {
        char line[16];
        std::snprintf(line, sizeof line, "c%02x%02x%02x%02x%02x%02x", static_cast<unsigned>(item & 0xFF),
                      static_cast<unsigned>(item >> 8), block[4 * item], block[4 * item + 1],
                      block[4 * item + 2], block[4 * item + 3]);
        f.Exchange(line);
    }
}

std::uint32_t Dword(const CBox& box, std::uint32_t address) {
    return box.Memory().ReadDWord(address).value_or(0);
}

std::string Text(const CBox& box, std::uint32_t address, std::uint32_t width) {
    std::string s;
    for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint8_t c = box.Memory().ReadByte(address + i).value_or(0);
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

const std::vector<SConfigChannel> kChannels = {
    {"RPM", "Engine speed", "rpm", 0x00, 2, 0, 100, 0, 1.0f},
    {"GEAR", "Gear", "", 0x0C, 1, 0, 25, 0, 1.0f},  // 25 Hz: the logger records at 20
    {"LATACC", "Lateral acceleration", "g", 0x0E, 2, 1, 10, 2, 0.001f},
};

TEST(EcusimLoggerMemory, TheConfigurationBecomesTheChannelRecordsAndHeader) {
    SBoxFixture f;
    Send(f, ConfigBlock(kChannels));
    ASSERT_EQ(f.box.LoggerStatus(), 6u);
    f.Exchange("ST");
    f.box.Advance(0.5);
    const std::uint32_t r = logmem::kChannelRecords;
    EXPECT_EQ(Text(f.box, r, 6), "RPM");
    EXPECT_EQ(Text(f.box, r + 6, 28), "Engine speed");
    EXPECT_EQ(Text(f.box, r + 40, 8), "rpm");
    EXPECT_EQ(f.box.Memory().ReadByte(r + 74), 1);  // 100 Hz
    EXPECT_EQ(Text(f.box, r + 75, 9), "2");
    EXPECT_EQ(f.box.Memory().ReadByte(r + 84 + 74), 4);  // 20 Hz
    EXPECT_EQ(Text(f.box, r + 84 + 75, 9), "1");
    const std::uint32_t lat = r + 2 * 84;
    EXPECT_EQ(f.box.Memory().ReadByte(lat + 48), 2);  // decimals
    EXPECT_EQ(f.box.Memory().ReadByte(lat + 49), 1);  // signed
    float gain;
    const std::uint32_t bits = Dword(f.box, lat + 62);
    std::memcpy(&gain, &bits, 4);
    EXPECT_FLOAT_EQ(gain, 0.001f);
    EXPECT_EQ(f.box.Memory().ReadByte(r + 3 * 84 + 74), 0);  // unused
    EXPECT_EQ(Text(f.box, logmem::kHeaderBlock, 19), "Test event");
    EXPECT_EQ(Text(f.box, logmem::kHeaderBlock + 20, 7), "TRK");
    EXPECT_EQ(Text(f.box, logmem::kHeaderBlock + 33, 11), "Driver");
    EXPECT_EQ(Text(f.box, logmem::kHeaderBlock + 80, 59), "Some notes");
}

TEST(EcusimLoggerMemory, LoggingFillsTheRingInSlotsAfterAMarker) {
    SBoxFixture f;
    Send(f, ConfigBlock(kChannels));
    f.box.Advance(1.0);  // not logging: nothing recorded
    EXPECT_EQ(f.box.LoggerMemory().BytesWritten(), 0u);
    f.Exchange("ST");
    f.box.Advance(0.01);
    const CLoggerMemory& logger = f.box.LoggerMemory();
    // One marker and slot 0: every channel, big-endian as the live values hold them.
    ASSERT_EQ(logger.BytesWritten(), 16u + 2 + 1 + 2);
    const std::uint32_t ring = logmem::kRingStart;
    EXPECT_EQ(Dword(f.box, ring), 0xAAAAAAAAu);
    EXPECT_EQ(Dword(f.box, ring + 12), 0xAAAAAAAAu);
    EXPECT_EQ(f.box.Memory().ReadWord(ring + 16), f.box.Memory().ReadWord(kLiveValues + live::kEngineRpm));
    EXPECT_EQ(f.box.Memory().ReadByte(ring + 18), f.box.Memory().ReadByte(kLiveValues + live::kGear));
    EXPECT_EQ(f.box.Memory().ReadWord(ring + 19), f.box.Memory().ReadWord(kLiveValues + live::kLateralAcc));
    // Control block: ring start, read and write positions, ring end.
    EXPECT_EQ(Dword(f.box, logmem::kControlBlock), ring);
    EXPECT_EQ(Dword(f.box, logmem::kControlBlock + 4), ring);
    EXPECT_EQ(Dword(f.box, logmem::kControlBlock + 8), ring + 21);
    EXPECT_EQ(Dword(f.box, logmem::kControlBlock + 12), ring + logmem::kRingSize);

    // Two seconds more, in uneven steps: 200 slots, each second 100 x 2 + 20 x 1 + 10 x 2 bytes.
    for (int i = 0; i < 8; ++i) f.box.Advance(0.25);
    EXPECT_EQ(logger.RowBytes(), 240u);
    EXPECT_EQ(logger.BytesWritten(), 16u + 2 * 240 + 5);  // two whole seconds and slot 0 of the third
    // Stopped: nothing more. Started again: a marker, and the same set-up goes on in the same ring.
    f.Exchange("SP");
    f.box.Advance(1.0);
    const std::uint64_t before = logger.BytesWritten();
    EXPECT_EQ(before, 16u + 2 * 240 + 5);
    f.Exchange("ST");
    f.box.Advance(0.01);
    EXPECT_EQ(logger.BytesWritten(), before + 16 + 5);
    EXPECT_EQ(Dword(f.box, ring + static_cast<std::uint32_t>(before)), 0xAAAAAAAAu);
    // A new configuration is a new set-up with an empty ring.
    Send(f, ConfigBlock({kChannels[0]}));
    f.Exchange("ST");
    f.box.Advance(0.01);
    EXPECT_EQ(logger.BytesWritten(), 16u + 2);
    EXPECT_EQ(f.box.Memory().ReadByte(logmem::kChannelRecords + 84 + 74), 0);
}

TEST(EcusimLoggerMemory, ALongSessionWrapsTheRingAndMarksEveryLap) {
    SBoxConfig config;
    config.loggerPrefillSeconds = 700;
    CBox box(config);
    const CLoggerMemory& logger = box.LoggerMemory();
    ASSERT_GT(logger.BytesWritten(), logmem::kRingSize);
    // Full: the read position is one byte after the write position.
    EXPECT_EQ(Dword(box, logmem::kControlBlock + 4), Dword(box, logmem::kControlBlock + 8) + 1);
    std::vector<std::uint8_t> ring(logmem::kRingSize);
    ASSERT_TRUE(box.Memory().ReadBlock(logmem::kRingStart, ring.data(), logmem::kRingSize));
    int markers = 0;
    for (std::size_t i = 0; i + 16 <= ring.size(); ++i) {
        if (ring[i] == 0xAA && ring[i + 1] == 0xAA && ring[i + 2] == 0xAA && ring[i + 3] == 0xAA &&
            ring[i + 12] == 0xAA && ring[i + 13] == 0xAA && ring[i + 14] == 0xAA && ring[i + 15] == 0xAA) {
            ++markers;
            i += 15;
        }
    }
    EXPECT_GE(markers, 4);
}

TEST(EcusimLoggerMemory, LogMemoryOption) {
    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions({"--link", "x", "--log-memory", "600"}, "", options, error)) << error;
    EXPECT_EQ(options.box.loggerPrefillSeconds, 600.0);
    for (const char* bad : {"3601", "-1", "ten", ""}) {
        SProgramOptions rejected;
        EXPECT_FALSE(ParseProgramOptions({"--link", "x", "--log-memory", bad}, "", rejected, error)) << bad;
        EXPECT_EQ(error, "--log-memory takes 0 to 3600 seconds") << bad;
    }
    EXPECT_NE(ProgramHelp().find("--log-memory SECONDS"), std::string::npos);
}

}  // namespace
}  // namespace ecusim::test
