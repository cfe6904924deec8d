// The link-library path of memory access, against a fake library.
#include "EcuFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorEcuOnline = CEcuFixture;

TEST_F(VantorEcuOnline, AddressesGetTheBasePointerAndValuesComeFromTheLibrary) {
    GoOnline();
    fakeecu::Memory().PokeByte(0x40010, 0x12);
    fakeecu::Memory().PokeByte(0x40011, 0x34);
    // The base pointer is added to each interface address before it reaches the library.
    // GetByte(0x10) becomes 0x40000 + 0x10 = 0x40010, which is why the bytes are poked at 0x40010
    // and 0x40011.
    iface.SetBasePtr(0x40000);
    EXPECT_EQ(iface.GetByte(0x10), 0x12);
    // lastAddress is the address the fake library last received, so this proves the offset was
    // applied before the call.
    EXPECT_EQ(fakeecu::State().lastAddress, 0x40010u);
    // In this setup the word comes out high byte first: 0x12 at 0x40010 and 0x34 at 0x40011 give
    // 0x1234.
    EXPECT_EQ(iface.GetWord(0x10), 0x1234);
    iface.SetWord(0x20, 0xA55A);
    // SetWord(0x20, 0xA55A) lands at 0x40020 with 0xA5 first, the same order as the read above.
    EXPECT_EQ(fakeecu::Byte(0x40020), 0xA5);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_TRUE(host.online);
}

TEST_F(VantorEcuOnline, RangesGrantReadsAndWritesByRight) {
    GoOnline();
    struct SCase {
        std::uint32_t rights;
        bool readable;
        bool writable;
    };
    // MEMORY_RW (24) is MEMORY_READ (8) plus MEMORY_WRITE (16). Each row states which direction
    // its rights value must let through.
    const SCase cases[] = {
        {MEMORY_RW, true, true},
        {MEMORY_READ, true, false},
        {MEMORY_WRITE, false, true},
        {MEMORY_READONLY, false, false},  // grants neither
    };
    for (const SCase& c : cases) {
        // The ranges are cleared each round, so only the range with this row's rights is in force.
        iface.ClearMemoryRanges();
        iface.AddMemoryRange(0x100, 0x10, c.rights);
        fakeecu::Memory().PokeByte(0x104, 7);
        // A refused read returns 0 instead of the poked 7. The rights value is streamed so that a
        // failing expectation names its row.
        EXPECT_EQ(iface.GetByte(0x104), c.readable ? 7 : 0) << c.rights;
        EXPECT_EQ(iface.GetError(), c.readable ? DEVUZUD_NO_ERROR : DEVUZUD_FAILED_BOUNDS) << c.rights;
        iface.SetByte(0x105, 9);
        EXPECT_EQ(iface.GetError(), c.writable ? DEVUZUD_NO_ERROR : DEVUZUD_FAILED_BOUNDS) << c.rights;
        // A refused write leaves the fake memory at 0, which shows the write never reached the
        // library.
        EXPECT_EQ(fakeecu::Byte(0x105), c.writable ? 9 : 0) << c.rights;
        // This puts the byte back to 0, so in the next row a refused write is still told apart
        // from a passed one.
        fakeecu::Memory().PokeByte(0x105, 0);
    }
}

