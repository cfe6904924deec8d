// The compare engine: reading the collected text into grids, deciding differences over the full
// extent of both grids, the saved comparison, and the two calibrations' exports built headless from
// the example script folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/UserInteraction.h"
#include "vantor/compare/CalibrationExporter.h"
#include "vantor/compare/CompareDecision.h"
#include "vantor/compare/CompareGrid.h"
#include "vantor/compare/CompareJob.h"
#include "vantor/ecu/LoadConstants.h"

using vantor::compare::CCalibrationExporter;
using vantor::compare::CCompareDecision;
using vantor::compare::CCompareGrid;
using vantor::compare::CCompareJob;
using vantor::compare::ECompareStage;

namespace {

CCompareGrid Grid(const std::string& text) {
    CCompareGrid grid;
    grid.Parse(text);
    return grid;
}

std::vector<int> ShownRows(const CCompareDecision& d) {
    std::vector<int> rows;
    for (int r = 0; r < d.Rows(); ++r)
        if (d.RowShown(r)) rows.push_back(r);
    return rows;
}

const std::string kExamples = SUITE_EXAMPLES_DIR;
const std::string kScripts = kExamples + "/scripts";
const std::string kCal = kExamples + "/calibrations/example.cal";

// A copy of the example calibration with bytes changed at offsets.
std::string EditedCopy(const QTemporaryDir& dir,
                       const std::vector<std::pair<std::size_t, std::uint8_t>>& edits) {
    std::ifstream in(kCal, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    for (const auto& [offset, value] : edits) bytes.at(offset) = static_cast<char>(value);
    const std::string path = dir.path().toStdString() + "/edited.cal";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

TEST(CompareGrid, FieldsRowsNumbersTextsAndBoldTitles) {
    const auto grid = Grid("Fuel\n0.00,1.50,\n,Rev limit (rpm),9000\n\xC3\xA9,1e3,-2\n");
    ASSERT_EQ(grid.Rows(), 5);  // the row after the last line feed is part of the grid
    EXPECT_EQ(grid.Columns(), 3);
    EXPECT_TRUE(grid.Bold(0));
    EXPECT_FALSE(grid.Numeric(0, 0));
    EXPECT_TRUE(grid.Numeric(1, 1));
    EXPECT_EQ(grid.Text(1, 2), "");
    EXPECT_FALSE(grid.Numeric(1, 2));  // the empty field after the trailing comma is text
    EXPECT_FALSE(grid.Numeric(2, 1));
    EXPECT_TRUE(grid.Numeric(2, 2));
    EXPECT_FALSE(grid.Numeric(3, 0));  // a byte of 128 or more
    EXPECT_FALSE(grid.Numeric(3, 1));  // a letter
    EXPECT_TRUE(grid.Numeric(3, 2));
    EXPECT_EQ(grid.Text(9, 9), "");
    EXPECT_EQ(Grid(std::string(2000, '7')).Text(0, 0).size(), CCompareGrid::kMaxField);
}

TEST(CompareDecision, OneDifferingCellShowsItsRowAndItsTableTitleOnly) {
    const std::string a =
        "Fuel\n0.00,10.00,20.00,\n1.00,12.50,3.00,\n2.00,4.00,5.00,\n\nIgn\n0.00,1.00,\n1.00,2.00,\n\n";
    std::string b = a;
    b.replace(b.find("12.50"), 5, "12.5");  // texts are compared, not numbers
    const auto left = Grid(a), right = Grid(b);
    const auto d = CCompareDecision::Decide(left, right, false);
    EXPECT_EQ(d.Differences(), 1);
    EXPECT_TRUE(d.Differs(2, 1));
    EXPECT_FALSE(d.Differs(2, 0));
    // Title "Fuel" (0) and the row (2); "Ign" is hidden at the next text row, and the last empty
    // row after the final line feed keeps its place.
    EXPECT_EQ(ShownRows(d), (std::vector<int>{0, 2, d.Rows() - 1}));
    EXPECT_EQ(d.CsvText(left, right), "Fuel,,\r\n1.00,12.50 != 12.5,3.00\r\n");
    // Show All shows every row and finds the same difference.
    const auto all = CCompareDecision::Decide(left, right, true);
    EXPECT_EQ(all.Differences(), 1);
    EXPECT_EQ(static_cast<int>(ShownRows(all).size()), all.Rows());
}

TEST(CompareDecision, VariableValueDiffersWhileThePageNameStaysHidden) {
    // Variables lines have no trailing comma: their value is the last column, which a compare that
    // stops at the next-to-last column never looks at.
    const std::string a = "Engine set-up\n,Rev limit (rpm),9000\n,Idle target (rpm),900\n";
    std::string b = a;
    b.replace(b.find("9000"), 4, "9500");
    const auto left = Grid(a), right = Grid(b);
    const auto d = CCompareDecision::Decide(left, right, false);
    EXPECT_EQ(d.Differences(), 1);
    EXPECT_TRUE(d.Differs(1, 2));
    EXPECT_EQ(ShownRows(d), (std::vector<int>{1, d.Rows() - 1}));
    EXPECT_EQ(d.CsvText(left, right, "\n"), ",Rev limit (rpm),9000 != 9500\n");
}

TEST(CompareDecision, RowsAndColumnsOnlyOneGridHasAreDifferences) {
    struct SCase {
        const char* left;
        const char* right;
        int differences;
    };
    const SCase cases[] = {
        {"T\n1.00,2.00,\n", "T\n1.00,2.00,\n3.00,4.00,\n", 2},  // a row more: against empty texts
        {"T\n1.00,2.00,\n", "T\n1.00,2.00,5.00,\n", 1},         // a last column more
        {"T\n1.00,2.00,\n", "T\n1.00,2.00,\n", 0},
    };
    for (const auto& c : cases) {
        const auto d = CCompareDecision::Decide(Grid(c.left), Grid(c.right), false);
        EXPECT_EQ(d.Differences(), c.differences) << c.right;
    }
}

TEST(CompareExporter, ExampleCalibrationExportsEveryMapThenEveryVariablesPage) {
    common::CScriptedInteraction ui;
    CCalibrationExporter exporter(kScripts, ui);
    ASSERT_TRUE(exporter.ExportAll(kCal)) << exporter.Error();
    const auto& pages = exporter.Pages();
    ASSERT_FALSE(pages.empty());
    bool variablesSeen = false;
    for (const auto& page : pages) {
        if (page.pageClass == vantor::pages::EPageClass::Variables) variablesSeen = true;
        // Maps first.
        if (variablesSeen) {
            EXPECT_EQ(page.pageClass, vantor::pages::EPageClass::Variables) << page.title;
        }
    }
    EXPECT_TRUE(variablesSeen);
    const std::string& text = exporter.Text();
    EXPECT_NE(text.find("Fuel\n0.00,"), std::string::npos);
    EXPECT_NE(text.find("Engine set-up\n"), std::string::npos);
    EXPECT_NE(text.find(",Rev limit (rpm),"), std::string::npos);
}

TEST(CompareJob, EditedCopyListsExactlyTheEditedMapCellAndVariable) {
    QTemporaryDir dir;
    // Fuel row 0, last column (0x1000 + 15 x 2, low byte) and the rev limit (0x0100, low byte).
    const std::string edited = EditedCopy(dir, {{0x101F, 0x01}, {0x0101, 0x00}});
    common::CScriptedInteraction ui;
    CCompareJob job(kScripts, {kCal, nullptr, nullptr}, {edited, nullptr, nullptr}, ui);
    std::vector<std::string> texts;
    while (job.Step()) texts.push_back(job.ProgressText());
    ASSERT_EQ(job.Stage(), ECompareStage::Finished) << job.Error();
    EXPECT_EQ(job.Percent(), 100);
    EXPECT_EQ(texts.front(), CCompareJob::kOpeningText);
    EXPECT_NE(std::find(texts.begin(), texts.end(), CCompareJob::kExportingSecondText), texts.end());
    const auto left = Grid(job.FirstText()), right = Grid(job.SecondText());
    const auto d = CCompareDecision::Decide(left, right, false);
    EXPECT_EQ(d.Differences(), 2);
    const std::string csv = d.CsvText(left, right, "\n");
    // The fuel table's title, its first data row (grid row 1 of the table) and the variable.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = csv.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(csv.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << csv;
    EXPECT_EQ(lines[0].substr(0, 5), "Fuel,");
    EXPECT_NE(lines[1].find(" != "), std::string::npos);
    // The text line in front of the variable ("Speeds") is written on the variable's line.
    EXPECT_NE(lines[2].find(",Rev limit (rpm),"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(" != "), std::string::npos);
}

TEST(CompareJob, IdenticalFilesHaveNoDifferences) {
    common::CScriptedInteraction ui;
    CCompareJob job(kScripts, {kCal, nullptr, nullptr}, {kCal, nullptr, nullptr}, ui);
    ASSERT_TRUE(job.Run());
    const auto left = Grid(job.FirstText()), right = Grid(job.SecondText());
    EXPECT_FALSE(job.FirstText().empty());
    EXPECT_EQ(CCompareDecision::Decide(left, right, false).Differences(), 0);
}

TEST(CompareJob, AFileThatFailsToLoadStopsTheJobNamingIt) {
    QTemporaryDir dir;
    const std::string missing = dir.path().toStdString() + "/missing.cal";
    for (const bool first : {true, false}) {
        common::CScriptedInteraction ui;
        CCompareJob job(kScripts, {first ? missing : kCal, nullptr, nullptr},
                        {first ? kCal : missing, nullptr, nullptr}, ui);
        EXPECT_FALSE(job.Run());
        EXPECT_EQ(job.Stage(), ECompareStage::Failed);
        EXPECT_EQ(job.FailedFile(), missing);
        EXPECT_NE(job.Error().find(missing), std::string::npos) << job.Error();
        // Nothing of the other calibration is compared in its place.
        EXPECT_TRUE(job.SecondText().empty());
    }
}

TEST(CompareJob, TheEcuSideReadsThroughTheProgramsInterfaceAndLeavesItsImageAlone) {
    // The program's interface (here with the example calibration as its image) stands for the ECU.
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    iface.SetScriptFolder(kScripts);
    ASSERT_TRUE(iface.LoadImage(kCal, vantor::ecu::RunConstantsForLoad(iface)));
    const std::vector<std::uint8_t> before(iface.ImageData(), iface.ImageData() + iface.ImageLength());
    QTemporaryDir dir;
    const std::string edited = EditedCopy(dir, {{0x0101, 0x00}});
    CCompareJob job(kScripts, {{}, &iface, &host}, {edited, nullptr, nullptr}, ui);
    ASSERT_TRUE(job.Run()) << job.Error();
    const auto left = Grid(job.FirstText()), right = Grid(job.SecondText());
    EXPECT_EQ(CCompareDecision::Decide(left, right, false).Differences(), 1);
    // Loading the second calibration went to the job's own image.
    EXPECT_EQ(std::vector<std::uint8_t>(iface.ImageData(), iface.ImageData() + iface.ImageLength()), before);
    EXPECT_FALSE(iface.IsImageModified());
}
