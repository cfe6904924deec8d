// kestomir-cli export | stats | report, run as scripts run them, on a small recording written here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "SmallRecording.h"
#include "TestRecordings.h"

namespace {

using kestomir::testing::Quote;
using kestomir::testing::SRun;

// Binary mode keeps CRLF line ends as written, so the tests compare them byte for byte.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test writes a small recording named run into its own temporary folder and runs the program
// there.
class NumbersCli : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(kestomir::testing::WriteSmallRecording(folder_ / "run")); }
    // Runs without a display: the report must not need one. TZ=UTC for the recording's date.
    SRun Run(const std::vector<std::string>& args, const std::string& program = KESTOMIR_CLI) {
        // The env prefix unsets every display variable and sets TZ, so the report runs headless
        // and dates print in UTC.
        return kestomir::testing::RunProgram(program, args, folder_.Path(),
                                             "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TZ=UTC");
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // pdftotext reads only the given page ("-f" and "-l" both set to page) and writes to standard
    // output ("-"). A failed run is reported but does not stop the test.
    std::string PdfText(const std::string& pdf, int page) {
        const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " " + Quote(pdf) + " -";
        const SRun run = kestomir::testing::RunShell(command);
        EXPECT_EQ(run.status, 0) << "pdftotext failed on page " << page;
        return run.out;
    }
    kestomir::testing::CTempFolder folder_;
};

