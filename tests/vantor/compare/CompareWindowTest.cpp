// The "Compare Maps" dialog and the "Displaying File Differences" window on the offscreen platform:
// the missing-name message, a whole compare run on its timer, differing cells and hidden rows,
// "Show All", "Save CSV", the identical-files messages, a file that fails to load; a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>

#include "common/SafeFile.h"
#include "common/UserInteraction.h"
#include "vantor/compare/CompareResultsDialog.h"
#include "vantor/compare/CompareSelectionDialog.h"
#include "vantor/ecu/HostWindow.h"

using vantor::compare::CCompareResultsDialog;
using vantor::compare::CCompareSelectionDialog;

namespace {

const std::string kScripts = std::string(SUITE_EXAMPLES_DIR) + "/scripts";
const std::string kCal = std::string(SUITE_EXAMPLES_DIR) + "/calibrations/example.cal";

// Reads the whole example calibration, adds one to a single byte (the char cast wraps 255 to 0)
// and writes the result under the test's temporary folder; bytes.at throws if the file is shorter
// than that offset.
std::string EditedCopy(const QTemporaryDir& dir) {
    std::ifstream in(kCal, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    bytes.at(0x1003) = static_cast<char>(bytes.at(0x1003) + 1);  // fuel row 0, column 1
    const std::string path = dir.path().toStdString() + "/edited.cal";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The screenshot folder is created first; a grab that cannot be saved fails the test through
// EXPECT_TRUE rather than stopping it.
void SaveScreenshot(QWidget& widget, const char* name) {
    QDir().mkpath(VANTOR_SCREENSHOT_DIR);
    EXPECT_TRUE(widget.grab().toImage().save(QString(VANTOR_SCREENSHOT_DIR) + "/" + name));
}

// Runs the dialog's timer until the job ends.
void RunToEnd(CCompareSelectionDialog& dialog) {
    // qWait processes events, which lets the dialog's timer advance the job; at most 2000 waits of
    // 5 ms (about 10 s), ending early once Running() is false, and a job still running after that
    // shows up as failed expectations later.
    for (int i = 0; i < 2000 && dialog.Running(); ++i) QTest::qWait(5);
}

}  // namespace

// Passing false gives the offline dialog, whose source box holds only "Cal Files"; with the second
// name left empty, StartCompare refuses, shows one message and never starts the job.
TEST(CompareSelection, OfflineOffersFilesOnlyAndAsksForMissingNames) {
    common::CScriptedInteraction ui;
    CCompareSelectionDialog dialog(kScripts, false, nullptr, nullptr, ui);
    EXPECT_EQ(dialog.windowTitle(), "Compare Maps");
    ASSERT_EQ(dialog.SourceBox()->count(), 1);
    EXPECT_EQ(dialog.SourceBox()->itemText(0), "Cal Files");
    dialog.FirstEdit()->setText(QString::fromStdString(kCal));
    EXPECT_FALSE(dialog.StartCompare());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.records.back().text, "Must Enter filename to compare with");
    EXPECT_EQ(ui.records.back().caption, "Error - filename missing");
    EXPECT_FALSE(dialog.Running());
}

TEST(CompareSelection, RunsOnItsTimerAndShowsTheEditedCellInTheResults) {
    QTemporaryDir dir;
    common::CScriptedInteraction ui;
    CCompareSelectionDialog dialog(kScripts, false, nullptr, nullptr, ui);
    dialog.FirstEdit()->setText(QString::fromStdString(kCal));
    dialog.SecondEdit()->setText(QString::fromStdString(EditedCopy(dir)));
    bool shown = false;
    std::string firstFile;
    // The results dialog is handed to this hook while the run is still on its timer, so these
    // checks run before StartCompare's loop ends; an ASSERT inside only leaves the lambda.
    dialog.showResults = [&](CCompareResultsDialog& results) {
        shown = true;
        EXPECT_EQ(results.windowTitle(), "Displaying File Differences");
        EXPECT_EQ(results.Decision().Differences(), 1);
        EXPECT_TRUE(results.SaveButton()->isEnabled());
        EXPECT_FALSE(results.IdenticalLabel()->isVisibleTo(&results));
        // The table title and the differing row are shown; the rest of the table is hidden.
        int visible = 0;
        // r + 1 < Rows() skips the last row, the empty one after the final line feed that always
        // keeps its place, leaving the title and the edited row as the two visible rows.
        for (int r = 0; r + 1 < results.Decision().Rows(); ++r)
            if (!results.LeftGrid()->isRowHidden(r)) ++visible;
        EXPECT_EQ(visible, 2);
        // Both grids hide the same rows, so their lines stay side by side.
        EXPECT_EQ(results.LeftGrid()->isRowHidden(1), results.RightGrid()->isRowHidden(1));
        results.resize(900, 500);
        results.show();
        SaveScreenshot(results, "compare-results.png");
        // Show All reveals rows that the decision hides, such as row 3 of the fuel table.
        results.SetShowAll(true);
        EXPECT_FALSE(results.LeftGrid()->isRowHidden(3));
        // Saving writes the shown rows of the decision without "Show All".
        const std::string csv = dir.path().toStdString() + "/diff";
        // The queued name answers the next save dialog; it has no extension, and the file is then
        // read back as csv + ".csv".
        ui.files.push_back(csv);
        EXPECT_TRUE(results.SaveCsv());
        EXPECT_TRUE(results.ShowAllBox()->isChecked());
        std::vector<std::uint8_t> bytes;
        // The read is capped at 1 << 20 bytes (1 MiB), far above the size of this comparison.
        ASSERT_TRUE(common::ReadWholeFile(csv + ".csv", bytes, 1 << 20));
        const std::string text(bytes.begin(), bytes.end());
        // Two line feeds, the title and the differing row, even with Show All checked: saving
        // writes only the rows the decision shows without Show All.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
        EXPECT_NE(text.find(" != "), std::string::npos);
        results.hide();
    };
    dialog.show();
    ASSERT_TRUE(dialog.StartCompare());
    // Cancel stays disabled for as long as the job runs.
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    RunToEnd(dialog);
    EXPECT_TRUE(shown);
    // Once finished, the compare button reads "OK", the bar is at 100 and the label keeps the last
    // stage's text.
    EXPECT_EQ(dialog.CompareButton()->text(), "OK");
    EXPECT_EQ(dialog.ProgressBar()->value(), 100);
    EXPECT_EQ(dialog.ProgressLabel()->text(), "Progress: Closing Opened Pages.");
    SaveScreenshot(dialog, "compare-maps.png");
}

// With the second file missing, the job stops, the last message names that path, the results hook
// is never called and Compare is enabled again.
TEST(CompareSelection, AFileThatFailsToLoadIsNamedAndNothingIsShown) {
    QTemporaryDir dir;
    common::CScriptedInteraction ui;
    CCompareSelectionDialog dialog(kScripts, false, nullptr, nullptr, ui);
    const std::string missing = dir.path().toStdString() + "/missing.cal";
    dialog.FirstEdit()->setText(QString::fromStdString(kCal));
    dialog.SecondEdit()->setText(QString::fromStdString(missing));
    bool shown = false;
    dialog.showResults = [&](CCompareResultsDialog&) { shown = true; };
    ASSERT_TRUE(dialog.StartCompare());
    RunToEnd(dialog);
    EXPECT_FALSE(shown);
    ASSERT_FALSE(ui.MessageTexts().empty());
    EXPECT_NE(ui.MessageTexts().back().find(missing), std::string::npos);
    EXPECT_TRUE(dialog.CompareButton()->isEnabled());
}

// Each browse button asks for its file with its own title while the main window is out of the way,
// and puts the chosen name into its field; a cancelled dialog leaves the field as it was.
TEST(CompareSelection, BrowseHidesTheMainWindowWhileItsDialogIsUp) {
    // Only one file name is queued, so the second browse dialog gets no answer and counts as
    // cancelled.
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    CCompareSelectionDialog dialog(kScripts, false, nullptr, &host, ui);
    ui.files.push_back("/cals/first.cal");
    dialog.FirstBrowseButton()->click();
    EXPECT_EQ(dialog.FirstEdit()->text(), "/cals/first.cal");
    dialog.SecondEdit()->setText("kept.cal");
    dialog.SecondBrowseButton()->click();  // cancelled
    EXPECT_EQ(dialog.SecondEdit()->text(), "kept.cal");
    std::vector<std::string> titles;
    for (const common::SInteractionRecord& r : ui.records) {
        if (r.kind != common::EInteraction::OpenFile) continue;
        titles.push_back(r.caption);
        EXPECT_EQ(r.text, "Supported Files Types(*.cal)");
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"First file to compare", "Second file to compare"}));
    // Both counts are 2: the main window is hidden and then restored for the cancelled dialog too.
    EXPECT_EQ(host.hiddenForDialog, 2);
    EXPECT_EQ(host.restoredAfterDialog, 2);
}