TEST_F(VantorEcuOnline, ASpanMustLieInsideOneRange) {
    GoOnline();
    iface.AddMemoryRange(0x100, 0x10, MEMORY_RW);
    // The simulator's flash holds data: a read that passes gives the ECU's word.
    EXPECT_EQ(iface.GetWord(0x10E), fakeecu::Memory().ReadWord(0x10E).value());
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    // A word at 0x10F needs bytes 0x10F and 0x110, but the range 0x100 + 0x10 covers only up to
    // 0x10F.
    EXPECT_EQ(iface.GetWord(0x10F), 0);  // its second byte lies outside
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    // 0xFF is one byte below the range start.
    EXPECT_EQ(iface.GetByte(0xFF), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    std::uint8_t buffer[16];
    // 16 bytes from 0x100 end exactly at the range end 0x110 and pass. From 0x101 they would reach
    // 0x111.
    EXPECT_TRUE(iface.GetBlock(0x100, buffer, 0x10));
    EXPECT_FALSE(iface.GetBlock(0x101, buffer, 0x10));
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    // A span that would wrap past 4 GiB never matches.
    iface.AddMemoryRange(0xFFFFFFF0u, 0x10, MEMORY_RW);
    // 0xFFFFFFF8 + 0x10 is 0x100000008, beyond the range end 0xFFFFFFF0 + 0x10 = 0x100000000. The
    // block is refused even though both ends become small values in 32 bits.
    EXPECT_FALSE(iface.GetBlock(0xFFFFFFF8u, buffer, 0x10));
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
}

TEST_F(VantorEcuOnline, MemorySizeBoundsEveryAccess) {
    GoOnline();
    iface.SetMemSize(0x100);
    std::uint8_t buffer[0x10];
    // With size 0x100, 0xFF is the last byte that reads and 0x100 is the first one refused.
    EXPECT_EQ(iface.GetByte(0xFF), fakeecu::Byte(0xFF));
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    EXPECT_EQ(iface.GetByte(0x100), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    // A block whose end equals the memory size is refused; one byte shorter passes.
    EXPECT_FALSE(iface.GetBlock(0xF0, buffer, 0x10));
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    // 0xF0 + 0x0F = 0xFF stays below the size, so this block passes.
    EXPECT_TRUE(iface.GetBlock(0xF0, buffer, 0x0F));
    // The block check is made on the ECU address.
    iface.SetBasePtr(0x80);
    // With base 0x80, block 0x71 becomes 0xF1 and 0xF1 + 0x0F = 0x100 reaches the size, so it is
    // refused. Block 0x10 becomes 0x90, ends at 0x9F and passes, and the library sees 0x90.
    EXPECT_FALSE(iface.GetBlock(0x71, buffer, 0x0F));
    EXPECT_TRUE(iface.GetBlock(0x10, buffer, 0x0F));
    EXPECT_EQ(fakeecu::State().lastAddress, 0x90u);
    // A double word beyond the memory size reads 0 without an error; outside a range it is error 5.
    iface.SetBasePtr(0);
    EXPECT_EQ(iface.GetDWord(0x100), 0u);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    iface.AddMemoryRange(0, 0x10, MEMORY_RW);
    // Once a range is in force, 0x20 lies outside 0..0x10, and the double word now sets the bounds
    // error that the size check alone did not.
    EXPECT_EQ(iface.GetDWord(0x20), 0u);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    // Memory size 0 (not set yet) refuses everything.
    iface.ClearMemoryRanges();
    iface.SetMemSize(0);
    // With no ranges and size 0, even address 0 is refused with the bounds error.
    EXPECT_EQ(iface.GetByte(0), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_BOUNDS);
    EXPECT_EQ(fakeecu::State().reads, 1);  // only the one in-bounds byte read reached the library
}

TEST_F(VantorEcuOnline, VerificationCatchesReadsThatDisagree) {
    GoOnline();
    fakeecu::Memory().PokeByte(0x10, 0x40);
    // With verification on, each read is made twice (see the read count of 2 below). alternate is
    // expected to make those two reads disagree.
    fakeecu::State().alternate = true;
    iface.SetVerify(true);
    // Switching verification on is passed to the library exactly once.
    EXPECT_EQ(fakeecu::State().verifyNotices, 1);
    EXPECT_EQ(iface.GetByte(0x10), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_READ);
    EXPECT_EQ(iface.GetWord(0x10), 0);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_READ);
    EXPECT_EQ(iface.GetDWord(0x10), 0u);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_READ);
    std::vector<std::uint8_t> buffer(8, 0);
    EXPECT_FALSE(iface.GetBlock(0x10, buffer.data(), 8));
    // A failed verified block read leaves the buffer filled with 0xAA rather than the zeros it
    // started with.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0xAA));
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_READ);
    EXPECT_TRUE(host.online);  // a verification failure does not go offline

    // Agreeing reads pass, read twice each.
    fakeecu::State().alternate = false;
    fakeecu::State().reads = 0;
    EXPECT_EQ(iface.GetByte(0x10), 0x40);
    // While verification is on, one byte read costs two library reads.
    EXPECT_EQ(fakeecu::State().reads, 2);
    EXPECT_TRUE(iface.GetBlock(0x10, buffer.data(), 8));
    EXPECT_EQ(buffer[0], 0x40);

    iface.SetVerify(false);
    fakeecu::State().reads = 0;
    EXPECT_EQ(iface.GetByte(0x10), 0x40);
    // With verification off, one byte read is one library read.
    EXPECT_EQ(fakeecu::State().reads, 1);
}

