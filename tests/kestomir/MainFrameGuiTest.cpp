// The program's windows on the offscreen platform, with scripted answers: the File Manager's tabs and their
// questions, chart documents, Exit, the dialogs, and screenshots of each tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "Screenshot.h"
#include "TestRecordings.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/ColoursDialog.h"
#include "kestomir/app/FileManagerDestination.h"
#include "kestomir/app/FileManagerDialog.h"
#include "kestomir/app/FileManagerDir.h"
#include "kestomir/app/FileManagerInfos.h"
#include "kestomir/app/FileManagerLapChan.h"
#include "kestomir/app/FileManagerOffsets.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/app/OptionsDialog.h"
#include "kestomir/app/TrackBridge.h"
#include "kestomir/charts/ui/BuildTrackDialog.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/charts/ui/TrackWindow.h"
#include "kestomir/histogram/HistogramDoc.h"
#include "kestomir/model/DesktopFile.h"

namespace {

using namespace kestomir;
using common::EAnswer;
using kestomir::testing::Settle;

class Gui : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        data = folder / "Data";
        std::filesystem::create_directories(data);
        // alpha has three laps of 6000, 5800 and 6100 ticks. The Data tab shows them as 1'00"00,
        // 0'58"00 and 1'01"00, so lap 2 is the fastest.
        kestomir::testing::SRecordingSpec a;
        a.event = "Practice";
        a.place = "Northfield";
        a.dateTime = 1718454600;
        a.lapTicks = {6000, 5800, 6100};
        ASSERT_TRUE(kestomir::testing::WriteRecording(data / "alpha", a));
        // beta has four laps, and the third (row 2) has zero length, which the refusal tests need.
        // beta sets no dateTime.
        kestomir::testing::SRecordingSpec b;
        b.event = "Race";
        b.place = "Southbay";
        b.lapTicks = {7000, 6900, 0, 6950};
        ASSERT_TRUE(kestomir::testing::WriteRecording(data / "beta", b));
        // The state reads its settings from the in-memory store and gets every default folder
        // under the temporary one, so nothing outside that folder is touched. Start returns its
        // problems, and it must return none here.
        state = std::make_unique<model::CApplicationState>(
            store,
            model::SDefaultFolders{data.string(), (folder / "Layouts").string(), (folder / "Tracks").string(),
                                   (folder / "Config").string()},
            folder.Path());
        ASSERT_TRUE(state->Start().empty());
        // The frame takes the state and ui by reference, so both must outlive it.
        frame = std::make_unique<app::CMainFrame>(*state, ui);
        frame->resize(1100, 760);
        frame->show();
    }
    void TearDown() override {
        // The default answer goes back to Yes before the frame is destroyed. Any question asked
        // during destruction therefore does not meet a default that a test changed.
        ui.defaultAnswer = EAnswer::Yes;
        frame.reset();
    }
    // Opens the frame's File Manager, optionally on a recording file, and processes events so it
    // is shown before the test touches it. The returned reference assumes the frame now holds a
    // File Manager. An empty path leaves no recording chosen, as the "(None)" texts show. A file
    // path opens on the Data tab.
    app::CFileManagerDialog& OpenFileManager(const std::filesystem::path& path = {}) {
        frame->OpenFileManager(path);
        Settle();
        return *frame->FileManager();
    }
    // Chooses a recording on the Directory tab by its row.
    void ChooseRow(app::CFileManagerDialog& fm, int row) {
        QTreeWidget* list = fm.DirectoryPage().List();
        // Making the item current is what chooses the recording: ActiveInfoTexts and the Data tab
        // follow it. A row past the end gives a null item.
        list->setCurrentItem(list->topLevelItem(row));
    }
    static void SelectAll(QListWidget* list, std::vector<int> rows) {
        // Clearing first makes rows the whole selection, not an addition to it. An empty rows
        // vector leaves nothing selected, which the refusal tests rely on.
        list->clearSelection();
        for (int r : rows) list->item(r)->setSelected(true);
    }

    // Members are destroyed in reverse order: frame first, then state, and only then the ui and
    // store they refer to.
    kestomir::testing::CTempFolder folder;
    std::filesystem::path data;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    std::unique_ptr<model::CApplicationState> state;
    std::unique_ptr<app::CMainFrame> frame;
};

