// The delimited text export: the exact text of a small recording written here, and a file that cannot
// be created.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "CommaLocale.h"
#include "SmallRecording.h"
#include "TestRecordings.h"
#include "kestomir/numbers/TextExport.h"

namespace kestomir::numbers {
namespace {

// Sets TZ to UTC and rereads it while namespace-scope objects are built, before any test runs, so
// the recording's time 1700000000 gives the date text 14 Nov 23 whatever the machine's zone.
struct SUtc {
    SUtc() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};
const SUtc utc;

// Reads in binary mode so each CR LF pair reaches the comparisons exactly as written.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// SetUp writes the small recording as "run" in a fresh folder, opens it and loads the channel
// table and then the lap table; an ASSERT failing there stops the test before its body. Members
// are destroyed in reverse order, so file_ goes before folder_.
class TextExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing::WriteSmallRecording(folder_ / "run"));
        ASSERT_TRUE(file_.Open(folder_ / "run", true));
        ASSERT_TRUE(file_.LoadChannelTable());
        ASSERT_TRUE(file_.LoadLapTable());
    }
    // Writes out.txt in the folder and returns its text; each call replaces the file, while
    // progress_ keeps growing across the calls of one test and problems_ keeps only the last
    // exporter's list.
    std::string Export(const STextExportOptions& options, std::vector<int> positions) {
        CTextExport exporter(file_, options);
        exporter.SetProgress([this](const std::string& text) { progress_.push_back(text); });
        std::string error;
        EXPECT_TRUE(exporter.Write(folder_ / "out.txt", std::move(positions), &error)) << error;
        problems_ = exporter.Problems();
        return ReadAll(folder_ / "out.txt");
    }
    testing::CTempFolder folder_;
    recording::CDataFile file_;
    std::vector<std::string> progress_, problems_;
};

// Channels are chosen by long name but headed by ID, and every field, the last included, is
// followed by the separator. The seven lap-information lines start with "*" and the names line
// follows them: eight lines before each lap's values.
TEST_F(TextExportTest, WritesEveryPartWithSeparatorsAndCrLf) {
    STextExportOptions options;
    options.channels = {"Engine speed", "Throttle"};
    options.lapInformation = options.channelNames = options.timeColumn = true;
    options.separator = ESeparator::Semicolon;
    const std::string text = Export(options, {1, 0});  // written in lap table order whatever the choice
    const std::string lap1 =
        "*;14 Nov 23;14 Nov 23;\r\n"
        "*;Practice;Practice;\r\n"
        "*;Oldtown Ring;Oldtown Ring;\r\n"
        "*;V1;V1;\r\n"
        "*;Ann;Ann;\r\n"
        "*;1;1;\r\n"
        "*;1'23\"45;1'23\"45;\r\n"
        "T();RPM;TPS;\r\n"
        "0;0.000000;0.000000;\r\n"
        "1;1.000000;0.250000;\r\n";
    ASSERT_EQ(text.substr(0, lap1.size()), lap1);
    const std::string lap2 =
        "*;14 Nov 23;14 Nov 23;\r\n"
        "*;Practice;Practice;\r\n"
        "*;Oldtown Ring;Oldtown Ring;\r\n"
        "*;V1;V1;\r\n"
        "*;Ann;Ann;\r\n"
        "*;2;2;\r\n"
        "*;0'00\"03;0'00\"03;\r\n"
        "T();RPM;TPS;\r\n"
        "0;0.000000;0.000000;\r\n"
        "1;1.000000;0.250000;\r\n"
        "2;2.000000;0.500000;\r\n";
    // The size check keeps the unsigned subtraction below from wrapping and substr from throwing.
    ASSERT_GE(text.size(), lap2.size());
    EXPECT_EQ(text.substr(text.size() - lap2.size()), lap2);
    // Tick 8344 is lap 1's last row (RPM 8344, TPS 8344 × 0.25 = 2086), and lap 2's information
    // follows at once: the 8345-tick lap gives 8345 rows although its 84 blocks hold 8400 samples.
    EXPECT_NE(text.find("8344;8344.000000;2086.000000;\r\n*;14 Nov 23"), std::string::npos);
    // 8 + 8345 lines for lap 1, 8 + 3 for lap 2; no line ends without CR.
    std::size_t lines = 0, bare = 0;
    // i == 0 is tested first so text[i - 1] is never read before the start.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            if (i == 0 || text[i - 1] != '\r') ++bare;
        }
    EXPECT_EQ(lines, 8u + 8345u + 8u + 3u);
    EXPECT_EQ(bare, 0u);
    // Progress every 100 lines of a block, and the end of each block.
    ASSERT_FALSE(progress_.empty());
    // Lap 1's 8345 lines pass 8300 exactly once and lap 2's three lines never reach 100, while
    // each of the two laps ends with "Export finished".
    EXPECT_EQ(progress_.front(), "Lines 100");
    EXPECT_EQ(std::count(progress_.begin(), progress_.end(), "Export finished"), 2);
    EXPECT_EQ(std::count(progress_.begin(), progress_.end(), "Lines 8300"), 1);
}