TEST_F(VantorEcuOnline, ALibraryErrorAfterAReadGoesOffline) {
    GoOnline(fakeecu::FunctionsWithError());
    fakeecu::Memory().PokeByte(0x10, 0x55);
    // The fake library reports an error after the read. The interface then goes offline and calls
    // both the host's link stop and the library's stop once.
    fakeecu::State().errorAfterRead = DEVUZUD_FAILED_READ;
    EXPECT_EQ(iface.GetByte(0x10), 0);
    EXPECT_FALSE(host.online);
    EXPECT_EQ(host.stopLinkCount, 1);
    EXPECT_EQ(fakeecu::State().stops, 1);
}

TEST_F(VantorEcuOnline, VerifyOffErrorOnAWordReadStaysOnline) {
    GoOnline(fakeecu::FunctionsWithError());
    fakeecu::State().errorAfterRead = DEVUZUD_VERIFY_OFF;
    // DEVUZUD_VERIFY_OFF (7) reported after a word read keeps the link up. The same error after
    // the byte read below takes it down.
    EXPECT_EQ(iface.GetWord(0x10), 0);
    EXPECT_TRUE(host.online);
    EXPECT_EQ(iface.GetByte(0x10), 0);
    EXPECT_FALSE(host.online);
}

TEST_F(VantorEcuOnline, ErrorsGoToTheLibraryWhenItKeepsThem) {
    GoOnline(fakeecu::FunctionsWithError());
    iface.SetMemSize(0x10);
    // With the error slot bound, the bounds refusal (0x20 beyond size 0x10) is stored in the
    // library's error. GetError reads it from there, so clearing the library's value makes
    // GetError return 0.
    EXPECT_EQ(iface.GetByte(0x20), 0);
    EXPECT_EQ(fakeecu::State().error, DEVUZUD_FAILED_BOUNDS);
    fakeecu::State().error = 0;
    EXPECT_EQ(iface.GetError(), 0);
}

TEST_F(VantorEcuOnline, MissingReadEntryPointsGoOfflineAndMissingBlockReadFails) {
    SLinkFunctions none;
    GoOnline(none);
    // With every slot empty, element reads and GetSTOffset drop the link. host.online is set back
    // by hand between checks so that each call is judged on its own.
    EXPECT_EQ(iface.GetByte(0), 0);
    EXPECT_FALSE(host.online);
    host.online = true;
    EXPECT_EQ(iface.GetDWord(0), 0u);
    EXPECT_FALSE(host.online);
    host.online = true;
    EXPECT_EQ(iface.GetSTOffset(), 0u);
    EXPECT_FALSE(host.online);
    host.online = true;
    std::uint8_t buffer[4];
    // An empty block-read slot only fails the call and leaves the link up.
    EXPECT_FALSE(iface.GetBlock(0, buffer, 4));
    EXPECT_TRUE(host.online);
    // Writes through empty slots do nothing.
    iface.SetByte(0, 1);
    iface.SetWord(0, 1);
    iface.SetDWord(0, 1);
    EXPECT_FALSE(iface.SetBlock(0, buffer, 4));
    EXPECT_FALSE(iface.IsEcuWritten());
    EXPECT_TRUE(host.online);
}

