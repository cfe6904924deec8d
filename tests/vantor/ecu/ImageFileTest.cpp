// Loading and saving the calibration image.
#include "EcuFixture.h"

namespace vantor::ecu::test {
namespace {

class VantorEcuImageFile : public CEcuFixture {
  protected:
    void Constants(const std::string& text) {
        WriteText("constants.lua", text);
        iface.SetScriptFolder(folder.string());
    }
};

TEST_F(VantorEcuImageFile, CalFileIsPaddedToSaveCalLength) {
    Constants("SAVECALLENGTH = 16384\n");
    std::vector<std::uint8_t> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const std::string path = WriteFile("small.cal", bytes);
    ASSERT_TRUE(iface.LoadImage(path));
    ASSERT_EQ(iface.ImageLength(), 16384u);
    EXPECT_EQ(iface.ImageData()[99], 100);
    EXPECT_EQ(iface.ImageData()[100], 0);
    EXPECT_EQ(iface.ImageData()[16383], 0);
    EXPECT_FALSE(iface.IsImageModified());
    EXPECT_EQ(host.LastStatus(), "Loaded " + path);
    EXPECT_EQ(host.progressHigh, 32);
    EXPECT_EQ(host.progressValue, 32);
    EXPECT_EQ(host.recentFiles, std::vector<std::string>{path});
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "LastFile"), path);
}

TEST_F(VantorEcuImageFile, SaveCalLengthDefaultsAndLargerFilesKeepTheirLength) {
    iface.SetScriptFolder(folder.string());  // no constants.lua
    ASSERT_TRUE(iface.LoadImage(WriteFile("a.cal", std::vector<std::uint8_t>(10, 1))));
    EXPECT_EQ(iface.ImageLength(), kDefaultSaveCalLength);
    ASSERT_TRUE(iface.LoadImage(WriteFile("b.cal", std::vector<std::uint8_t>(20000, 2))));
    EXPECT_EQ(iface.ImageLength(), 20000u);
    // A constants.lua with an error is ignored as well.
    Constants("SAVECALLENGTH = 64\nerror('broken')\n");
    ASSERT_TRUE(iface.LoadImage(WriteFile("c.cal", std::vector<std::uint8_t>(10, 3))));
    EXPECT_EQ(iface.ImageLength(), 64u);
}

TEST_F(VantorEcuImageFile, ConstantsConfigureTheAccessWhileLoading) {
    Constants("SetEndian(MOTOROLA)\nSetFileBasePtr(0)\nAddMemoryRange(0x40000, 0x4000, MEMORY_RW)\n");
    ASSERT_TRUE(iface.LoadImage(WriteFile("x.cal", {0x12, 0x34})));
    EXPECT_EQ(iface.GetWord(0), 0x1234);
    EXPECT_EQ(iface.MemoryRanges().size(), 1u);
}

TEST_F(VantorEcuImageFile, FileBasePointerBeyondTheSizeEnlargesTheImage) {
    Constants("SAVECALLENGTH = 16\n");
    iface.SetFileBasePtr(10);
    ASSERT_TRUE(iface.LoadImage(WriteFile("x.cal", std::vector<std::uint8_t>(12, 7))));
    EXPECT_EQ(iface.ImageLength(), 22u);
    EXPECT_EQ(iface.ImageData()[9], 0);
    EXPECT_EQ(iface.ImageData()[10], 7);
    EXPECT_EQ(iface.ImageData()[21], 7);
    EXPECT_EQ(iface.GetByte(11), 7);
}

TEST_F(VantorEcuImageFile, DialogAndFailures) {
    Constants("SAVECALLENGTH = 16\n");
    // Cancelled dialog.
    EXPECT_FALSE(iface.LoadImage());
    const common::SInteractionRecord* open = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->caption, "Select File to load");
    EXPECT_EQ(open->text, "Calibration Files(*.cal)");
    EXPECT_EQ(host.hiddenForDialog, 1);
    EXPECT_EQ(host.restoredAfterDialog, 1);

    // A chosen file loads.
    const std::string good = WriteFile("good.cal", {9, 8, 7});
    ui.files.push_back(good);
    ASSERT_TRUE(iface.LoadImage());
    EXPECT_EQ(iface.GetByte(0), 9);

    // A file that cannot be opened leaves the previous image in place.
    EXPECT_FALSE(iface.LoadImage((folder / "missing.cal").string()));
    EXPECT_EQ(iface.GetByte(0), 9);
    // An empty file loads nothing but still reports.
    const std::string empty = WriteFile("empty.cal", {});
    EXPECT_FALSE(iface.LoadImage(empty));
    EXPECT_EQ(host.LastStatus(), "Loaded " + empty);
    EXPECT_EQ(iface.GetByte(0), 9);
}

TEST_F(VantorEcuImageFile, BinaryFilesGetTheFirmwareSize) {
    struct SCase {
        const char* name;
        std::size_t length;
        std::uint32_t expected;
    };
    const SCase cases[] = {
        {"fw.bin", 300000, 524288},
        {"fw.bin", 600000, 600000},
        {"fw.BIN", 300000, 300000},  // exact case only
        {"cal.cal", 300, 300},       // no SAVECALLENGTH here
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(iface.LoadImageOrBinary(WriteFile(c.name, std::vector<std::uint8_t>(c.length, 1))))
            << c.name;
        EXPECT_EQ(iface.ImageLength(), c.expected) << c.name << " " << c.length;
    }
    EXPECT_FALSE(iface.LoadImageOrBinary());
    EXPECT_EQ(ui.Last(common::EInteraction::OpenFile)->text, "Supported File Types(*.cal,*.bin)");
}

TEST_F(VantorEcuImageFile, SaveWritesTheWholeImageAndAppendsTheExtension) {
    EXPECT_FALSE(iface.SaveImage());  // no image
    EXPECT_EQ(ui.Last(common::EInteraction::SaveFile), nullptr);

    Image({1, 2, 3, 4});
    iface.SetByte(0, 9);
    ASSERT_TRUE(iface.IsImageModified());
    const std::string target = (folder / "out").string();
    ui.files.push_back(target);
    ASSERT_TRUE(iface.SaveImage());
    const common::SInteractionRecord* save = ui.Last(common::EInteraction::SaveFile);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->caption, "Choose Cal file to Save");
    EXPECT_EQ(save->text, "Supported Files Types(*.cal)");
    EXPECT_EQ(ReadFile(target + ".cal"), (std::vector<std::uint8_t>{9, 2, 3, 4}));
    EXPECT_FALSE(iface.IsImageModified());
    EXPECT_EQ(host.LastStatus(), "Saved " + target + ".cal");

    // Cancelled: nothing happens.
    iface.SetByte(0, 1);
    EXPECT_FALSE(iface.SaveImage());
    EXPECT_TRUE(iface.IsImageModified());
    // A file that cannot be created leaves the flag set.
    EXPECT_FALSE(iface.SaveImageTo((folder / "no-such-folder" / "x.cal").string()));
    EXPECT_TRUE(iface.IsImageModified());
    // A name already holding ".cal" is kept.
    ASSERT_TRUE(iface.SaveImageTo((folder / "named.cal").string()));
    EXPECT_EQ(ReadFile((folder / "named.cal").string()).size(), 4u);
}

}  // namespace
}  // namespace vantor::ecu::test
