// The statistics window, the values window, the export dialog and printing on the offscreen platform,
// with the scripted user interaction answering the dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "CliRunner.h"
#include "Screenshot.h"
#include "SmallRecording.h"
#include "TestRecordings.h"
#include "common/UserInteraction.h"
#include "kestomir/model/ChannelColourMap.h"
#include "kestomir/model/ChannelObj.h"
#include "kestomir/numbers/ChartPrinter.h"
#include "kestomir/numbers/LapChannelsChart.h"
#include "kestomir/numbers/StatisticsDialog.h"
#include "kestomir/numbers/TextExportCfg.h"
#include "kestomir/numbers/ValuesWindow.h"

namespace kestomir::numbers {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// This is the whole document's text, kept in layout, with no check of pdftotext's status.
std::string PdfText(const std::filesystem::path& pdf) {
    return testing::RunShell("pdftotext -layout " + testing::Quote(pdf.string()) + " -").out;
}

// A chart as the values window sees it: the document's first view, a cursor the test moves.
class CFakeChart final : public IValuesChart {
  public:
    explicit CFakeChart(model::CChartDocument& doc) : doc_(doc) {}
    model::CChartDocument& Document() override { return doc_; }
    // Plain pointers are handed out; the document keeps ownership of every lap channel.
    std::vector<recording::CLapData*> LapChannels() const override {
        std::vector<recording::CLapData*> out;
        for (const auto& lap : doc_.LapChannels()) out.push_back(lap.get());
        return out;
    }
    std::string HeaderText() const override { return "Time:0.01"; }
    std::optional<SCursorPosition> Cursor() const override { return cursor; }
    void Redraw() override { ++redraws; }
    void OpenGroups(recording::CLapData& lap) override { groupsOn = &lap; }
    // The cursor starts at position 1 with no second cursor; tests set a third member to add one.
    std::optional<SCursorPosition> cursor = SCursorPosition{false, 1, std::nullopt};
    int redraws = 0;
    recording::CLapData* groupsOn = nullptr;

  private:
    model::CChartDocument& doc_;
};

// Laps 1 and 2 with RPM and throttle load four lap channels into a time-history document titled
// "Time History1".
class NumbersGui : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ASSERT_TRUE(testing::WriteSmallRecording(folder_ / "run"));
        ASSERT_TRUE(file_.Open(folder_ / "run", true));
        ASSERT_TRUE(file_.LoadChannelTable());
        ASSERT_TRUE(file_.LoadLapTable());
        doc_.SetTitle("Time History1");
        ASSERT_TRUE(doc_.LoadSelection(file_, {1, 2}, {"Engine speed", "Throttle"}, &doc_.AddView()));
        window_.resize(900, 600);
    }
    std::vector<const recording::CLapData*> Laps() const {
        std::vector<const recording::CLapData*> out;
        for (const auto& lap : doc_.LapChannels()) out.push_back(lap.get());
        return out;
    }
    testing::CTempFolder folder_;
    recording::CDataFile file_;
    common::CScriptedInteraction ui_;
    model::CChannelColourMap colours_;
    // doc_ is declared after colours_ and ui_ because it is built on them.
    model::CChartDocument doc_{model::EChartKind::TimeHistory, colours_, ui_};
    QMainWindow window_;
};

// Separators read as "-", so a whole menu layout compares as one joined string.
QStringList Texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

