// The numbers' windows in the program: "&Values Bar" (F7) follows the active chart, "Text Document" opens
// "Export Options", "&Print" prints the active chart (to a PDF without a printer).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "Screenshot.h"
#include "SmallRecording.h"
#include "TestRecordings.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/app/NumbersBridge.h"
#include "kestomir/charts/ui/HistoryChartWidget.h"
#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"
#include "kestomir/numbers/StatisticsDialog.h"
#include "kestomir/numbers/TextExportCfg.h"

namespace {

using namespace kestomir;

// Each test gets a fresh temporary folder holding a small recording under Data. It also gets an
// application state over an in-memory settings store and a shown main frame whose questions the
// scripted interaction answers. The same recording is opened directly into file_, so tests can
// load selections from it into charts.
class NumbersInProgram : public ::testing::Test {
  protected:
    // TZ is set to UTC before anything reads the recording, so its date and time of day format the
    // same on every machine.
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::filesystem::create_directories(folder_ / "Data");
        ASSERT_TRUE(kestomir::testing::WriteSmallRecording(folder_ / "Data" / "run"));
        // All four default folders lie under the temporary folder, and the state is also handed
        // the folder's own path.
        state_ = std::make_unique<model::CApplicationState>(
            store_,
            model::SDefaultFolders{(folder_ / "Data").string(), (folder_ / "Layouts").string(),
                                   (folder_ / "Tracks").string(), (folder_ / "Config").string()},
            folder_.Path());
        // Start's result must be empty for the test to go on; the frame is built only on a started
        // state.
        ASSERT_TRUE(state_->Start().empty());
        frame_ = std::make_unique<app::CMainFrame>(*state_, ui_);
        // The frame is given a fixed size and shown, so docked windows and charts get real
        // geometry on the test platform.
        frame_->resize(1100, 760);
        frame_->show();
        // The channel and lap tables are loaded after Open and before any test calls LoadSelection
        // with this file.
        ASSERT_TRUE(file_.Open(folder_ / "Data" / "run", true));
        ASSERT_TRUE(file_.LoadChannelTable());
        ASSERT_TRUE(file_.LoadLapTable());
    }
    void TearDown() override {
        // The default answer is set to Yes before the frame is destroyed, so any question asked
        // while it closes its charts gets Yes.
        ui_.defaultAnswer = common::EAnswer::Yes;
        frame_.reset();
    }
    // Declaration order matters: state_ is built on store_, and frame_ on state_ and ui_. Members
    // are destroyed in reverse order, so frame_ goes before state_, and state_ before store_.
    kestomir::testing::CTempFolder folder_;
    common::CMemorySettingsStore store_;
    common::CScriptedInteraction ui_;
    std::unique_ptr<model::CApplicationState> state_;
    std::unique_ptr<app::CMainFrame> frame_;
    recording::CDataFile file_;
};

TEST_F(NumbersInProgram, ValuesBarFollowsTheActiveChart) {
    QAction* bar = frame_->Action(app::ECommand::ValuesBar);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->shortcut(), QKeySequence("F7"));
    numbers::CValuesWindow& values = frame_->Numbers().Values();
    // Unchecking the action hides the values dock and stores 0 in the values.shown setting.
    bar->setChecked(false);
    EXPECT_FALSE(values.isVisible());
    EXPECT_EQ(state_->Settings().values.shown, 0);
    bar->setChecked(true);
    EXPECT_TRUE(values.isVisible());

    app::CChartWindow* chart = frame_->NewChart(model::EChartKind::TimeHistory);
    // Laps 1 and 2 with one channel give one track item, one acquisition item and two lap items
    // under it.
    ASSERT_TRUE(chart->Document().LoadSelection(file_, {1, 2}, {"Engine speed"}, &chart->View()));
    // ChartChanged is called by hand so the values window binds to the new chart before the tree
    // is read.
    frame_->Numbers().ChartChanged();
    ASSERT_EQ(values.Tree()->topLevelItemCount(), 1);
    // Tree levels are track, acquisition, lap, then channel, so child(0) of the track item is the
    // acquisition.
    const QTreeWidgetItem* acquisition = values.Tree()->topLevelItem(0)->child(0);
    ASSERT_EQ(acquisition->childCount(), 2);
    // A time chart has a cursor: the channel's item holds its value there, then the key.
    EXPECT_TRUE(acquisition->child(1)->child(0)->text(0).endsWith(" RPM"));
    // Deleting a lap in the values window redraws the chart's list.
    std::unique_ptr<QMenu> menu(values.ContextMenuFor(values.Tree()->topLevelItem(0)->child(0)->child(0)));
    menu->actions().front()->trigger();
    EXPECT_EQ(chart->Document().LapChannels().size(), 1u);
    EXPECT_EQ(chart->List()->topLevelItemCount(), 1);
    EXPECT_TRUE(frame_->Action(app::ECommand::Print)->isEnabled());
    frame_->CloseAllCharts();
    // Posting DeferredDelete runs pending deleteLater calls, so the closed chart windows are
    // really gone before Settle and the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kestomir::testing::Settle();
    EXPECT_EQ(values.Tree()->topLevelItemCount(), 0);
    // With no chart left, Print is disabled and the values tree is empty.
    EXPECT_FALSE(frame_->Action(app::ECommand::Print)->isEnabled());
}

