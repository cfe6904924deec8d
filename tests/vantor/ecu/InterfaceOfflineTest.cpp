// The calibration image path of memory access: byte orders, image bounds, writes and flags.
#include "EcuFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorEcuOffline = CEcuFixture;

// From the bytes 12 34 56 78 9A, the Intel word at 0 is 0x3412 and the Motorola double word at 1
// is 0x3456789A.
TEST_F(VantorEcuOffline, MultiByteValuesFollowTheByteOrder) {
    Image({0x12, 0x34, 0x56, 0x78, 0x9A});
    iface.SetEndian(INTEL);
    EXPECT_EQ(iface.GetWord(0), 0x3412);
    EXPECT_EQ(iface.GetDWord(0), 0x78563412u);
    iface.SetEndian(MOTOROLA);
    EXPECT_EQ(iface.GetWord(0), 0x1234);
    EXPECT_EQ(iface.GetDWord(1), 0x3456789Au);
    // Any non-zero flag selects big-endian.
    iface.SetEndian(7);
    EXPECT_EQ(iface.Endian(), MOTOROLA);

    iface.SetEndian(INTEL);
    // EF BE goes to 0..1, then the double word overwrites bytes 1..4 with 04 03 02 01, leaving EF
    // 04 03 02 01.
    iface.SetWord(0, 0xBEEF);
    iface.SetDWord(1, 0x01020304);
    EXPECT_EQ(std::vector<std::uint8_t>(iface.ImageData(), iface.ImageData() + 5),
              (std::vector<std::uint8_t>{0xEF, 0x04, 0x03, 0x02, 0x01}));
    iface.SetEndian(MOTOROLA);
    iface.SetWord(3, 0xA1B2);
    EXPECT_EQ(iface.ImageData()[3], 0xA1);
    EXPECT_EQ(iface.ImageData()[4], 0xB2);
}

