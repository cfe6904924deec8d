// The example ECU's memory: byte order, write protection, the save register, the start-up image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EcuImage.h"
#include "ecusim/Box.h"
#include "ecusim/EcuMemory.h"

namespace ecusim::test {
namespace {

TEST(EcuMemory, ValuesAreBigEndian) {
    CEcuMemory memory;
    // The value 0x11223344 is stored high byte first. Reading the word at 0x40001, which is
    // unaligned, spans the two middle bytes and gives 0x2233.
    EXPECT_TRUE(memory.WriteDWord(0x40000, 0x11223344));
    EXPECT_EQ(*memory.ReadByte(0x40000), 0x11);
    EXPECT_EQ(*memory.ReadByte(0x40003), 0x44);
    EXPECT_EQ(*memory.ReadWord(0x40001), 0x2233);
    EXPECT_TRUE(memory.WriteWord(0x40010, 0xABCD));
    // Bytes 0x4000E to 0x40011 read as 00 00 AB CD, because the two bytes below the word are still
    // zero.
    EXPECT_EQ(*memory.ReadDWord(0x4000E), 0x0000ABCDu);
}

TEST(EcuMemory, AccessOutsideMemoryFailsWithoutTouchingAnything) {
    CEcuMemory memory;
    // kMemorySize is one past the last byte, and a word at kMemorySize-1 would cross the end, so
    // both reads fail.
    EXPECT_FALSE(memory.ReadByte(kMemorySize).has_value());
    EXPECT_FALSE(memory.ReadWord(kMemorySize - 1).has_value());
    EXPECT_FALSE(memory.ReadDWord(0xFFFFFFFE).has_value());  // address + length overflows 32 bits
    // A dword that ends exactly on the last byte is still in range.
    EXPECT_TRUE(memory.ReadDWord(kMemorySize - 4).has_value());
    std::uint8_t buffer[8] = {};
    EXPECT_FALSE(memory.ReadBlock(kMemorySize - 4, buffer, 8));
    // This write would cover two bytes inside memory and two outside. It fails as a whole, and the
    // two bytes inside stay zero, with no partial write.
    EXPECT_FALSE(memory.WriteDWord(kMemorySize - 2, 0xFFFFFFFF));
    EXPECT_EQ(*memory.ReadWord(kMemorySize - 2), 0);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // The same holds for blocks: the first byte of the failed block is still zero.
    EXPECT_FALSE(memory.WriteBlock(kMemorySize - 3, bytes, 4));
    EXPECT_EQ(*memory.ReadByte(kMemorySize - 3), 0);
}

TEST(EcuMemory, FlashAndLiveValuesIgnoreBusWrites) {
    CEcuMemory memory;
    // PokeByte sets flash directly. WriteByte, the bus path, reports success but leaves the byte
    // as it was.
    memory.PokeByte(0x100, 0x5A);
    EXPECT_TRUE(memory.WriteByte(0x100, 0x00));  // taken from the bus, but flash does not change
    EXPECT_EQ(*memory.ReadByte(0x100), 0x5A);
    // A live value set through SetLiveU16 likewise survives a bus write of 1.
    memory.SetLiveU16(live::kEngineRpm, 4000);
    EXPECT_TRUE(memory.WriteWord(kLiveValues + live::kEngineRpm, 1));
    EXPECT_EQ(*memory.ReadWord(kLiveValues + live::kEngineRpm), 4000);
    // The control registers at the end of the live page are writable.
    EXPECT_TRUE(memory.WriteByte(kControlRegisters + 1, 0x33));
    EXPECT_EQ(*memory.ReadByte(kControlRegisters + 1), 0x33);
    // The calibration RAM is writable up to its last byte.
    EXPECT_TRUE(memory.WriteByte(kRamCalibration + kCalibrationSize - 1, 0x77));
    EXPECT_EQ(*memory.ReadByte(kRamCalibration + kCalibrationSize - 1), 0x77);
}

TEST(EcuMemory, SaveRegisterCopiesTheCalibrationIntoFlashAndClears) {
    CEcuMemory memory;
    memory.WriteDWord(kRamCalibration + 0x100, 0xDEADBEEF);
    // Storing a value other than kSaveCommand copies nothing, and the save count stays zero.
    memory.WriteByte(kSaveRegister, 0x12);  // any other value is only stored
    EXPECT_EQ(*memory.ReadByte(kSaveRegister), 0x12);
    EXPECT_EQ(*memory.ReadDWord(kFlashCalibrationCopy + 0x100), 0u);
    EXPECT_EQ(memory.SaveCount(), 0u);

    // kSaveCommand copies calibration RAM into the flash copy, resets the register to zero and
    // adds one to SaveCount.
    memory.WriteByte(kSaveRegister, kSaveCommand);
    EXPECT_EQ(*memory.ReadByte(kSaveRegister), 0);
    EXPECT_EQ(*memory.ReadDWord(kFlashCalibrationCopy + 0x100), 0xDEADBEEFu);
    EXPECT_EQ(memory.SaveCount(), 1u);
    // The whole region is compared, not just the one dword, after the save.
    std::vector<std::uint8_t> ram(kCalibrationSize), flash(kCalibrationSize);
    memory.ReadBlock(kRamCalibration, ram.data(), kCalibrationSize);
    memory.ReadBlock(kFlashCalibrationCopy, flash.data(), kCalibrationSize);
    EXPECT_EQ(ram, flash);
}

TEST(EcuMemory, SaveThroughTheLineAsTheScriptsDoIt) {
    CBox box(SBoxConfig{});
    // The two writes give no answer and the two reads give "00" and "99". SaveCount shows that the
    // second write went through the save path.
    box.Receive("G\rs00560004012099\rs0056000480f05a\rs0052000480f0\rs005200030120\r");
    EXPECT_EQ(box.TakeOutput(), "00\r99\r");
    EXPECT_EQ(box.Memory().SaveCount(), 1u);
}

TEST(EcuImage, BlankCalibrationHoldsTitlePasswordAndIdentity) {
    const auto image = DefaultCalibration();
    ASSERT_EQ(image.size(), kCalibrationSize);
    // The blank image is a 32-byte title, then 16 bytes of 0xFF from 0x20, then a 16-byte
    // NUL-ended identity from 0x30, then zeros to the end.
    EXPECT_EQ(std::string(image.begin(), image.begin() + 32), "VANTOR DEMO ECU  CAL 2.7 R01    ");
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 0x20, image.begin() + 0x30),
              std::vector<std::uint8_t>(16, 0xFF));
    EXPECT_EQ(std::string(image.begin() + 0x30, image.begin() + 0x40), std::string("VTR27-DEMO-0001\0", 16));
    // The cast to long matches the signed count that std::count returns.
    EXPECT_EQ(std::count(image.begin() + 0x40, image.end(), 0), static_cast<long>(kCalibrationSize - 0x40));
}