// Position 1 is the lap table's second lap, the three-tick one, so each case yields the names line
// and three rows; each Export overwrites the previous case's file.
TEST_F(TextExportTest, NamesWithoutLapInformationAndEachSeparator) {
    const struct {
        ESeparator separator;
        const char* start;
    } cases[] = {
        {ESeparator::Tab, "T()\tRPM\tTPS\t\r\n0\t0.000000\t0.000000\t\r\n"},
        {ESeparator::Space, "T() RPM TPS \r\n0 0.000000 0.000000 \r\n"},
        {ESeparator::Comma, "T(),RPM,TPS,\r\n0,0.000000,0.000000,\r\n"},
    };
    for (const auto& c : cases) {
        STextExportOptions options;
        options.channels = {"RPM", "TPS"};  // IDs are taken too
        options.channelNames = options.timeColumn = true;
        options.separator = c.separator;
        const std::string text = Export(options, {1});
        EXPECT_EQ(text.substr(0, std::strlen(c.start)), c.start) << SeparatorLabel(c.separator);
    }
    // No option: the bare values in the dialog's channel order.
    STextExportOptions plain;
    // With no separator set the output shows tab as the default, and without the options there is
    // no names line or time column.
    plain.channels = {"Throttle", "Engine speed"};
    EXPECT_EQ(Export(plain, {1}), "0.000000\t0.000000\t\r\n0.250000\t1.000000\t\r\n0.500000\t2.000000\t\r\n");
}

// The unknown channel keeps its name as given in the names line and gives an empty field on each
// row; the write still succeeds, with one problem naming it.
TEST_F(TextExportTest, AChannelThatCannotBeLoadedIsAnEmptyColumnAndReported) {
    STextExportOptions options;
    options.channels = {"Engine speed", "No such channel"};
    options.channelNames = true;
    EXPECT_EQ(Export(options, {1}),
              "RPM\tNo such channel\t\r\n0.000000\t\t\r\n1.000000\t\t\r\n2.000000\t\t\r\n");
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_NE(problems_[0].find("No such channel"), std::string::npos);
}

// Skips where no such locale can be found or made; LOCPATH points setlocale at a locale made
// inside the test folder. C is restored before the check, so later tests run under it whatever the
// result.
TEST_F(TextExportTest, NumbersKeepTheDecimalPointUnderACommaLocale) {
    const commalocale::SCommaLocale comma = commalocale::FindOrMake(folder_.Path());
    if (!comma.Ok()) GTEST_SKIP() << comma.problem;
    if (!comma.locPath.empty()) ::setenv("LOCPATH", comma.locPath.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, comma.name.c_str()), nullptr);
    STextExportOptions options;
    options.channels = {"Throttle"};
    const std::string text = Export(options, {1});
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "0.000000\t\r\n0.250000\t\r\n0.500000\t\r\n");
}

// The write fails without creating the missing parent folder, and its message names the file; the
// same exporter then tries a path taken by a folder.
TEST_F(TextExportTest, AFileThatCannotBeCreatedIsAnErrorAndLeavesNothing) {
    STextExportOptions options;
    options.channels = {"RPM"};
    CTextExport exporter(file_, options);
    std::string error;
    EXPECT_FALSE(exporter.Write(folder_ / "missing" / "out.txt", {0}, &error));
    EXPECT_NE(error.find("out.txt"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
    // A folder in the file's place is refused, and stays a folder.
    std::filesystem::create_directory(folder_ / "taken.txt");
    error.clear();
    EXPECT_FALSE(exporter.Write(folder_ / "taken.txt", {0}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "taken.txt"));
}

}  // namespace
}  // namespace kestomir::numbers