TEST_F(VantorEcuOnline, BlockReadIsRetriedOnceUnderTheBusyCursor) {
    GoOnline();
    fakeecu::Memory().PokeByte(0x20, 0x77);
    // With one failure left, the first block read fails and the retry succeeds. That makes two
    // library calls and a single progress report of all 4 bytes.
    fakeecu::State().blockFailuresLeft = 1;
    std::vector<std::uint32_t> progress;
    std::uint8_t buffer[4] = {};
    EXPECT_TRUE(iface.GetBlock(0x20, buffer, 4, [&](std::uint32_t n) { progress.push_back(n); }));
    EXPECT_EQ(buffer[0], 0x77);
    EXPECT_EQ(fakeecu::State().blockReads, 2);
    EXPECT_EQ(progress, std::vector<std::uint32_t>{4});
    // The library saw the busy cursor at depth 1 during the read, and the cursor is back to 0
    // afterwards.
    EXPECT_EQ(fakeecu::State().busyDepthSeen, 1);
    EXPECT_EQ(ui.busyDepth, 0);

    fakeecu::State().blockFailuresLeft = 2;
    fakeecu::State().blockReads = 0;
    // Two failures use up the single retry: there are still only two calls, and the block read
    // fails.
    EXPECT_FALSE(iface.GetBlock(0x20, buffer, 4));
    EXPECT_EQ(fakeecu::State().blockReads, 2);
}

TEST_F(VantorEcuOnline, WritesSetTheEcuWrittenFlagAndTakeTheLibraryResult) {
    GoOnline();
    iface.SetByte(0x30, 0x42);
    EXPECT_EQ(fakeecu::Byte(0x30), 0x42);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_TRUE(iface.IsImageModified());  // the library reported a change
    EXPECT_EQ(fakeecu::State().busyDepthSeen, 1);
    // A byte write refreshes the host's save indicator at least once.
    EXPECT_GE(host.saveIndicatorRefreshes, 1);

    // -1 marks "not called", so seeing 0 next proves the word write reached the library.
    fakeecu::State().busyDepthSeen = -1;
    iface.SetWord(0x30, 0x1234);
    EXPECT_EQ(fakeecu::State().busyDepthSeen, 0);  // word writes run without the busy cursor
    iface.SetDWord(0x30, 0x01020304);
    EXPECT_EQ(fakeecu::State().busyDepthSeen, 1);
    // 0x01020304 written at 0x30 puts its low byte 0x04 at 0x33, high byte first.
    EXPECT_EQ(fakeecu::Byte(0x33), 0x04);

    // The flag is cleared so that the block write below is what sets it again.
    iface.SetEcuWritten(false);
    const std::uint8_t data[3] = {7, 8, 9};
    std::vector<std::uint32_t> progress;
    // Progress is reported once, with the full count 3.
    EXPECT_TRUE(iface.SetBlock(0x40, data, 3, [&](std::uint32_t n) { progress.push_back(n); }));
    EXPECT_EQ(fakeecu::Byte(0x42), 9);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_EQ(progress, std::vector<std::uint32_t>{3});

    // With writeResult false, the library reports failure. SetBlock returns false, and the next
    // byte write leaves the image flag unset.
    fakeecu::State().writeResult = false;
    EXPECT_FALSE(iface.SetBlock(0x40, data, 3));
    iface.SetByte(0x31, 0x99);
    EXPECT_FALSE(iface.IsImageModified());
}

TEST_F(VantorEcuOnline, VerifiedByteWriteReadsBack) {
    GoOnline();
    iface.SetVerify(true);
    iface.SetByte(0x30, 0x42);
    EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
    fakeecu::State().alternate = true;  // the read-back differs
    // With alternate set, the read-back after the write is expected to differ from 0x42, which the
    // verified byte write reports as DEVUZUD_FAILED_WRITE.
    fakeecu::State().readCounter = 1;
    iface.SetByte(0x31, 0x42);
    EXPECT_EQ(iface.GetError(), DEVUZUD_FAILED_WRITE);
}

TEST_F(VantorEcuOnline, ByteOrderIsPassedToTheLibrary) {
    iface.SetLinkFunctions(fakeecu::Functions());
    // There is no GoOnline here; only the link functions are set. The library receives 1 for
    // MOTOROLA and 0 for INTEL, the same values the script constants have.
    iface.SetEndian(MOTOROLA);
    EXPECT_EQ(fakeecu::State().endianNotice, 1);
    iface.SetEndian(INTEL);
    EXPECT_EQ(fakeecu::State().endianNotice, 0);
}