QAction* Find(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST_F(NumbersGui, StatisticInfoListsEveryLapChannelOverTheChartsRange) {
    // Range 100 to 200 on the time axis shows as 1.00 and 2.00, padded to seven characters with
    // two decimals.
    CStatisticsDialog dialog("Time History1", Laps(), {ERangeKind::Time, 100, 200}, &window_);
    EXPECT_EQ(dialog.windowTitle(), "Statistic Info");
    EXPECT_EQ(dialog.WindowTitleEdit()->text(), "Time History1");
    EXPECT_EQ(dialog.MinimumEdit()->text(), "   1.00");
    EXPECT_EQ(dialog.MaximumEdit()->text(), "   2.00");
    QTreeWidget* report = dialog.Report();
    QStringList header;
    for (int i = 0; i < report->columnCount(); ++i) header << report->headerItem()->text(i);
    EXPECT_EQ(header.join(","), "Channel,Track,Event,Date,Lap,Driver,Vehicle,Min,Max,Avr");
    EXPECT_EQ(report->columnWidth(0), 55);
    // There are four rows for two laps by two channels; row 0 is lap 1's RPM, row 2 a channel of
    // lap 2.
    ASSERT_EQ(report->topLevelItemCount(), 4);
    QStringList first;
    for (int i = 0; i < 10; ++i) first << report->topLevelItem(0)->text(i);
    EXPECT_EQ(first.join("|"), "RPM|Oldtown Ring|Practice|22:13 14 Nov 23|1|Ann|V1|99|199|150");
    // Lap 2 lasts three ticks: the range lies past its end.
    QStringList past;
    for (int i = 7; i < 10; ++i) past << report->topLevelItem(2)->text(i);
    EXPECT_EQ(past.join("|"), "*****|*****|*****");
    EXPECT_EQ(report->topLevelItem(1)->text(9), "37.38");  // TPS, 2 decimals: (25 + 49.75) / 2
    EXPECT_FALSE(testing::SaveScreenshot(window_, &dialog, "kestomir-statistics.png").empty());
}

TEST_F(NumbersGui, ValuesWindowShowsTheTreeTheValuesAndTheHeader) {
    CValuesWindow values(ui_, &window_);
    // The window is docked in a main window so the screenshot shows it in place.
    window_.addDockWidget(Qt::LeftDockWidgetArea, &values);
    CFakeChart chart(doc_);
    values.Rebind(&chart);
    EXPECT_EQ(values.Header()->text(), "Time:0.01");
    QTreeWidget* tree = values.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* track = tree->topLevelItem(0);
    EXPECT_EQ(track->text(0), "OLDTWN Practice");
    ASSERT_EQ(track->childCount(), 1);
    QTreeWidgetItem* acquisition = track->child(0);
    EXPECT_EQ(acquisition->text(0), "14 Nov 23  22:13  Ann");
    ASSERT_EQ(acquisition->childCount(), 2);
    EXPECT_EQ(acquisition->child(0)->text(0), "Lap:01  1'23\"45");
    EXPECT_EQ(acquisition->child(1)->text(0), "Lap:02  0'00\"03");
    ASSERT_EQ(acquisition->child(0)->childCount(), 2);
    // Each channel item shows its value at the cursor, then its key.
    EXPECT_EQ(acquisition->child(0)->child(0)->text(0), "1        RPM");
    EXPECT_EQ(acquisition->child(0)->child(1)->text(0), "0.25   TPS");
    // Every item carries its node; channel items their colour.
    EXPECT_EQ(CValueTreeCtrl::NodeOf(acquisition->child(1)), doc_.ActiveLap());
    EXPECT_TRUE(acquisition->child(0)->child(0)->data(0, CValueTreeCtrl::kColourRole).isValid());

    // Two cursors, and one past the shorter lap's end.
    chart.cursor = SCursorPosition{false, 1, 2};
    values.UpdateValues();
    EXPECT_EQ(acquisition->child(0)->child(1)->text(0), "0.25 :: 0.50 D= 0.25 TPS");
    // Cursor 5 lies past lap 2's three ticks, so its channel shows "*****" while lap 1 shows 5.
    chart.cursor = SCursorPosition{false, 5, std::nullopt};
    values.UpdateValues();
    EXPECT_EQ(acquisition->child(0)->child(0)->text(0), "5        RPM");
    EXPECT_EQ(acquisition->child(1)->child(0)->text(0), "*****");
    // The cursor is set back to 1 so the screenshot shows single-cursor values.
    chart.cursor = SCursorPosition{false, 1, std::nullopt};
    values.UpdateValues();
    EXPECT_FALSE(testing::SaveScreenshot(window_, nullptr, "kestomir-values.png").empty());
}

TEST_F(NumbersGui, ValuesWindowMenusActOnLapsAndChannels) {
    CValuesWindow values(ui_, &window_);
    CFakeChart chart(doc_);
    values.Rebind(&chart);
    model::CLapObj* active = doc_.ActiveLap();
    ASSERT_NE(active, nullptr);

    std::unique_ptr<QMenu> lapMenu(values.ContextMenuFor(values.ItemOf(active)));
    EXPECT_EQ(Texts(*lapMenu).join(","), "&Delete,&Lap");
    QMenu* laps = Find(*lapMenu, "&Lap")->menu();
    ASSERT_NE(laps, nullptr);
    EXPECT_EQ(Texts(*laps).join(","), "&Active,-,&Previous,&Next,&Best");
    EXPECT_TRUE(Find(*laps, "&Active")->isChecked());
    // Triggering the checked Active entry on the active lap leaves no lap active.
    Find(*laps, "&Active")->trigger();  // the active lap: no lap active any more
    EXPECT_EQ(doc_.ActiveLap(), nullptr);
    // With no active lap, Next on lap 1 reports an error message with the caption "Error".
    lapMenu.reset(values.ContextMenuFor(values.ItemOf(doc_.LapNodeOf(doc_.LapChannels()[0].get()))));
    Find(*Find(*lapMenu, "&Lap")->menu(), "&Next")->trigger();
    ASSERT_FALSE(ui_.MessageTexts().empty());
    EXPECT_EQ(ui_.MessageTexts().back(), "GetActiveLap returned false");
    EXPECT_EQ(ui_.Last(common::EInteraction::Message)->caption, "Error");

    // Channel commands: colour (stored under the key), the groups window, smoothing.
    recording::CLapData* rpm = doc_.LapChannels()[0].get();
    std::unique_ptr<QMenu> channelMenu(values.ContextMenuFor(values.ItemOf(doc_.ChannelNodeOf(rpm))));
    EXPECT_EQ(Texts(*channelMenu).join(","), "&Delete,&Color,Set Range,&Smooth");
    // The colour picker hook is replaced, so Color sets the lap channel's colour and stores it in
    // the colour map under "RPM".
    values.chooseColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0x0000FF); };
    Find(*channelMenu, "&Color")->trigger();
    EXPECT_EQ(rpm->colour, 0x0000FFu);
    EXPECT_EQ(colours_.ColourFor("RPM"), 0x0000FFu);
    // A fresh menu is built before each command, since the items are rebuilt after a change.
    channelMenu.reset(values.ContextMenuFor(values.ItemOf(doc_.ChannelNodeOf(rpm))));
    // Set Range goes to the chart's OpenGroups with this lap channel.
    Find(*channelMenu, "Set Range")->trigger();
    EXPECT_EQ(chart.groupsOn, rpm);
    recording::CLapData* smoothed = nullptr;
    // The smoothing hook is replaced so the test sees which lap channel Smooth is applied to.
    values.smooth = [&](model::CChartDocument&, recording::CLapData& lap) { smoothed = &lap; };
    channelMenu.reset(values.ContextMenuFor(values.ItemOf(doc_.ChannelNodeOf(rpm))));
    Find(*channelMenu, "&Smooth")->trigger();
    EXPECT_EQ(smoothed, rpm);
}