TEST(CompareResults, IdenticalFilesShowTheMessageAndTheTextAndDisableSave) {
    common::CScriptedInteraction ui;
    // The two CSV paths are empty because LoadTexts hands the texts over directly; the message
    // names the files by their last path part only.
    CCompareResultsDialog results("", "", "/a/first.cal", "/b/second.cal", ui);
    results.LoadTexts("Fuel\n1.00,2.00,\n", "Fuel\n1.00,2.00,\n");
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.records.back().text, "first.cal and second.cal are identical");
    EXPECT_EQ(ui.records.back().caption, "No Differences Found");
    EXPECT_TRUE(results.IdenticalLabel()->isVisibleTo(&results));
    EXPECT_EQ(results.IdenticalLabel()->text(), "Maps are identical - no differences found.");
    EXPECT_FALSE(results.SaveButton()->isEnabled());
}

TEST(CompareResults, UnreadableFilesGiveTheOpenMessageAndEmptyGrids) {
    common::CScriptedInteraction ui;
    // Both CSV paths are unreadable; at least two messages are expected, and only the first is
    // checked for its text and caption.
    CCompareResultsDialog results("/nonexistent/first.csv", "/nonexistent/second.csv", "a", "b", ui);
    results.Load();
    ASSERT_GE(ui.MessageTexts().size(), 2u);
    EXPECT_EQ(ui.records[0].text, "Cannot open file: /nonexistent/first.csv");
    EXPECT_EQ(ui.records[0].caption, "File Open Error");
}

// No file name is queued, so the save dialog returns none, SaveCsv fails and its prompt has an
// empty caption.
TEST(CompareResults, SaveWithoutANameAsksForOne) {
    common::CScriptedInteraction ui;
    CCompareResultsDialog results("", "", "a", "b", ui);
    results.LoadTexts("T\n1.00,\n", "T\n2.00,\n");
    EXPECT_FALSE(results.SaveCsv());
    EXPECT_EQ(ui.records.back().text, "Please choose a filename to Save As CSV");
    EXPECT_EQ(ui.records.back().caption, "");
}

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when QT_QPA_PLATFORM is unset or empty, and it has to
    // be set before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