TEST_F(VantorEcuOnline, LinkFunctionsBindByNameInOrder) {
    std::vector<std::string> asked;
    // The resolver records every name it is asked for and returns a pointer only for GetByte, so
    // the order and count of lookups can be checked.
    const SLinkFunctions bound = BindLinkFunctions([&](const char* name) -> void* {
        asked.emplace_back(name);
        return std::string(name) == "GetByte" ? reinterpret_cast<void*>(&fakeecu::GetByte) : nullptr;
    });
    // Exactly kLinkFunctionCount names are asked: Clear first, GetBlock thirteenth, SetVerify
    // last.
    ASSERT_EQ(asked.size(), kLinkFunctionCount);
    EXPECT_EQ(asked.front(), "Clear");
    EXPECT_EQ(asked[12], "GetBlock");
    EXPECT_EQ(asked.back(), "SetVerify");
    EXPECT_EQ(bound.GetByte, &fakeecu::GetByte);
    // Only the one non-null pointer counts as bound.
    EXPECT_EQ(CountBoundLinkFunctions(bound), 1u);

    SLinkFunctions f;
    EXPECT_TRUE(AssignLinkFunction(f, "SetVerify", reinterpret_cast<void*>(&fakeecu::SetVerify)));
    EXPECT_EQ(f.SetVerify, &fakeecu::SetVerify);
    // A name that is not one of the slots is refused and binds nothing.
    EXPECT_FALSE(AssignLinkFunction(f, "CheckConnected", reinterpret_cast<void*>(&fakeecu::SetVerify)));
    // The fake's set with the error slot binds 18 entries.
    EXPECT_EQ(CountBoundLinkFunctions(fakeecu::FunctionsWithError()), 18u);
}

// The three element writes share one path; what still differs between them is a table.
TEST_F(VantorEcuOnline, ElementWritesDifferOnlyWhereNamed) {
    // Each row gives the write to make, whether an offline write refreshes the save indicator, the
    // busy depth the library sees online, and whether a verified write reads back.
    struct SCase {
        const char* name;
        void (*write)(CInterface&, std::uint32_t address, std::uint32_t value);
        bool refreshesIndicatorOffline;
        int busyDepthOnline;
        bool verifiesByReadBack;
    } const cases[] = {
        {"SetByte", [](CInterface& i, std::uint32_t a, std::uint32_t v) { i.SetByte(a, std::uint8_t(v)); },
         false, 1, true},
        {"SetWord", [](CInterface& i, std::uint32_t a, std::uint32_t v) { i.SetWord(a, std::uint16_t(v)); },
         true, 0, false},
        {"SetDWord", [](CInterface& i, std::uint32_t a, std::uint32_t v) { i.SetDWord(a, v); }, true, 1,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row resets the fake and starts offline on a fresh 16-byte zero image, so the first
        // write changes the image rather than the library.
        fakeecu::Reset();
        fakeecu::State().ui = &ui;
        iface.SetVerify(false);
        host.online = false;
        Image(std::vector<std::uint8_t>(16, 0));
        host.saveIndicatorRefreshes = 0;
        c.write(iface, 4, 0x21);
        EXPECT_TRUE(iface.IsImageModified());
        // Offline, only the word and double-word writes refresh the save indicator.
        EXPECT_EQ(host.saveIndicatorRefreshes > 0, c.refreshesIndicatorOffline);

        GoOnline();
        c.write(iface, 0x30, 0x42);
        EXPECT_EQ(fakeecu::State().busyDepthSeen, c.busyDepthOnline);
        EXPECT_TRUE(iface.IsEcuWritten());
        iface.SetVerify(true);
        fakeecu::State().reads = 0;
        c.write(iface, 0x30, 0x43);
        // Under verification only the byte write reads back, costing one library read. The other
        // two make no read.
        EXPECT_EQ(fakeecu::State().reads, c.verifiesByReadBack ? 1 : 0);
        EXPECT_EQ(iface.GetError(), DEVUZUD_NO_ERROR);
        // The flag is cleared so the next row's IsEcuWritten check is not passed by this one.
        iface.SetEcuWritten(false);
    }
}

}  // namespace
}  // namespace vantor::ecu::test
