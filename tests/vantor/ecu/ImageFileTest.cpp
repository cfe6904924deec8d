// Loading and saving the calibration image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EcuFixture.h"
#include "vantor/ecu/LoadConstants.h"

namespace vantor::ecu::test {
namespace {

class VantorEcuImageFile : public CEcuFixture {
  protected:
    void Constants(const std::string& text) {
        WriteText("constants.lua", text);
        iface.SetScriptFolder(folder.string());
    }
    // Loads as opening a file does: constants.lua first, then the file with its SAVECALLENGTH.
    bool Load(const std::string& path = {}) { return iface.LoadImage(path, RunConstantsForLoad(iface)); }
    bool LoadCal(const std::string& path, std::uint32_t saveCalLength) {
        return iface.LoadImage(path, saveCalLength);
    }
};

TEST_F(VantorEcuImageFile, CalFileIsPaddedToSaveCalLength) {
    Constants("SAVECALLENGTH = 16384\n");
    std::vector<std::uint8_t> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    const std::string path = WriteFile("small.cal", bytes);
    ASSERT_TRUE(Load(path));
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
    ASSERT_TRUE(Load(WriteFile("a.cal", std::vector<std::uint8_t>(10, 1))));
    EXPECT_EQ(iface.ImageLength(), kDefaultSaveCalLength);
    ASSERT_TRUE(Load(WriteFile("b.cal", std::vector<std::uint8_t>(20000, 2))));
    EXPECT_EQ(iface.ImageLength(), 20000u);
    // A constants.lua with an error is ignored as well.
    Constants("SAVECALLENGTH = 64\nerror('broken')\n");
    ASSERT_TRUE(Load(WriteFile("c.cal", std::vector<std::uint8_t>(10, 3))));
    EXPECT_EQ(iface.ImageLength(), 64u);
}

TEST_F(VantorEcuImageFile, ConstantsConfigureTheAccessWhileLoading) {
    Constants("SetEndian(MOTOROLA)\nSetFileBasePtr(0)\nAddMemoryRange(0x40000, 0x4000, MEMORY_RW)\n");
    ASSERT_TRUE(Load(WriteFile("x.cal", {0x12, 0x34})));
    EXPECT_EQ(iface.GetWord(0), 0x1234);
    EXPECT_EQ(iface.MemoryRanges().size(), 1u);
}

TEST_F(VantorEcuImageFile, FileBasePointerBeyondTheSizeEnlargesTheImage) {
    Constants("SAVECALLENGTH = 16\n");
    iface.SetFileBasePtr(10);
    ASSERT_TRUE(Load(WriteFile("x.cal", std::vector<std::uint8_t>(12, 7))));
    EXPECT_EQ(iface.ImageLength(), 22u);
    EXPECT_EQ(iface.ImageData()[9], 0);
    EXPECT_EQ(iface.ImageData()[10], 7);
    EXPECT_EQ(iface.ImageData()[21], 7);
    EXPECT_EQ(iface.GetByte(11), 7);
}

TEST_F(VantorEcuImageFile, DialogAndFailures) {
    Constants("SAVECALLENGTH = 16\n");
    // Cancelled dialog.
    EXPECT_FALSE(Load());
    const common::SInteractionRecord* open = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->caption, "Select File to load");
    EXPECT_EQ(open->text, "Calibration Files(*.cal)");
    EXPECT_EQ(host.hiddenForDialog, 1);
    EXPECT_EQ(host.restoredAfterDialog, 1);

    // A chosen file loads.
    const std::string good = WriteFile("good.cal", {9, 8, 7});
    ui.files.push_back(good);
    ASSERT_TRUE(Load());
    EXPECT_EQ(iface.GetByte(0), 9);