TEST_F(Gui, ScreenshotsOfEveryFileManagerTab) {
    app::CFileManagerDialog& fm = OpenFileManager();
    // The three info texts are the chosen recording's event, place and date; nothing is chosen
    // yet.
    EXPECT_EQ(fm.ActiveInfoTexts(), (QStringList{"(None)", "(None)", "(None)"}));
    ASSERT_EQ(fm.DirectoryPage().List()->topLevelItemCount(), 2);
    QTreeWidgetItem* alpha = fm.DirectoryPage().List()->topLevelItem(0);
    // Column 0 holds the date and time, column 5 the lap count (alpha has three laps) and column 7
    // the data file name.
    EXPECT_EQ(alpha->text(0), "15 Jun 24 12:30");
    EXPECT_EQ(alpha->text(5), "3");
    EXPECT_EQ(alpha->text(7), "alpha.dtt");
    ChooseRow(fm, 0);
    EXPECT_EQ(fm.ActiveInfoTexts(), (QStringList{"Practice", "Northfield", "15 Jun 24 12:30"}));
    const char* names[] = {"directory", "chart", "data", "info", "table"};
    const QStringList tabs = {"Directory", "Chart", "Data", "Info", "Table"};
    // Opening row 0 for editing fills the Table tab's fields, so its screenshot shows a channel
    // being edited.
    fm.TablePage().Edit(0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fm.Tabs()->tabText(i), tabs[i]);
        fm.Tabs()->setCurrentIndex(i);
        // Each tab is made current before the grab so the picture shows that tab. An empty result
        // means the file could not be written.
        const std::string written = kestomir::testing::SaveScreenshot(
            *frame, &fm, std::string("kestomir-filemanager-") + names[i] + ".png");
        EXPECT_FALSE(written.empty()) << names[i];
    }
}

TEST_F(Gui, OkOpensAChartDocumentOnTwoLapsAndItsLapButtonsMove) {
    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    EXPECT_EQ(fm.Tabs()->currentIndex(), app::CFileManagerDialog::kDataTab);
    app::CFileManagerLapChan& page = fm.DataPage();
    ASSERT_EQ(page.Laps()->count(), 3);
    // Lap row 1 is the 5800-tick lap: 58 seconds and 00 hundredths.
    EXPECT_EQ(page.Laps()->item(1)->text(), "Lap:02  0'58\"00");
    ASSERT_EQ(page.Channels()->count(), 2);
    SelectAll(page.Laps(), {0, 1});
    SelectAll(page.Channels(), {0, 1});
    // With no destination chosen, OK opens a new time history document, "Time History1", holding
    // the two selected laps and two channels.
    page.findChild<QPushButton*>("ok")->click();
    Settle();
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_FALSE(fm.isVisible()) << "the File Manager closes after loading";
    ASSERT_EQ(frame->Charts().size(), 1u);
    app::CChartWindow* chart = frame->Charts()[0];
    EXPECT_EQ(chart->Document().Title(), "Time History1");
    EXPECT_NE(chart->Chart(), nullptr) << "a time document opens as a drawn chart";
    QTreeWidget* list = chart->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Lap:01  1'00\"00");
    // The second lap is marked active. Each lap node has one child per channel, with the short
    // name in column 0 and the full name in column 1.
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Lap:02  0'58\"00  (active)");
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(0), "RPM");
    EXPECT_EQ(list->topLevelItem(0)->child(0)->text(1), "Engine speed");
    // Selecting channels marks them in the settings at once, but the store receives them only when
    // the state shuts down.
    EXPECT_TRUE(store.ValueNames(model::kSelectedChannelsKey).size() == 0) << "remembered at exit only";
    EXPECT_TRUE(state->Settings().IsChannelSelected("Engine speed"));
    kestomir::testing::SaveScreenshot(*frame, nullptr, "kestomir-chart-document.png");

    // The view's lap is lap 1 (its first channel): next goes to lap 2... best to lap 2 (58 s).
    chart->findChild<QPushButton*>("bestLap")->click();
    Settle();
    // Best picks lap 2 because its 5800 ticks are the shortest of alpha's laps. Next then gives id
    // 3, although only laps 1 and 2 were loaded.
    EXPECT_EQ(chart->View().LapChannel()->lapId, 2);
    chart->findChild<QPushButton*>("nextLap")->click();
    EXPECT_EQ(chart->View().LapChannel()->lapId, 3);
    EXPECT_TRUE(ui.MessageTexts().empty());
}

