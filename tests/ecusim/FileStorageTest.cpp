// The box's file storage: the list, raw chunks, cancel and finish, deleting, the faults of file
// reading, and the recording its logger writes when logging stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BoxTestSupport.h"
#include "ProgramOptions.h"
#include "ecusim/FaultOption.h"
#include "recording/DataFile.h"

namespace ecusim::test {
namespace {

namespace fs = std::filesystem;

// Makes a fresh, uniquely named folder under the system temp directory for one test, and removes
// it with everything in it when the test ends.
struct STempFolder {
    STempFolder() {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer; the
        // resulting name is what path holds.
        std::string pattern = (fs::temp_directory_path() / "ecusim-files-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~STempFolder() {
        std::error_code error;
        // The error_code overload keeps the destructor from throwing when the folder is already
        // gone or cannot be removed.
        fs::remove_all(path, error);
    }
    fs::path path;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds a known byte pattern so that a chunk read back can be compared byte for byte with the
// file.
std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Multiplication binds tighter than &, so each byte is the low byte of 7*i; for example i = 37
    // gives 259 & 0xFF = 3, and i = 0 gives a zero byte, so chunks carry embedded NULs.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 & 0xFF);
    return bytes;
}

// Gives each test a box whose log-file storage is a new temporary folder.
class FileStorage : public ::testing::Test {
  protected:
    static SBoxConfig WithStorage(const fs::path& folder) {
        SBoxConfig config;
        config.calibrationPath.clear();
        config.logFilesPath = folder.string();
        return config;
    }
    // Members are built in declaration order, so the folder exists before the fixture's
    // configuration is made from its path; swapping these two members would hand the box an empty
    // path.
    STempFolder folder;
    SBoxFixture fixture{WithStorage(folder.path)};
};

// The list comes back in name order (a.dtt before b.dtd, though b.dtd was written first): "ll"
// gives the first entry and each "m" the next. After "lr", each "m" gives up to 4096 bytes, so
// 10000 bytes arrive as 4096 + 4096 + 1808.
TEST_F(FileStorage, ListsReadsInChunksAndFinishes) {
    WriteFile(folder.path / "b.dtd", Bytes(10000));
    WriteFile(folder.path / "a.dtt", "xyz");
    EXPECT_EQ(fixture.Exchange("ll"), "a.dtt\t3 bytes\r");
    EXPECT_EQ(fixture.Exchange("m"), "b.dtd\t10000 bytes\r");
    EXPECT_EQ(fixture.Exchange("m"), "END_OF_FILES\r");

    EXPECT_EQ(fixture.Exchange("lrb.dtd"), "b.dtd\n10000\r");
    const std::string all = Bytes(10000);
    EXPECT_EQ(fixture.Exchange("m"), all.substr(0, 4096));
    EXPECT_EQ(fixture.Exchange("m"), all.substr(4096, 4096));
    EXPECT_EQ(fixture.Exchange("m"), all.substr(8192));  // 1808 bytes, no line end
    EXPECT_EQ(fixture.Exchange("m"), "");                // nothing left
    EXPECT_EQ(fixture.Exchange("f"), "file done\r");
}

// "c" is the bit-rate query when no file is open, but while a file is being read it cancels the
// file, answers nothing, and leaves nothing for "m". Once "f" closes the file, "c" is a bit-rate
// query again.
TEST_F(FileStorage, CancelDuringAFileAndTheBitRateQueryOtherwise) {
    WriteFile(folder.path / "a.dtt", Bytes(5000));
    const std::string rate = fixture.Exchange("c");
    EXPECT_EQ(rate.size(), 9u);  // eight characters and the line end
    EXPECT_EQ(fixture.Exchange("lra.dtt"), "a.dtt\n5000\r");
    EXPECT_EQ(fixture.Exchange("m").size(), 4096u);
    EXPECT_EQ(fixture.Exchange("c"), "");  // the file is given up
    EXPECT_EQ(fixture.Exchange("m"), "");
    EXPECT_EQ(fixture.Exchange("f"), "file done\r");
    EXPECT_EQ(fixture.Exchange("c"), rate);
}

// Only regular files whose names fit the tab-separated list line are offered, so a symlink, a
// folder, a name with a tab and a non-ASCII name are all left out. Reading any of them, a path
// with "..", or a missing name answers only "\r".
TEST_F(FileStorage, OffersOnlyNamesTheListCanCarry) {
    WriteFile(folder.path / "ok.dtt", "1");
    WriteFile(folder.path / "tab\there", "1");
    WriteFile(folder.path / "caf\xC3\xA9", "1");
    fs::create_symlink("/etc/passwd", folder.path / "link.dtt");
    fs::create_directories(folder.path / "sub.dtt");
    EXPECT_EQ(fixture.Exchange("ll"), "ok.dtt\t1 bytes\r");
    EXPECT_EQ(fixture.Exchange("m"), "END_OF_FILES\r");
    for (const char* name : {"link.dtt", "../ok.dtt", "sub.dtt", "missing.dtt", "tab\there"})
        EXPECT_EQ(fixture.Exchange(std::string("lr") + name), "\r") << name;
}

// "lda" deletes every file in the folder and reports how many it deleted.
TEST_F(FileStorage, DeletesAllItsFiles) {
    WriteFile(folder.path / "a.dtt", "1");
    WriteFile(folder.path / "a.dtd", "2");
    EXPECT_EQ(fixture.Exchange("lda"), "Deleted 2 log files\r");
    EXPECT_TRUE(fs::is_empty(folder.path));
    EXPECT_EQ(fixture.Exchange("ll"), "END_OF_FILES\r");
}

// A default fixture has no storage folder. Listing ends at once, reads answer "\r", and deleting
// says so instead of reporting a count.
TEST(FileStorageWithout, ABoxWithoutStorageListsNothing) {
    SBoxFixture fixture;
    EXPECT_EQ(fixture.Exchange("ll"), "END_OF_FILES\r");
    EXPECT_EQ(fixture.Exchange("lrx"), "\r");
    EXPECT_EQ(fixture.Exchange("lda"), "No log file storage\r");
}

// The fault plan works on this sequence: the second chunk is cut to 2048 bytes (offsets 4096 to
// 6143), the first "f" gets no answer, the second "f" reports an error, and the third "f"
// succeeds.
TEST_F(FileStorage, ChunkAndEndOfFileFaults) {
    WriteFile(folder.path / "a.dtt", Bytes(9000));
    SFaultPlan& plan = fixture.box.Faults();
    ASSERT_EQ(ApplyFaultOption("cut-chunk:@2", plan), "");
    ASSERT_EQ(ApplyFaultOption("no-file-done", plan), "");
    ASSERT_EQ(ApplyFaultOption("bad-file-done:@2", plan), "");
    EXPECT_EQ(fixture.Exchange("lra.dtt"), "a.dtt\n9000\r");
    EXPECT_EQ(fixture.Exchange("m").size(), 4096u);
    EXPECT_EQ(fixture.Exchange("m"), Bytes(9000).substr(4096, 2048));
    EXPECT_EQ(fixture.Exchange("f"), "");
    EXPECT_EQ(fixture.Exchange("f"), "file error\r");
    EXPECT_EQ(fixture.Exchange("f"), "file done\r");
}

// Configures the logger as the host does: the block's marker item and its last item.
void ConfigureLogger(SBoxFixture& fixture) {
    // Each item line carries the item number low byte first: 0x1067 = 4199, and 4199 × 4 = byte
    // 16796, where the block's marker sits. Its four bytes aa aa 55 55 read little-endian as
    // 0x5555AAAA. Item 0x1068 = 4200 is the block's last four bytes.
    fixture.Exchange("c6710aaaa5555");
    fixture.Exchange("c681000000000");
}

// Three hundred 0.1 s steps give 30 s of logging. The laps' ticks must add up to about 3000, which
// is 100 ticks per second, within 2.
TEST_F(FileStorage, StoppingTheLoggerWritesARecordingOfWhatItLogged) {
    ConfigureLogger(fixture);
    fixture.Exchange("ST");
    for (int i = 0; i < 300; ++i) fixture.box.Advance(0.1);  // 30 s of driving
    fixture.Exchange("SP");
    fixture.box.Advance(5);  // not logging any more

    recording::CDataFile file;
    ASSERT_TRUE(file.Open(folder.path / "LOG0001", true));
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_TRUE(file.CheckLapData());
    EXPECT_EQ(file.ChannelCount(), 9);
    EXPECT_EQ(file.GetChannelId(0), "SPEED");
    ASSERT_GE(file.LapCount(), 1);
    std::int64_t ticks = 0;
    for (const auto& lap : file.Laps()) ticks += lap.ticks;
    EXPECT_NEAR(static_cast<double>(ticks), 3000, 2);
    auto speed = file.LoadLapChannelByIndex(file.Laps().front().lapNumber + 1, 0);
    ASSERT_NE(speed, nullptr);
    speed->ComputeMinMax();
    EXPECT_GT(speed->maximum, 20.0f);  // the car got going

    // The next run gets a file of its own; a logger that was never configured records nothing.
    fixture.Exchange("ST");
    fixture.box.Advance(2);
    fixture.Exchange("SP");
    EXPECT_TRUE(fs::exists(folder.path / "LOG0002.dtt"));
    // The second box shares the folder, so if it recorded anything its file would be numbered
    // after LOG0002.
    SBoxFixture unconfigured{WithStorage(folder.path)};
    unconfigured.Exchange("ST");
    unconfigured.box.Advance(2);
    unconfigured.Exchange("SP");
    EXPECT_FALSE(fs::exists(folder.path / "LOG0003.dtt"));
}

// --log-files is accepted only for a folder that exists. The help text must name that option and
// the three file faults.
TEST(FileStorageOptions, LogFilesTakesAnExistingFolder) {
    STempFolder folder;
    SProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions({"--link", "x", "--log-files", folder.path.string()}, "", options, error))
        << error;
    EXPECT_EQ(options.box.logFilesPath, folder.path.string());
    SProgramOptions refused;
    EXPECT_FALSE(ParseProgramOptions({"--link", "x", "--log-files", (folder.path / "none").string()}, "",
                                     refused, error));
    EXPECT_EQ(error, "--log-files takes an existing folder");
    for (const char* word : {"--log-files", "cut-chunk", "no-file-done", "bad-file-done"})
        EXPECT_NE(ProgramHelp().find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace ecusim::test