TEST_F(NumbersGui, DeletingTheActiveLapLeavesNoActiveLap) {
    CValuesWindow values(ui_, &window_);
    CFakeChart chart(doc_);
    values.Rebind(&chart);
    model::CLapObj* active = doc_.ActiveLap();
    ASSERT_NE(active, nullptr);
    std::unique_ptr<QMenu> menu(values.ContextMenuFor(values.ItemOf(active)));
    // Deleting the active lap 2 removes its two channels, redraws the chart and leaves only lap 1
    // in the tree.
    Find(*menu, "&Delete")->trigger();
    EXPECT_EQ(doc_.ActiveLap(), nullptr);
    EXPECT_EQ(doc_.LapChannels().size(), 2u);  // lap 1's two channels stay
    EXPECT_GT(chart.redraws, 0);
    const QTreeWidgetItem* acquisition = values.Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(acquisition->childCount(), 1);
    EXPECT_EQ(acquisition->child(0)->text(0), "Lap:01  1'23\"45");
    // A channel goes alone; deleting the track empties the chart.
    menu.reset(values.ContextMenuFor(acquisition->child(0)->child(1)));
    Find(*menu, "&Delete")->trigger();
    EXPECT_EQ(doc_.LapChannels().size(), 1u);
    menu.reset(values.ContextMenuFor(values.Tree()->topLevelItem(0)));
    Find(*menu, "&Delete")->trigger();
    EXPECT_TRUE(doc_.LapChannels().empty());
    EXPECT_EQ(values.Tree()->topLevelItemCount(), 0);
}