// A chart with no lap has no lap node to move from: each lap button says so, in every kind of chart.
TEST_F(Gui, LapButtonsOfAnEmptyChartSayThereIsNoLap) {
    // A new chart of each kind starts without laps.
    for (const auto kind : {model::EChartKind::TimeHistory, model::EChartKind::SpaceHistory,
                            model::EChartKind::Histogram, model::EChartKind::XY}) {
        app::CChartWindow* chart = frame->NewChart(kind);
        for (const char* button : {"previousLap", "nextLap", "bestLap"}) {
            // Counting records around the click proves each button posts exactly one message and
            // nothing more.
            const std::size_t before = ui.records.size();
            chart->findChild<QPushButton*>(button)->click();
            ASSERT_EQ(ui.records.size(), before + 1) << button;
            EXPECT_EQ(ui.records.back().text, "MoveToLap pLapObj was false") << button;
            EXPECT_EQ(ui.records.back().caption, "Info") << button;
            EXPECT_EQ(ui.records.back().icon, common::EIcon::Information) << button;
        }
    }
}

TEST_F(Gui, OkRefusesZeroLengthLapsAndMissingChannels) {
    app::CFileManagerDialog& fm = OpenFileManager(data / "beta.dtt");
    app::CFileManagerLapChan& page = fm.DataPage();
    // Rows 1 and 2 include beta's zero-length lap, and no channel is selected. The zero-length
    // message comes out, so laps are checked before channels.
    SelectAll(page.Laps(), {1, 2});
    page.Channels()->clearSelection();
    page.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(ui.MessageTexts().back(), model::kZeroLapLength) << "the zero lap is not the marked one";
    // Lap row 0 alone passes the lap check, so the missing channels are reported next.
    SelectAll(page.Laps(), {0});
    page.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(ui.MessageTexts().back(), model::kNoChannels);
    // An XY destination with a single channel is refused for needing two. After every refusal no
    // chart exists and the File Manager stays open.
    fm.ChartPage().SetDestination(model::EDestination::NewXY);
    SelectAll(page.Channels(), {0});
    page.findChild<QPushButton*>("ok")->click();
    EXPECT_EQ(ui.MessageTexts().back(), model::kXyNeedsTwo);
    EXPECT_TRUE(frame->Charts().empty());
    EXPECT_TRUE(fm.isVisible());
}

TEST_F(Gui, DeletingARecordingAsksAndRemovesItFromTheList) {
    app::CFileManagerDialog& fm = OpenFileManager();
    ChooseRow(fm, 1);
    // The first answer is No, so the file stays. The second pass answers Yes and removes both the
    // .dtt and the .dtd file.
    ui.answers = {EAnswer::No};
    fm.DirectoryPage().DeleteRow(1);
    EXPECT_TRUE(std::filesystem::exists(data / "beta.dtt"));
    ui.answers = {EAnswer::Yes};
    fm.DirectoryPage().DeleteRow(1);
    EXPECT_EQ(ui.MessageTexts().back(),
              "Are you sure you want delete the date file ?\nPath file " + (data / "beta.dtt").string());
    EXPECT_FALSE(std::filesystem::exists(data / "beta.dtt"));
    EXPECT_FALSE(std::filesystem::exists(data / "beta.dtd"));
    // Removing the chosen recording drops its row and clears the active info back to "(None)".
    EXPECT_EQ(fm.DirectoryPage().List()->topLevelItemCount(), 1);
    EXPECT_EQ(fm.ActiveInfoTexts()[0], "(None)");
}

TEST_F(Gui, DeletingAndAppendingLapsClosesThatRecordingsChartsFirst) {
    // A chart of alpha and one of beta.
    app::CFileManagerDialog& first = OpenFileManager(data / "alpha.dtt");
    SelectAll(first.DataPage().Laps(), {0});
    SelectAll(first.DataPage().Channels(), {0});
    first.Load();
    app::CFileManagerDialog& second = OpenFileManager(data / "beta.dtt");
    SelectAll(second.DataPage().Laps(), {0});
    SelectAll(second.DataPage().Channels(), {0});
    second.Load();
    ASSERT_EQ(frame->Charts().size(), 2u);

    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    app::CFileManagerLapChan& page = fm.DataPage();
    // Row 1 is alpha's 5800-tick lap; one Yes answer confirms its deletion.
    page.Laps()->setCurrentRow(1);
    ui.answers = {EAnswer::Yes};
    page.findChild<QPushButton*>("deleteLap")->click();
    Settle();
    EXPECT_EQ(ui.MessageTexts().back(), "Are you sure you want delete the lap 1 (abs) ?");
    ASSERT_EQ(frame->Charts().size(), 1u) << "alpha's chart closed, beta's stays";
    EXPECT_TRUE(frame->Charts()[0]->Document().ShowsRecording(data / "beta"));
    // Deleting the 5800-tick lap leaves 6000 and 6100, so the new lap 2 reads 1'01"00.
    ASSERT_EQ(page.Laps()->count(), 2);
    EXPECT_EQ(page.Laps()->item(1)->text(), "Lap:02  1'01\"00");
    page.Laps()->setCurrentRow(0);
    // Appending merges lap 0 with the next one: 6000 + 6100 = 12100 ticks, shown as 2'01"00. The
    // Directory list's lap count falls to 1.
    page.findChild<QPushButton*>("appendLap")->click();
    ASSERT_EQ(page.Laps()->count(), 1);
    EXPECT_EQ(page.Laps()->item(0)->text(), "Lap:01  2'01\"00");
    EXPECT_EQ(fm.DirectoryPage().List()->topLevelItem(0)->text(5), "1");
}