TEST_F(VantorEcuOffline, FileBasePointerShiftsEveryAccess) {
    Image({1, 2, 3, 4, 5, 6, 7, 8});
    // With base 4, address 0 reads image index 4 (value 5). Address 4 maps to index 8, past the
    // 8-byte image, so it reads 0 and reports not-connected.
    iface.SetFileBasePtr(4);
    EXPECT_EQ(iface.GetByte(0), 5);
    EXPECT_EQ(iface.GetByte(3), 8);
    EXPECT_EQ(iface.GetByte(4), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
}

TEST_F(VantorEcuOffline, ValuesMustLieWhollyInsideTheImage) {
    Image(std::vector<std::uint8_t>(8, 0x11));
    EXPECT_EQ(iface.GetByte(7), 0x11);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    // The word at 7 needs bytes 7 and 8, but the image ends at index 7.
    EXPECT_EQ(iface.GetWord(7), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
    EXPECT_EQ(iface.GetWord(6), 0x1111);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    // A double word outside the image reads 0 without an error.
    EXPECT_EQ(iface.GetDWord(5), 0u);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    EXPECT_EQ(iface.GetDWord(4), 0x11111111u);
    // Addresses wrapping past 4 GiB do not reach beyond the image either.
    EXPECT_EQ(iface.GetByte(0xFFFFFFFF), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
}

TEST_F(VantorEcuOffline, BlocksEndingAtTheImageEndAreRefused) {
    Image({1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<std::uint8_t> buffer(8, 0xEE);
    std::vector<std::uint32_t> progress;
    // This reads image indices 2..6. Progress is reported once with the whole count, 5.
    EXPECT_TRUE(iface.GetBlock(2, buffer.data(), 5, [&](std::uint32_t n) { progress.push_back(n); }));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 6),
              (std::vector<std::uint8_t>{3, 4, 5, 6, 7, 0xEE}));
    EXPECT_EQ(progress, std::vector<std::uint32_t>{5});

    // Together with the next check, this shows a block must end before the last image byte. A
    // block ending at the image length is refused, even though the same bytes are in range for
    // single-byte reads.
    EXPECT_FALSE(iface.GetBlock(2, buffer.data(), 6));  // ends exactly at the end
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
    EXPECT_FALSE(iface.GetBlock(0, buffer.data(), 8));

    const std::uint8_t data[3] = {9, 9, 9};
    // Bytes 6..7 reach the image end and are refused with a bounds error. Bytes 4..6 from the next
    // call are accepted.
    EXPECT_FALSE(iface.SetBlock(6, data, 2));
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    EXPECT_FALSE(iface.IsImageModified());
    EXPECT_TRUE(iface.SetBlock(4, data, 3));
    EXPECT_TRUE(iface.IsImageModified());
    EXPECT_EQ(iface.ImageData()[6], 9);
    EXPECT_EQ(iface.ImageData()[7], 8);
}

TEST_F(VantorEcuOffline, WritesMarkTheImageOnlyWhenTheyChangeIt) {
    Image({5, 0, 0, 0, 0, 0});
    // Writing the values already stored leaves the flag clear and never refreshes the save
    // indicator.
    iface.SetByte(0, 5);
    EXPECT_FALSE(iface.IsImageModified());
    iface.SetWord(1, 0);
    iface.SetDWord(2, 0);
    EXPECT_FALSE(iface.IsImageModified());
    EXPECT_EQ(host.saveIndicatorRefreshes, 0);

    iface.SetByte(0, 6);
    EXPECT_TRUE(iface.IsImageModified());
    iface.SetImageModified(false);
    iface.SetWord(1, 0x0102);
    EXPECT_TRUE(iface.IsImageModified());
    EXPECT_GE(host.saveIndicatorRefreshes, 1);

    // Outside the image the writes do nothing and report nothing.
    iface.SetImageModified(false);
    // Each of these writes needs a byte at index 6 or beyond, past the 6-byte image.
    iface.SetByte(6, 1);
    iface.SetWord(5, 1);
    iface.SetDWord(3, 1);
    EXPECT_FALSE(iface.IsImageModified());
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    // Offline writes never count as written to the ECU.
    EXPECT_FALSE(iface.IsEcuWritten());
}

TEST_F(VantorEcuOffline, WithoutImageOrSessionEveryAccessFailsNotConnected) {
    std::uint8_t buffer[4] = {};
    struct SCase {
        const char* what;
        std::function<void()> access;
    };
    const std::vector<SCase> cases = {
        {"GetByte", [&] { EXPECT_EQ(iface.GetByte(0), 0); }},
        {"GetWord", [&] { EXPECT_EQ(iface.GetWord(0), 0); }},
        {"GetDWord", [&] { EXPECT_EQ(iface.GetDWord(0), 0u); }},
        {"GetBlock", [&] { EXPECT_FALSE(iface.GetBlock(0, buffer, 4)); }},
        {"SetByte", [&] { iface.SetByte(0, 1); }},
        {"SetWord", [&] { iface.SetWord(0, 1); }},
        {"SetDWord", [&] { iface.SetDWord(0, 1); }},
        {"SetBlock", [&] { EXPECT_FALSE(iface.SetBlock(0, buffer, 4)); }},
        {"GetSTOffset", [&] { EXPECT_EQ(iface.GetSTOffset(), 0u); }},
    };
    // With link functions installed but no image and the host offline, the accesses still fail
    // before any call reaches the library.
    iface.SetLinkFunctions(fakeecu::Functions());
    for (const SCase& c : cases) {
        // Cleared before each access, so the error checked afterwards comes only from that access.
        iface.SetError(DEVUZUD_NO_ERROR);
        c.access();
        EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED) << c.what;
    }
    // Nothing reached the library.
    EXPECT_EQ(fakeecu::State().reads + fakeecu::State().writes + fakeecu::State().blockReads, 0);
}

TEST_F(VantorEcuOffline, AnImageServesEvenWhileTheHostSaysOnline) {
    // With an image present the access never reaches the link library.
    Image({0xAB, 0xCD});
    iface.SetLinkFunctions(fakeecu::Functions());
    host.online = true;
    EXPECT_EQ(iface.GetByte(1), 0xCD);
    // Byte 2 is past the 2-byte image, and the error is reported even though the host is online.
    EXPECT_EQ(iface.GetByte(2), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
    EXPECT_EQ(fakeecu::State().reads, 0);
}

TEST_F(VantorEcuOffline, LastErrorIsKeptWhenTheLibraryKeepsNone) {
    Image({1});
    // No link functions are set, so the interface itself holds the last error.
    EXPECT_EQ(iface.GetByte(5), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_NOT_CONNECTED);
    // The next access leaves its own outcome.
    EXPECT_EQ(iface.GetByte(0), 1);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    iface.SetError(DEVUZUD_FAILED_WRITE);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_WRITE);
}

TEST_F(VantorEcuOffline, MemoryRangeTableKeepsTenDistinctEntries) {
    iface.AddMemoryRange(0x100, 0x10, MEMORY_RW);
    // An entry with the same start, length and kind is ignored. Changing only the kind makes a new
    // entry.
    iface.AddMemoryRange(0x100, 0x10, MEMORY_RW);
    EXPECT_EQ(iface.MemoryRanges().size(), 1u);
    iface.AddMemoryRange(0x100, 0x10, MEMORY_READ);  // a different entry
    EXPECT_EQ(iface.MemoryRanges().size(), 2u);
    // After the first 2 entries, the loop's first 8 adds fill the table, and the rest are dropped
    // rather than pushing older ones out. The last kept start is 0x1000*8 = 0x8000.
    for (std::uint32_t i = 0; i < 12; ++i) iface.AddMemoryRange(0x1000 * (i + 1), 4, MEMORY_RW);
    ASSERT_EQ(iface.MemoryRanges().size(), kMaxMemoryRanges);
    EXPECT_EQ(iface.MemoryRanges().back().start, 0x8000u);
    iface.ClearMemoryRanges();
    EXPECT_TRUE(iface.MemoryRanges().empty());
}

TEST_F(VantorEcuOffline, VerifyFlagStartsFromTheSettings) {
    common::CMemorySettingsStore store;
    store.WriteNumber(common::kVantorKey, "VerifyFlag", 1);
    // The constructor reads VerifyFlag from the store it is given. The fixture's empty store
    // leaves iface with verification off.
    CInterface withVerify(store, ui, host);
    EXPECT_TRUE(withVerify.GetVerify());
    EXPECT_FALSE(iface.GetVerify());
}

}  // namespace
}  // namespace vantor::ecu::test