TEST_F(NumbersGui, ExportOptionsOrderTheChannelsAndWriteTheFile) {
    // The dialog opens with tab as separator among four choices, lap information off, and Up and
    // Down disabled while nothing is selected.
    CTextExportCfg dialog(file_, {0, 1}, {"Engine speed", "Throttle"}, ui_, &window_);
    EXPECT_EQ(dialog.windowTitle(), "Export Options");
    EXPECT_EQ(dialog.Separator()->currentText(), "<TAB>");
    EXPECT_EQ(dialog.Separator()->count(), 4);
    EXPECT_FALSE(dialog.LapInformation()->isChecked());
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DownButton()->isEnabled());
    dialog.Channels()->item(0)->setSelected(true);
    // The top item selected can only move down; after one step it is last, so only Up is enabled.
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_TRUE(dialog.DownButton()->isEnabled());
    dialog.DownButton()->click();
    EXPECT_EQ(dialog.Channels()->item(1)->text(), "Engine speed");
    EXPECT_TRUE(dialog.Channels()->item(1)->isSelected());  // the moved channel stays selected
    EXPECT_TRUE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DownButton()->isEnabled());
    dialog.ChannelNames()->setChecked(true);
    // Index 2 is the comma separator, as the file's "TPS,RPM," rows show.
    dialog.Separator()->setCurrentIndex(2);
    EXPECT_FALSE(testing::SaveScreenshot(window_, &dialog, "kestomir-export-options.png").empty());

    // Cancelling the file question returns to the dialog.
    dialog.Export();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ui_.Last(common::EInteraction::SaveFile)->text, "Text Files (*.txt);;All Files (*.*)");
    // A file that cannot be created is reported; the dialog stays.
    ui_.files.push_back((folder_ / "no" / "such" / "out.txt").string());
    dialog.Export();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(ui_.MessageTexts().empty());
    EXPECT_NE(ui_.MessageTexts().back().find("out.txt"), std::string::npos);
    // Written: the extension is added, the progress box ends on "Export finished".
    ui_.files.push_back((folder_ / "out").string());
    dialog.Export();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LastProgress(), "Export finished");
    // Exporting again to the name without extension asks before replacing the file.
    ui_.files.push_back((folder_ / "out").string());
    ui_.answers.push_back(common::EAnswer::No);
    // The result is reset first, so the check reads this attempt and not the accepted one before.
    dialog.setResult(QDialog::Rejected);
    dialog.Export();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Answering No to the replace question keeps the first export's file unchanged.
    EXPECT_NE(ui_.MessageTexts().back().find("already exists"), std::string::npos);
    const std::string text = ReadAll(folder_ / "out.txt");
    EXPECT_EQ(text.substr(0, 24), "TPS,RPM,\r\n0.000000,0.000");
    // The file holds both laps, each block starting with its own channel-name row; the second
    // block is the three-tick lap.
    EXPECT_NE(text.find("\r\nTPS,RPM,\r\n0.000000,0.000000,\r\n0.250000,1.000000,\r\n0.500000,2.000000,\r\n"),
              std::string::npos);
}

TEST_F(NumbersGui, PrintingGoesToThePrinterOrToAPdf) {
    std::vector<SPrintedRow> rows;
    // Each lap channel gives one printed row, built with an empty second argument.
    for (const recording::CLapData* lap : Laps()) rows.push_back(PrintedRow(*lap, {}));
    CLapChannelsChart chart(Laps());
    // A track layout with its inset: a square lap of 400 metres, the cursor at 120 m.
    charts::CTrack track;
    track.trackName = "OLDTOWN RING";
    // There are 41 points in four sides of ten. For i = 15, side is 1 and along is 500, so the
    // point is (1000, 500) at distance 150; the distances run 0 to 400.
    for (int i = 0; i <= 40; ++i) {
        charts::STrackPoint p;
        const int side = i / 10, along = (i % 10) * 100;
        p.x = static_cast<float>(side == 0 ? along : side == 1 ? 1000 : side == 2 ? 1000 - along : 0);
        p.y = static_cast<float>(side == 0 ? 0 : side == 1 ? along : side == 2 ? 1000 : 1000 - along);
        p.distance = static_cast<std::int16_t>(i * 10);
        track.points.push_back(p);
    }
    // Cursor distance 120 appears on the page as "OLDTOWN RING m.120".
    CTrackPrintSource trackSource(track, 120u);
    SReportInput input;
    input.title = "Time History1";
    input.rows = rows;
    input.chart = &chart;
    input.track = &trackSource;

    CChartPrinter printer(ui_, &window_);
    // A high-resolution PDF printer stands in for a real one, and PrintTo leaves it in landscape.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromStdString((folder_ / "printed.pdf").string()));
    ASSERT_TRUE(printer.PrintTo(pdf, input));
    EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape);
    const std::string printed = PdfText(folder_ / "printed.pdf");
    for (const char* text : {"Quessa Data Acquisition System", "Page 1 of 1", "Time History1",
                             "OLDTOWN RING m.120", "Minimum", "14 Nov 23 22:13"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << " in\n" << printed;

    // Without a printer the same pages go to a PDF the user names.
    printer.hasPrinter = [] { return false; };
    ui_.files.push_back((folder_ / "chosen").string());
    ASSERT_TRUE(printer.Print(input));
    EXPECT_NE(PdfText(folder_ / "chosen.pdf").find("Page 1 of 1"), std::string::npos);
}

}  // namespace
}  // namespace kestomir::numbers