TEST_F(Gui, InfoEditsAreCheckedWhenLeavingThePageAndSaved) {
    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    fm.Tabs()->setCurrentIndex(app::CFileManagerDialog::kInfoTab);
    app::CFileManagerInfos& info = fm.InfoPage();
    EXPECT_EQ(info.Edit("date")->text(), "15/06/24");
    // Each edit's maxLength caps the text that can be typed into that header field.
    EXPECT_EQ(info.Edit("event")->maxLength(), 19);
    EXPECT_EQ(info.Edit("place")->maxLength(), 34);
    EXPECT_EQ(info.Edit("identifier")->maxLength(), 4);
    EXPECT_EQ(info.Edit("driver")->maxLength(), 11);
    EXPECT_EQ(info.Edit("notes")->maxLength(), 59);
    EXPECT_EQ(info.Files()->count(), 2);
    // The date names a day that does not exist in its month, and the event changes at the same
    // time.
    info.Edit("date")->setText("31/02/24");
    info.Edit("event")->setText("Qualifying");
    // Leaving the tab asks whether to save. Yes starts a save whose date check fails, so two
    // messages are posted and the tab change is undone.
    ui.answers = {EAnswer::Yes};
    fm.Tabs()->setCurrentIndex(app::CFileManagerDialog::kDataTab);
    const auto texts = ui.MessageTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Do you want save the modified informations ?");
    EXPECT_EQ(texts.back(), "Date DD/MM/YY formal ERROR");
    EXPECT_EQ(fm.Tabs()->currentIndex(), app::CFileManagerDialog::kInfoTab)
        << "a refused save keeps the page";

    // Calling Save directly runs the same checks: an hour of 24 or a minute of 60 fails with the
    // hour message.
    info.Edit("date")->setText("16/06/24");
    info.Edit("time")->setText("24:60");
    EXPECT_FALSE(info.Save());
    EXPECT_EQ(ui.MessageTexts().back(), "Hour HH:MM formal ERROR");
    info.Edit("time")->setText("09:15");
    // Two Yes answers are queued: one for the save question and one for the confirmation a
    // Date/Time change needs.
    ui.answers = {EAnswer::Yes, EAnswer::Yes};
    fm.Tabs()->setCurrentIndex(app::CFileManagerDialog::kDirectoryTab);
    EXPECT_EQ(ui.MessageTexts().back(), "Do you really want change Date/Time ?");
    EXPECT_EQ(fm.Tabs()->currentIndex(), app::CFileManagerDialog::kDirectoryTab);
    // The event typed before the refused save was kept and is now saved with the new date and
    // time, which the Directory row also shows.
    EXPECT_EQ(fm.ActiveInfoTexts()[0], "Qualifying");
    EXPECT_EQ(fm.DirectoryPage().List()->topLevelItem(0)->text(0), "16 Jun 24 09:15");
    recording::CDataFile reread;
    // Reopening alpha from disk proves the header reached the file, not only the list.
    ASSERT_TRUE(reread.Open(data / "alpha", true));
    EXPECT_EQ(reread.HeaderInfo().event, "Qualifying");
}

TEST_F(Gui, TableEditsAreWrittenToTheChannelDescriptor) {
    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    fm.Tabs()->setCurrentIndex(app::CFileManagerDialog::kTableTab);
    app::CFileManagerOffsets& table = fm.TablePage();
    QTreeWidget* list = table.List();
    // There is one row per channel in the recording's table; column 2 of Vehicle speed reads "5".
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Vehicle speed");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "5");
    // Edit copies row 1 into the fields and the unit combo. The combo starts with an empty unit
    // and has "Bits" at index 16.
    table.Edit(1);
    EXPECT_EQ(table.Field("channel")->text(), "Vehicle speed");
    EXPECT_EQ(table.Unit()->currentText(), "Km/h");
    EXPECT_EQ(table.Unit()->itemText(0), "");
    EXPECT_EQ(table.Unit()->itemText(16), "Bits");
    // gain, max, unit and decimals all change before a single saveChannel click.
    table.Field("gain")->setText("0.5");
    table.Field("max")->setText("250");
    table.Unit()->setCurrentText("Mph");
    table.Decimals()->setValue(2);
    table.findChild<QPushButton*>("saveChannel")->click();
    EXPECT_TRUE(ui.MessageTexts().empty());
    // The row shows the new unit, and max 250 with 2 decimals reads "250.00".
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Mph");
    EXPECT_EQ(list->topLevelItem(1)->text(5), "250.00");
    recording::CDataFile reread;
    // LoadChannelTable reads the channel descriptor back from disk, where the new gain and unit
    // must now be.
    ASSERT_TRUE(reread.Open(data / "alpha", true));
    ASSERT_TRUE(reread.LoadChannelTable());
    EXPECT_EQ(reread.Channel(1).gain, 0.5f);
    EXPECT_EQ(reread.Channel(1).unit, "Mph");
    // A non-numeric offset makes Save return false.
    table.Field("offset")->setText("abc");
    EXPECT_FALSE(table.Save());
}