TEST_F(NumbersInProgram, TextDocumentOpensExportOptions) {
    bool seen = false;
    // ui_.files queues the name the scripted save question returns.
    ui_.files.push_back((folder_ / "lap.txt").string());
    // A zero timer fires inside the modal dialog's own event loop, after OpenTextExport has shown
    // it. When the active modal widget is not the export dialog, the lambda returns, seen stays
    // false and the test fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<numbers::CTextExportCfg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        seen = true;
        dialog->ChannelNames()->setChecked(true);
        // Export writes the file and closes the dialog, which lets OpenTextExport return.
        dialog->Export();
    });
    EXPECT_TRUE(frame_->Numbers().OpenTextExport(file_, {1}, {"Engine speed"}));
    EXPECT_TRUE(seen);
    std::ifstream in(folder_ / "lap.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // There are three samples of the three-tick lap. Every row, the header included, ends with the
    // tab separator before CRLF.
    EXPECT_EQ(text.str(), "RPM\t\r\n0.000000\t\r\n1.000000\t\r\n2.000000\t\r\n");
}

// The File Manager hands the export stored functions as "@NAME" besides long names: each lap's columns are
// loaded the way every chart loads a channel, so a stored function's column holds its values under its key.
TEST_F(NumbersInProgram, TextExportLoadsStoredFunctionsAsChartsDo) {
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    // Both stores are opened on the same Config folder that the application state was given.
    ASSERT_TRUE(functions.Open(folder_ / "Config"));
    ASSERT_TRUE(constants.Open(folder_ / "Config"));
    std::string error;
    // Twice is defined as the engine speed doubled. CMathNames lets the definition resolve names
    // against both stores, and on failure the error text is streamed into the assertion message.
    ASSERT_TRUE(functions.Define({"Twice", "\"Engine speed\" * 2", 0, 100, 2, "", ""},
                                 math::CMathNames(functions, constants), &error))
        << error;
    ui_.files.push_back((folder_ / "math.txt").string());
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<numbers::CTextExportCfg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->ChannelNames()->setChecked(true);
        dialog->Export();
    });
    // The column header is the stored function's key "@Twice", and its values are RPM doubled: 0,
    // 1, 2 become 0, 2, 4.
    EXPECT_TRUE(frame_->Numbers().OpenTextExport(file_, {1}, {"Engine speed", "@Twice"}));
    std::ifstream in(folder_ / "math.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "RPM\t@Twice\t\r\n0.000000\t0.000000\t\r\n1.000000\t2.000000\t\r\n2.000000\t4.000000\t\r\n");
}

TEST_F(NumbersInProgram, StatisticInfoOfAChartListsItsLapChannels) {
    app::CChartWindow* chart = frame_->NewChart(model::EChartKind::Histogram);
    // One lap with two channels gives the report two rows, one per lap channel.
    ASSERT_TRUE(chart->Document().LoadSelection(file_, {1}, {"Engine speed", "Throttle"}, &chart->View()));
    int rows = -1;
    QString minimum, window;
    // The dialog is read from inside its own loop and then accepted, so ShowStatistics returns and
    // the values can be checked.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<numbers::CStatisticsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        rows = dialog->Report()->topLevelItemCount();
        minimum = dialog->MinimumEdit()->text();
        window = dialog->WindowTitleEdit()->text();
        dialog->accept();
    });
    frame_->Numbers().ShowStatistics(chart);
    EXPECT_EQ(rows, 2);
    // The dialog's title field takes the chart document's title.
    EXPECT_EQ(window, QString::fromStdString(chart->Document().Title()));
    EXPECT_EQ(minimum, "");  // a chart without a time or distance axis has no range texts
}