class EcuImageFile : public ::testing::Test {
  protected:
    // Each test gets its own folder, named from the run's random seed and the test name, so runs
    // and tests do not share files. TearDown removes it.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("ecusim-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The ofstream is a temporary, so it closes and flushes at the end of the statement, before
    // any CBox reads the file.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(EcuImageFile, CalibrationFileFillsRamAndItsFlashCopy) {
    std::vector<std::uint8_t> bytes(kCalibrationSize);
    // i*7 cut to 8 bits makes neighbouring bytes differ, so a shifted or partial copy would not
    // match.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    SBoxConfig config;
    config.calibrationPath = Write("full.cal", bytes);
    CBox box(config);
    std::vector<std::uint8_t> ram(kCalibrationSize), flash(kCalibrationSize);
    box.Memory().ReadBlock(kRamCalibration, ram.data(), kCalibrationSize);
    box.Memory().ReadBlock(kFlashCalibrationCopy, flash.data(), kCalibrationSize);
    EXPECT_EQ(ram, bytes);
    EXPECT_EQ(flash, bytes);
}

TEST_F(EcuImageFile, ShortAndLongFilesAreBoundedAndMissingFilesGiveTheBlankImage) {
    SBoxConfig config;
    config.calibrationPath = Write("short.cal", {1, 2, 3});
    CBox shortBox(config);
    // A 3-byte file fills the first three bytes, and the fourth is zero rather than a byte from
    // the blank image: 01 02 03 00 reads as 0x01020300.
    EXPECT_EQ(*shortBox.Memory().ReadDWord(kRamCalibration), 0x01020300u);

    config.calibrationPath = Write("long.cal", std::vector<std::uint8_t>(kCalibrationSize + 100, 0xAB));
    CBox longBox(config);
    // The extra 100 bytes of a longer file are ignored; the last calibration byte is 0xAB and the
    // byte just past it stays 0.
    EXPECT_EQ(*longBox.Memory().ReadByte(kRamCalibration + kCalibrationSize - 1), 0xAB);
    EXPECT_EQ(*longBox.Memory().ReadByte(kRamCalibration + kCalibrationSize), 0);  // next area untouched

    config.calibrationPath = (folder / "missing.cal").string();
    CBox blank(config);
    std::vector<std::uint8_t> ram(kCalibrationSize);
    blank.Memory().ReadBlock(kRamCalibration, ram.data(), kCalibrationSize);
    // A path that does not exist falls back to DefaultCalibration.
    EXPECT_EQ(ram, DefaultCalibration());
}

TEST_F(EcuImageFile, BaseAddressMovesTheCalibration) {
    SBoxConfig config;
    config.baseAddress = 0x50000;
    CBox box(config);
    // Without a file, the blank image is placed at the base address, so its title's first
    // character 'V' lands at 0x50000 and kRamCalibration stays zero.
    EXPECT_EQ(*box.Memory().ReadByte(0x50000), 'V');
    EXPECT_EQ(*box.Memory().ReadByte(kRamCalibration), 0);
}

}  // namespace
}  // namespace ecusim::test