TEST_F(Gui, ExitAsksAndOptionsAndColoursKeepTheirChoices) {
    // Answering No to the quit question leaves the frame open.
    ui.answers = {EAnswer::No};
    frame->Action(app::ECommand::Exit)->trigger();
    EXPECT_EQ(ui.MessageTexts().back(), "Are you sure you want to quit?");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Action(app::ECommand::Exit)->shortcut(), QKeySequence("Alt+X"));
    EXPECT_EQ(frame->Action(app::ECommand::Open)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(frame->Action(app::ECommand::NewXY)->shortcut(), QKeySequence("Ctrl+4"));

    // autoParallel is set false first, so the check after Defaults can tell that Defaults left it
    // alone.
    state->Settings().autoParallel = false;
    app::COptionsDialog options(state->Settings(), frame.get());
    options.GroupsManager()->setChecked(true);
    options.OpenMaximized()->setChecked(false);
    // Defaults resets open-maximized to true and groups manager to false, undoing the two changes
    // just made.
    options.Defaults();
    EXPECT_TRUE(options.OpenMaximized()->isChecked());
    EXPECT_FALSE(options.GroupsManager()->isChecked());
    EXPECT_FALSE(options.AutoParallel()->isChecked()) << "Default leaves parallel mode as it is";
    options.AutoOpenFileManager()->setChecked(false);
    // accept copies the dialog's choices into the settings object it was given.
    options.accept();
    EXPECT_FALSE(state->Settings().autoOpenFileManager);
    kestomir::testing::SaveScreenshot(*frame, &options, "kestomir-options.png");

    app::CColoursDialog colours(state->Colours(), state->LapColours(), ui, frame.get());
    // chooseColour is replaced so no colour picker opens; every pick returns the same fixed
    // colour.
    colours.chooseColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0x00112233); };
    colours.ChannelName()->setText("RPM");
    // AddChannel adds the name typed in ChannelName. PickChannelColour then gives that channel the
    // colour chooseColour returns.
    colours.AddChannel();
    colours.PickChannelColour();
    EXPECT_EQ(state->Colours().Find("RPM"), 0x00112233u);
    // Lap colour entries are named by position: the first "Fastest Lap", the next "Slower Lap".
    colours.AddLap();
    colours.AddLap();
    EXPECT_EQ(colours.LapList()->item(0)->text(), "Fastest Lap");
    EXPECT_EQ(colours.LapList()->item(1)->text(), "Slower Lap");
    // Row 1 gets the first standard colour and then moves up one place, so that colour ends first
    // in the list.
    colours.LapList()->setCurrentRow(1);
    colours.ChooseLapColour(0);  // the first standard colour
    colours.MoveLap(-1);
    EXPECT_EQ(state->LapColours().Colours().front(), app::CColoursDialog::StandardColours()[0]);
    // Each delete asks once. Yes removes the channel colour and one of the two lap colours,
    // leaving one.
    colours.ChannelList()->setCurrentRow(0);
    ui.answers = {EAnswer::Yes};
    colours.DeleteChannel();
    EXPECT_EQ(ui.MessageTexts().back(), "Are you sure you want delete the channel color called 'RPM' ?");
    EXPECT_FALSE(state->Colours().Find("RPM"));
    colours.LapList()->setCurrentRow(0);
    ui.answers = {EAnswer::Yes};
    colours.DeleteLap();
    EXPECT_EQ(ui.MessageTexts().back(), "Are you sure you want delete this lap color ?");
    EXPECT_EQ(state->LapColours().Colours().size(), 1u);
    colours.Tabs()->setCurrentIndex(1);
    kestomir::testing::SaveScreenshot(*frame, &colours, "kestomir-colours.png");
}