TEST_F(NumbersInProgram, PrintWritesTheActiveChartToAPdfWithoutAPrinter) {
    app::CChartWindow* chart = frame_->NewChart(model::EChartKind::TimeHistory);
    ASSERT_TRUE(chart->Document().LoadSelection(file_, {1}, {"Engine speed", "Throttle"}, &chart->View()));
    // The printer check is replaced so Print falls back to a PDF whose name is taken from
    // ui_.files.
    frame_->Numbers().Printer().hasPrinter = [] { return false; };
    ui_.files.push_back((folder_ / "chart.pdf").string());
    frame_->Action(app::ECommand::Print)->trigger();
    // More than 1000 bytes shows a page was really drawn, not just an empty file created; no
    // message box may appear.
    EXPECT_GT(std::filesystem::file_size(folder_ / "chart.pdf"), 1000u);
    EXPECT_TRUE(ui_.MessageTexts().empty());
}

// A histogram prints as its window draws it: page 1 holds the histogram's picture at the window's size,
// not the lap channels drawn as curves.
TEST_F(NumbersInProgram, PrintingAHistogramPutsItsPictureOnTheFirstPage) {
    app::CChartWindow* chart = frame_->NewChart(model::EChartKind::Histogram);
    ASSERT_TRUE(chart->Document().LoadSelection(file_, {1}, {"Engine speed"}, &chart->View()));
    // Settle lets the histogram draw, so DrawnChart and its HistoView child exist with a non-empty
    // size.
    kestomir::testing::Settle();
    ASSERT_NE(chart->DrawnChart(), nullptr);
    const QWidget* view = chart->DrawnChart()->findChild<QWidget*>("HistoView");
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->size().isEmpty());
    frame_->Numbers().Printer().hasPrinter = [] { return false; };
    ui_.files.push_back((folder_ / "histogram.pdf").string());
    ASSERT_TRUE(frame_->Numbers().PrintActiveChart());
    std::ifstream in(folder_ / "histogram.pdf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    // The PDF must embed an image whose width in pixels equals the view's width, which shows the
    // window's picture was printed.
    EXPECT_NE(pdf.find("/Subtype /Image"), std::string::npos);
    EXPECT_NE(pdf.find("/Width " + std::to_string(view->width())), std::string::npos);
    EXPECT_TRUE(ui_.MessageTexts().empty());
}

TEST_F(NumbersInProgram, ValuesFollowTheTimeChartsCursor) {
    app::CChartWindow* chart = frame_->NewChart(model::EChartKind::TimeHistory);
    ASSERT_TRUE(chart->Document().LoadSelection(file_, {1}, {"Engine speed"}, &chart->View()));
    // Refresh builds the chart widget, and ChartChanged binds the values window to it.
    chart->Refresh();
    frame_->Numbers().ChartChanged();
    ASSERT_NE(chart->Chart(), nullptr);
    numbers::CValuesWindow& values = frame_->Numbers().Values();
    ASSERT_EQ(values.Tree()->topLevelItemCount(), 1);
    // lap is the view's first channel, whose values the cursor index points into.
    const recording::CLapData& lap = *chart->View().Channels().at(0);
    const charts::CChartModel& model = chart->Chart()->Model();
    const auto expectValueAtCursor = [&] {
        // The path is track, acquisition, lap, then channel; the channel item's text starts with
        // the value at the cursor.
        const QString text = values.Tree()->topLevelItem(0)->child(0)->child(0)->child(0)->text(0);
        ASSERT_TRUE(text.endsWith(" RPM")) << text.toStdString();
        // The model's cursor is a sample index, so it must lie inside the lap's values.
        const auto index = static_cast<std::size_t>(model.Cursor());
        ASSERT_LT(index, lap.values.size());
        // Width 8 keeps the whole number of an engine speed and cuts decimals at most.
        EXPECT_NEAR(text.section(' ', 0, 0).toDouble(), lap.values[index], 1.0) << text.toStdString();
        // The window's header mirrors the chart model's cursor text.
        EXPECT_EQ(values.Header()->text().toStdString(), model.CursorText());
    };
    expectValueAtCursor();
    const std::int64_t before = model.Cursor();
    // Three Right key presses sent to the chart widget move its cursor; the values and header must
    // follow without another ChartChanged.
    for (int step = 0; step < 3; ++step) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(chart->Chart(), &right);
    }
    EXPECT_NE(model.Cursor(), before);
    expectValueAtCursor();
    EXPECT_EQ(values.Header()->text().left(5), "Time:");
}

}  // namespace