TEST_F(NumbersCli, ExportWritesEveryChannelAndEveryPartByDefault) {
    // Only the lap, input and output are given, so the defaults apply. These are seven "*"
    // lap-info lines, a name row led by the "T()" time column, then one row per tick, with the
    // time first.
    const SRun run = Run({"export", Path("run.dtt"), "--lap", "2", "--out", Path("out.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each lap-info line repeats its text once per exported channel column, RPM and TPS.
    EXPECT_EQ(ReadAll(folder_ / "out.txt"),
              "*\t14 Nov 23\t14 Nov 23\t\r\n"
              "*\tPractice\tPractice\t\r\n"
              "*\tOldtown Ring\tOldtown Ring\t\r\n"
              "*\tV1\tV1\t\r\n"
              "*\tAnn\tAnn\t\r\n"
              "*\t2\t2\t\r\n"
              "*\t0'00\"03\t0'00\"03\t\r\n"
              "T()\tRPM\tTPS\t\r\n"
              "0\t0.000000\t0.000000\t\r\n"
              "1\t1.000000\t0.250000\t\r\n"
              "2\t2.000000\t0.500000\t\r\n");
}

TEST_F(NumbersCli, ExportTakesTheChosenChannelsSeparatorAndParts) {
    // Columns follow the order of the --channel options, Throttle then RPM, and a long name and a
    // short name are both accepted. Only the channel-name row is included, with ';' as separator.
    SRun run = Run({"export", Path("run"), "--lap", "2", "--channel", "Throttle", "--channel", "RPM",
                    "--separator", "semicolon", "--include", "channel-names", "--out", Path("out.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadAll(folder_ / "out.txt"),
              "TPS;RPM;\r\n0.000000;0.000000;\r\n0.250000;1.000000;\r\n0.500000;2.000000;\r\n");
    // Lap 1 with the space separator and time plus lap-info, but no channel-name row.
    run = Run({"export", Path("run"), "--lap", "1", "--channel", "RPM", "--separator", "space", "--include",
               "time,lap-info", "--out", Path("lap1.txt")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadAll(folder_ / "lap1.txt");
    const std::string head = "* 14 Nov 23 \r\n* Practice \r\n* Oldtown Ring \r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("* 1'23\"45 \r\n0 0.000000 \r\n"), std::string::npos);
    // This gives seven lap-info lines plus 8345 data rows, one per tick of the 1'23"45 lap, each
    // ending in "\r\n".
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7 + 8345);
}

TEST_F(NumbersCli, ExportReportsUsageAndFileProblemsByExitStatus) {
    // Exit status 2 marks a bad or missing option, 3 a file that cannot be read or written, 1 a
    // lap or channel not in the recording. inError must appear in standard error.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* inError;
    } cases[] = {
        {{"export", Path("run"), "--lap", "1", "--separator", "pipe", "--out", Path("o.txt")},
         2,
         "--separator"},
        {{"export", Path("run"), "--lap", "1", "--include", "all", "--out", Path("o.txt")}, 2, "--include"},
        {{"export", Path("run"), "--lap", "1"}, 2, "--out"},
        {{"export", Path("run"), "--out", Path("o.txt")}, 2, "--lap"},
        {{"export", Path("missing"), "--lap", "1", "--out", Path("o.txt")}, 3, "missing"},
        {{"export", Path("run"), "--lap", "7", "--out", Path("o.txt")}, 1, "no lap 7"},
        {{"export", Path("run"), "--lap", "1", "--channel", "Oil", "--out", Path("o.txt")}, 1, "\"Oil\""},
        {{"export", Path("run"), "--lap", "1", "--out", Path("no/such/folder/o.txt")}, 3, "o.txt"},
        {{"stats", Path("run"), "--lap", "1"}, 2, "--channel"},
        {{"stats", Path("run"), "--lap", "1", "--channel", "RPM", "--from", "3"}, 2, "--to"},
        {{"report", Path("run"), "--lap", "1", "--pdf", Path("no/such/r.pdf")}, 3, "r.pdf"},
    };
    for (const auto& c : cases) {
        const SRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
        EXPECT_NE(run.err.find(c.inError), std::string::npos) << run.err;
    }
    // None of the failing runs may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "o.txt"));
}

TEST_F(NumbersCli, StatsPrintsMinimumMaximumAverageAsTheWindowComputesThem) {
    SRun run = Run({"stats", Path("run"), "--lap", "1", "--channel", "Throttle"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each line is a name, the text as the window shows it, and the plain number, separated by
    // tabs.
    EXPECT_EQ(run.out, "minimum\t0.00\t0\nmaximum\t2086.00\t2086\naverage\t1043.00\t1043\n");
    // From 100 the value before the range joins minimum and maximum, not the average.
    run = Run({"stats", Path("run"), "--lap", "1", "--channel", "RPM", "--from", "100", "--to", "200"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Values 99 to 199 give an average shown as 150 and numbered 149.5.
    EXPECT_EQ(run.out, "minimum\t99\t99\nmaximum\t199\t199\naverage\t150\t149.5\n");
    // Past the end of the lap.
    run = Run({"stats", Path("run"), "--lap", "2", "--channel", "RPM", "--from", "10", "--to", "20"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "minimum\t*****\t*****\nmaximum\t*****\t*****\naverage\t*****\t*****\n");
}

TEST_F(NumbersCli, ReportWritesThePrintedPagesAsPdfWithoutADisplay) {
    SRun run = Run({"report", Path("run"), "--lap", "1", "--pdf", Path("r.pdf")});
    ASSERT_EQ(run.status, 0) << run.err;
    // The report prints its page count on standard output.
    EXPECT_EQ(run.out, "pages\t1\n");
    const std::string page = PdfText(Path("r.pdf"), 1);
    for (const char* text :
         {"Quessa Data Acquisition System", "Page 1 of 1", "Channel", "Minimum", "Maximum", "Average", "RPM",
          "TPS", "Practice", "Ann", "14 Nov 23 22:13", "2086", "8344", "1043"})
        EXPECT_NE(page.find(text), std::string::npos) << text << " in\n" << page;

    // Twelve channels: eight on the first page, the rest on the second.
    run = Run({"generate", Path("big.dtt"), "--laps", "2", "--channels", "12"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Run({"report", Path("big"), "--lap", "1", "--pdf", Path("big.pdf")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pages\t2\n");
    const std::string first = PdfText(Path("big.pdf"), 1), second = PdfText(Path("big.pdf"), 2);
    EXPECT_NE(first.find("Page 1 of 2"), std::string::npos) << first;
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos) << second;
    EXPECT_NE(second.find("Minimum"), std::string::npos) << second;
    // The ninth channel's row is on page 2 only.
    run = Run({"info", Path("big")});
    std::istringstream info(run.out);
    std::string line, ninth;
    while (std::getline(info, line))
        if (line.rfind("channel\t8\t", 0) == 0) ninth = line.substr(10, line.find('\t', 10) - 10);
    ASSERT_FALSE(ninth.empty());
    // Spaces around the name keep it from matching inside a longer word on the page.
    EXPECT_NE(second.find(" " + ninth + " "), std::string::npos) << ninth << " in\n" << second;
    EXPECT_EQ(first.find(" " + ninth + " "), std::string::npos) << ninth;
}

TEST_F(NumbersCli, HelpDocumentsTheCommands) {
    const SRun run = Run({"--help"});
    ASSERT_EQ(run.status, 0);
    // Help must name each of the three commands and the stats output format.
    for (const char* text :
         {"kestomir-cli export RECORDING --lap ID", "kestomir-cli stats RECORDING --lap ID",
          "kestomir-cli report RECORDING --lap ID", "minimum<TAB>TEXT<TAB>NUMBER"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

}  // namespace