TEST_F(Gui, SaveWritesADesktopFileOfTheOpenCharts) {
    app::CFileManagerDialog& history = OpenFileManager(data / "alpha.dtt");
    // Builds a time history of lap row 1 with both channels.
    history.ChartPage().SetDestination(model::EDestination::NewTimeHistory);
    SelectAll(history.DataPage().Laps(), {1});
    SelectAll(history.DataPage().Channels(), {0, 1});
    history.Load();
    Settle();
    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    // Builds an XY document of lap row 2 with both channels. The histogram made next has no laps
    // but a conditioned configuration.
    fm.ChartPage().SetDestination(model::EDestination::NewXY);
    SelectAll(fm.DataPage().Laps(), {2});
    SelectAll(fm.DataPage().Channels(), {0, 1});
    fm.Load();
    app::CChartWindow* histogramChart = frame->NewChart(model::EChartKind::Histogram);
    ASSERT_NE(histogramChart, nullptr);
    histogram::SHistogramConfig config;
    config.bars = 25;
    config.conditioned = true;
    config.conditionChannel = "Engine speed";
    config.less = {true, 6500};
    dynamic_cast<histogram::CHistogramDoc&>(histogramChart->Document()).SetConfig(config);
    // The scripted file answer has no extension, and the file is read back as desk.dsk.
    ui.files = {(folder / "desk").string()};
    frame->Action(app::ECommand::Save)->trigger();
    std::vector<model::SDesktopDocument> docs;
    std::string error;
    ASSERT_TRUE(model::CDesktopFile::Load(folder / "desk.dsk", docs, &error)) << error;
    // Documents come back grouped by kind (time history, histogram, XY), not in the order they
    // were opened.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].kind, model::EChartKind::TimeHistory);
    // The time chart keeps its frames as a layout stores them: one per channel, in the time mode.
    EXPECT_EQ(docs[0].layoutMode, 0);
    ASSERT_EQ(docs[0].frames.size(), 2u);
    EXPECT_EQ(docs[0].frames[0].channelCount, 1);
    EXPECT_EQ(docs[0].frames[0].visible, 1);
    const auto charts = frame->Charts();
    const auto time = std::find_if(charts.begin(), charts.end(), [](app::CChartWindow* c) {
        return c->Document().Kind() == model::EChartKind::TimeHistory;
    });
    ASSERT_NE(time, charts.end());
    ASSERT_NE((*time)->Chart(), nullptr);
    // The saved frame key must equal the open time chart's second frame key. That chart is found
    // by kind, so the order of Charts() is not relied on.
    EXPECT_EQ(docs[0].frames[1].key, (*time)->Chart()->Model().Frames()[1]->key);
    // The histogram keeps its configuration ahead of its (no) laps.
    EXPECT_EQ(docs[1].kind, model::EChartKind::Histogram);
    EXPECT_EQ(docs[1].histogram.bars, 25);
    EXPECT_EQ(docs[1].histogram.conditionChannel, "Engine speed");
    EXPECT_EQ(docs[1].histogram.less, (model::SDesktopHistogramTest{true, 6500}));
    EXPECT_TRUE(docs[1].laps.empty());
    EXPECT_EQ(docs[2].kind, model::EChartKind::XY);
    EXPECT_EQ(docs[2].title, "XY1");
    ASSERT_EQ(docs[2].laps.size(), 1u);
    // Lap row 2 is lap id 3, because rows start at 0 and ids start at 1.
    EXPECT_EQ(docs[2].laps[0].lapId, 3);
    EXPECT_EQ(docs[2].laps[0].channels, (std::vector<std::string>{"Engine speed", "Vehicle speed"}));
    ASSERT_EQ(docs[2].windows.size(), 1u);
    EXPECT_GT(docs[2].windows[0].right, docs[2].windows[0].left);

    // CloseAllCharts closes every chart window once events settle.
    frame->Action(app::ECommand::CloseAllCharts)->trigger();
    Settle();
    EXPECT_TRUE(frame->Charts().empty());
}

}  // namespace

namespace {

TEST_F(Gui, AHandOverWhileTheFileManagerIsOpenChoosesTheRecordingThere) {
    app::CFileManagerDialog& fm = OpenFileManager();
    // The handed-over file replaces the open File Manager's chosen recording instead of opening
    // another dialog.
    frame->HandOver(QString::fromStdString((data / "beta.dtt").string()));
    Settle();
    ASSERT_EQ(frame->FileManager(), &fm) << "the open File Manager stays";
    EXPECT_EQ(fm.ActiveInfoTexts()[0], "Race");
    EXPECT_EQ(fm.Tabs()->currentIndex(), app::CFileManagerDialog::kDataTab);
    // All four of beta's laps appear, including the zero-length one.
    EXPECT_EQ(fm.DataPage().Laps()->count(), 4);
    EXPECT_TRUE(frame->isVisible());
}

}  // namespace