    // A file that cannot be opened leaves the previous image in place.
    EXPECT_FALSE(Load((folder / "missing.cal").string()));
    EXPECT_EQ(iface.GetByte(0), 9);
    // An empty file loads nothing but still reports.
    const std::string empty = WriteFile("empty.cal", {});
    EXPECT_FALSE(Load(empty));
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

// Offset 0 of the file is the image offset of the file base pointer, both ways: a load and save
// round trip gives the same bytes whatever the pointer, and so does a second one.
TEST_F(VantorEcuImageFile, SaveWritesWhatLoadingReadFromTheFileBasePointerOn) {
    constexpr std::uint32_t kSaveCalLength = 64;
    std::vector<std::uint8_t> original(kSaveCalLength);
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::string source = WriteFile("source.cal", original);
    for (const std::uint32_t base : {0u, 1u, 16u, 0x100u}) {
        SCOPED_TRACE(base);
        iface.SetFileBasePtr(base);
        ASSERT_TRUE(LoadCal(source, kSaveCalLength));
        EXPECT_EQ(iface.GetByte(0), original[0]);
        EXPECT_EQ(iface.GetByte(kSaveCalLength - 1), original.back());
        const std::string first = (folder / ("first-" + std::to_string(base) + ".cal")).string();
        ASSERT_TRUE(iface.SaveImageTo(first));
        EXPECT_EQ(ReadFile(first), original);

        ASSERT_TRUE(LoadCal(first, kSaveCalLength));
        const std::string second = (folder / ("second-" + std::to_string(base) + ".cal")).string();
        ASSERT_TRUE(iface.SaveImageTo(second));
        EXPECT_EQ(ReadFile(second), original);
    }
}

// Calibration paths that are not regular files are refused with a message saying what they are;
// nothing blocks and nothing is replaced.
class VantorEcuCalPaths : public VantorEcuImageFile {
  protected:
    void SetUp() override {
        fifo = (folder / "pipe.cal").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_directories(folder / "dir.cal");
    }
    std::string fifo;
};

TEST_F(VantorEcuCalPaths, LoadingRefusesFifosDevicesAndFolders) {
    Image({1, 2, 3});
    {
        // Held open by a writer first, so that a load that opens the FIFO fails here instead of
        // waiting for a writer.
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        const bool loaded = LoadCal(fifo, 16);
        ::close(writer);
        ASSERT_FALSE(loaded);
        ASSERT_NE(host.LastStatus().find("is a FIFO"), std::string::npos) << host.LastStatus();
    }
    struct SCase {
        std::string path;
        const char* kind;
    } const cases[] = {
        {fifo, "is a FIFO"},  // no writer at all: refused without waiting for one
        {"/dev/null", "is a device"},
        {"/dev/zero", "is a device"},
        {(folder / "dir.cal").string(), "is a folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(LoadCal(c.path, 16));
        EXPECT_NE(iface.FileError().find(c.kind), std::string::npos) << iface.FileError();
        EXPECT_NE(iface.FileError().find(c.path), std::string::npos) << iface.FileError();
        EXPECT_EQ(host.LastStatus(), iface.FileError());
        EXPECT_FALSE(iface.LoadImageOrBinary(c.path));
        EXPECT_NE(iface.FileError().find(c.kind), std::string::npos) << iface.FileError();
        // The image in use stays.
        EXPECT_EQ(iface.GetByte(2), 3);
    }
    // A link to a regular file is a regular file.
    const std::string real = WriteFile("real.cal", {4, 5, 6});
    std::filesystem::create_symlink(real, folder / "link.cal");
    EXPECT_TRUE(LoadCal((folder / "link.cal").string(), 16));
    EXPECT_EQ(iface.FileError(), "");
}

TEST_F(VantorEcuCalPaths, SavingNeverReplacesAFifoADeviceOrAFolder) {
    Image({1, 2, 3});
    iface.SetByte(0, 9);
    // A reader held open so that a save that writes into the FIFO cannot block.
    const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct SCase {
        std::string path;
        const char* kind;
        bool (*isStill)(const std::filesystem::path&);
    } const cases[] = {
        {fifo, "is a FIFO", [](const std::filesystem::path& p) { return std::filesystem::is_fifo(p); }},
        {"/dev/null", "is a device",
         [](const std::filesystem::path& p) { return std::filesystem::is_character_file(p); }},
        {(folder / "dir.cal").string(), "is a folder",
         [](const std::filesystem::path& p) { return std::filesystem::is_directory(p); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(iface.WriteImageFile(c.path));
        EXPECT_NE(iface.FileError().find(c.kind), std::string::npos) << iface.FileError();
        EXPECT_TRUE(c.isStill(c.path));
    }
    // The dialog's path gets ".cal" only when it lacks it: these keep their names.
    EXPECT_FALSE(iface.SaveImageTo(fifo));
    EXPECT_FALSE(iface.SaveImageTo((folder / "dir.cal").string()));
    EXPECT_TRUE(iface.IsImageModified());
    EXPECT_NE(host.LastStatus().find("is a folder"), std::string::npos) << host.LastStatus();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Loading no longer runs constants.lua: the caller passes SAVECALLENGTH (and RunConstantsForLoad
// runs the script as opening a file always did).
TEST_F(VantorEcuImageFile, SaveCalLengthComesFromTheCaller) {
    Constants("SAVECALLENGTH = 64\nSetEndian(MOTOROLA)\n");
    const std::string path = WriteFile("x.cal", {0x12, 0x34});
    ASSERT_TRUE(iface.LoadImage(path, 32));
    EXPECT_EQ(iface.ImageLength(), 32u);
    EXPECT_EQ(iface.Endian(), INTEL);  // the script did not run

    const std::uint32_t length = RunConstantsForLoad(iface);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(iface.Endian(), MOTOROLA);
    ASSERT_TRUE(iface.LoadImage(path, length));
    EXPECT_EQ(iface.ImageLength(), 64u);
    EXPECT_EQ(iface.GetWord(0), 0x1234);
}

// A constants.lua that never ends must not freeze opening a file: its run stops at the bound, is
// shown as a script error, and the load goes on with the default length.
TEST_F(VantorEcuImageFile, ALoopingConstantsIsStoppedAndReportedWhenLoading) {
    Constants("SAVECALLENGTH = 64\nwhile true do end\n");
    lua::SScriptLimits limits;
    limits.instructionsPerCall = 100000;
    std::string scriptError;
    const std::uint32_t length = RunConstantsForLoad(iface, &scriptError, limits);
    EXPECT_EQ(length, 64u);  // what it set before the loop stands
    EXPECT_NE(scriptError.find("Script error in constants.lua"), std::string::npos) << scriptError;
    EXPECT_NE(scriptError.find(lua::kInstructionLimitText), std::string::npos) << scriptError;
    EXPECT_EQ(host.LastStatus(), scriptError);
}

}  // namespace
}  // namespace vantor::ecu::test