namespace {

// What the Build Track dialog showed after one "&Select Data File...".
struct SSelected {
    // chooserOpened shows the step ran inside a File Manager. information and source are read from
    // the Build Track dialog after the chooser has closed.
    bool chooserOpened = false;
    QString information;
    std::string source;
};

// "Build Track..." of the program's track window; in its dialog "&Select Data File..." is clicked once per
// step, each step driving the File Manager that opens (left open, it is closed as cancelled).
std::vector<SSelected> SelectInBuildTrack(
    app::CMainFrame& frame, const std::vector<std::function<void(app::CFileManagerDialog&)>>& steps) {
    // The outer timer fires inside the Build Track dialog's modal loop, because the build click
    // below blocks in that loop until the dialog closes.
    std::vector<SSelected> out;
    // Timers left pending when a dialog did not open go with their guard instead of firing later.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = dynamic_cast<charts::ui::CBuildTrackDlg*>(modal);
        // If another modal widget is on top, closing it lets the build click return. An empty
        // result then shows the dialog never came.
        if (dialog == nullptr) {
            if (modal != nullptr) modal->close();
            return;
        }
        for (const auto& step : steps) {
            SSelected selected;
            QObject stepGuard;
            // This timer fires in the File Manager's modal loop, which the click below starts.
            // step and selected are captured by reference, which works because the click does not
            // return until that loop ends.
            QTimer::singleShot(0, &stepGuard, [&] {
                auto* fm = dynamic_cast<app::CFileManagerDialog*>(QApplication::activeModalWidget());
                if (fm == nullptr) return;
                selected.chooserOpened = true;
                step(*fm);
                // A step that leaves the chooser open gets it rejected, which counts as
                // cancelling.
                if (fm->isVisible()) fm->reject();
            });
            dialog->findChild<QPushButton*>("selectDataFile")->click();
            selected.information = dialog->Information()->text();
            selected.source = dialog->Track().source;
            out.push_back(selected);
        }
        // Accepting ends the Build Track dialog's loop, so the build click returns with out
        // filled.
        dialog->accept();
    });
    // This must come after the timer is queued, since the click blocks until the dialog closes.
    frame.TrackBridge()->Window()->BuildButton()->click();
    return out;
}

TEST_F(Gui, BuildTracksSelectDataFileChoosesARecordingAndALapInTheFileManager) {
    auto choose = [this](app::CFileManagerDialog& fm) {
        // The chooser opens in ChooseLap use on the data folder with only the Directory and Data
        // tabs enabled. Channels, lap editing and the context menu are all disabled.
        EXPECT_EQ(fm.Use(), app::CFileManagerDialog::EUse::ChooseLap);
        EXPECT_EQ(fm.DirectoryPage().FolderEdit()->text().toStdString(), data.string());
        const bool usable[] = {true, false, true, false, false};
        for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(fm.Tabs()->isTabEnabled(tab), usable[tab]) << tab;
        EXPECT_FALSE(fm.DataPage().Channels()->isEnabled());
        EXPECT_FALSE(fm.DataPage().findChild<QPushButton*>("deleteLap")->isEnabled());
        EXPECT_FALSE(fm.DataPage().findChild<QPushButton*>("appendLap")->isEnabled());
        EXPECT_EQ(fm.DirectoryPage().List()->contextMenuPolicy(), Qt::NoContextMenu);
        ASSERT_EQ(fm.DirectoryPage().List()->topLevelItemCount(), 2);
        ChooseRow(fm, 0);
        fm.Tabs()->setCurrentIndex(app::CFileManagerDialog::kDataTab);
        ASSERT_EQ(fm.DataPage().Laps()->count(), 3);
        // Lap row 1 of alpha is lap 2, which the dialog shows as "Lap:2".
        SelectAll(fm.DataPage().Laps(), {1});
        EXPECT_FALSE(
            kestomir::testing::SaveScreenshot(*frame, &fm, "kestomir-filemanager-choose-lap.png").empty());
        fm.DataPage().findChild<QPushButton*>("ok")->click();
        EXPECT_FALSE(fm.isVisible()) << "OK closes the chooser";
    };
    const auto selected = SelectInBuildTrack(*frame, {choose});
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].chooserOpened);
    EXPECT_TRUE(selected[0].information.endsWith("\nLap:2")) << selected[0].information.toStdString();
    EXPECT_TRUE(selected[0].information.contains("ANN")) << "the recording's driver";
    // The source is the recording path without its extension.
    EXPECT_EQ(selected[0].source, (data / "alpha").string());
    EXPECT_TRUE(ui.MessageTexts().empty());
    EXPECT_TRUE(frame->Charts().empty()) << "choosing a lap loads no chart";
    // The chooser is a dialog of its own, so the frame's File Manager slot stays empty.
    EXPECT_EQ(frame->FileManager(), nullptr) << "the program's own File Manager was not involved";

    // The program's File Manager is as before: every tab usable and OK loads a chart.
    app::CFileManagerDialog& fm = OpenFileManager(data / "alpha.dtt");
    EXPECT_EQ(fm.Use(), app::CFileManagerDialog::EUse::LoadCharts);
    for (int tab = 0; tab < 5; ++tab) EXPECT_TRUE(fm.Tabs()->isTabEnabled(tab)) << tab;
    EXPECT_TRUE(fm.DataPage().Channels()->isEnabled());
    SelectAll(fm.DataPage().Laps(), {0});
    SelectAll(fm.DataPage().Channels(), {0});
    fm.DataPage().findChild<QPushButton*>("ok")->click();
    Settle();
    EXPECT_EQ(frame->Charts().size(), 1u);
}

TEST_F(Gui, ClosingTheLapChooserChangesNothingInBuildTrack) {
    auto close = [this](app::CFileManagerDialog& fm) {
        // Close is the button box's Close button. It sets nothing, even with beta chosen and a lap
        // selected.
        ChooseRow(fm, 1);
        SelectAll(fm.DataPage().Laps(), {0});
        fm.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    };
    auto choose = [this](app::CFileManagerDialog& fm) {
        ChooseRow(fm, 0);
        SelectAll(fm.DataPage().Laps(), {2});
        fm.DataPage().findChild<QPushButton*>("ok")->click();
    };
    const auto selected = SelectInBuildTrack(*frame, {close, choose, close});
    ASSERT_EQ(selected.size(), 3u);
    for (const auto& s : selected) EXPECT_TRUE(s.chooserOpened);
    // Before any lap is chosen, the dialog shows "(Undefined)" and an empty source.
    EXPECT_EQ(selected[0].information, "(Undefined)");
    EXPECT_EQ(selected[0].source, "");
    // Lap row 2 of alpha becomes "Lap:3". The final close leaves both this text and alpha's source
    // as they were.
    EXPECT_TRUE(selected[1].information.endsWith("\nLap:3"));
    EXPECT_EQ(selected[2].information, selected[1].information) << "a closed chooser keeps the lap";
    EXPECT_EQ(selected[2].source, (data / "alpha").string());
    EXPECT_TRUE(ui.MessageTexts().empty());
}

// OK of the chooser takes exactly one lap of non-zero length; otherwise it says why and stays open.
TEST_F(Gui, TheLapChooserRefusesNoLapSeveralLapsAndAZeroLengthLap) {
    // The cases run in order on one chooser, so each starts from the recording the previous case
    // chose.
    const struct {
        int row;  // recording on the Directory tab; -1 none
        std::vector<int> laps;
        const char* message;
    } cases[] = {
        {-1, {}, app::kNoLapChosen},
        {1, {}, app::kNoLapChosen},
        {1, {0, 1}, app::kSeveralLapsChosen},
        {1, {2}, model::kZeroLapLength},
    };
    auto refused = [&](app::CFileManagerDialog& fm) {
        for (const auto& c : cases) {
            if (c.row >= 0) ChooseRow(fm, c.row);
            // Row -1 keeps whatever is chosen, which in the first case is nothing, so there are no
            // laps to select.
            SelectAll(fm.DataPage().Laps(), c.laps);
            const std::size_t before = ui.records.size();
            fm.DataPage().findChild<QPushButton*>("ok")->click();
            ASSERT_EQ(ui.records.size(), before + 1) << c.message;
            EXPECT_EQ(ui.records.back().text, c.message);
            EXPECT_TRUE(fm.isVisible()) << c.message;
        }
        // The same recording's next lap is taken.
        SelectAll(fm.DataPage().Laps(), {3});
        fm.DataPage().findChild<QPushButton*>("ok")->click();
        EXPECT_FALSE(fm.isVisible());
    };
    const auto selected = SelectInBuildTrack(*frame, {refused});
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(selected[0].chooserOpened);
    EXPECT_TRUE(selected[0].information.endsWith("\nLap:4")) << selected[0].information.toStdString();
    EXPECT_EQ(selected[0].source, (data / "beta").string());
}

}  // namespace
