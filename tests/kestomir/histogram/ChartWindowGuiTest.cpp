// The histogram and XY windows on the offscreen platform with scripted answers: the two parameter dialogs,
// the charts drawn from the example recordings (with screenshots), and the main window opening them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "../Screenshot.h"
#include "../TestRecordings.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "kestomir/app/ChartWindow.h"
#include "kestomir/app/MainFrame.h"
#include "kestomir/histogram/ChartTexts.h"
#include "kestomir/histogram/DlgHistogram.h"
#include "kestomir/histogram/DlgXYZ.h"
#include "kestomir/histogram/HistoView.h"
#include "kestomir/histogram/HistogramChart.h"
#include "kestomir/histogram/XYChart.h"
#include "kestomir/histogram/XYZView.h"
#include "kestomir/numbers/PrintableChart.h"

namespace kestomir::histogram {
namespace {

using kestomir::testing::Settle;

// Gathers the visible strings of every label, every button (push, check and radio all derive from
// QAbstractButton) and every group box title, so a test can look for a caption without knowing
// which kind of widget carries it.
QStringList TextsOf(QWidget& w) {
    QStringList texts;
    for (auto* l : w.findChildren<QLabel*>()) texts << l->text();
    for (auto* b : w.findChildren<QAbstractButton*>()) texts << b->text();
    for (auto* g : w.findChildren<QGroupBox*>()) texts << g->title();
    return texts;
}

// How many pixels of the image have this colour.
int CountColour(const QImage& image, const QRect& area, QColor colour) {
    // Walks the area inclusively, because QRect's right() and bottom() are the last pixel inside:
    // QRect(0, 0, 4, 3) visits 12 pixels. Comparing rgb() ignores alpha, so only the colour itself
    // must match.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++n;
    return n;
}

// Each test gets its own copy of the example recording in a temporary folder, opened once with its
// lap and channel tables loaded before any document asks for a selection.
class HistogramGui : public ::testing::Test {
  protected:
    void SetUp() override {
        // A copy of the example recording: the charts only read, but nothing of the source tree is opened.
        for (const char* ext : {".dtt", ".dtd"})
            std::filesystem::copy_file(std::string(SUITE_EXAMPLES_DIR "/recordings/northfield_layout1") + ext,
                                       folder / (std::string("northfield") + ext));
        // The recording is opened by its base path without extension; the .dtt and .dtd copies
        // made above both carry the name "northfield".
        ASSERT_TRUE(file.Open(folder / "northfield", true));
        ASSERT_TRUE(file.LoadLapTable() && file.LoadChannelTable());
    }
    kestomir::testing::CTempFolder folder;
    recording::CDataFile file;
    // Scripted interaction records each message text, which the tests read back instead of showing
    // a box.
    common::CScriptedInteraction ui;
    model::CChannelColourMap colours;
};

TEST_F(HistogramGui, HistogramDialogShowsAndTakesItsFields) {
    SHistogramConfig c;
    // Twelve is not among the offered bar counts, so the list then holds seven entries, 12 among
    // them, and 12 is selected.
    c.bars = 12;  // a stored number the list does not offer is added to it
    c.greater = {true, 3000};
    CDlgHistogram dialog(c, {"Engine Speed", "Speed"}, false, ui);
    EXPECT_EQ(dialog.windowTitle(), "Histogram Chart Parameter Definition");
    const QStringList texts = TextsOf(dialog);
    for (const char* t : {"&Range:", "&To:", "Number of &bars:", "&Conditioned", "C&hannel:", "&Differential",
                          " f(x) &>", " f(x) &<", "f(x)  &=", "f(x) &!="})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_EQ(dialog.BarsCombo()->count(), 7);
    EXPECT_EQ(dialog.BarsCombo()->currentText(), "12");
    // Test edit 0 holds the "greater" value, shown with three decimals.
    EXPECT_EQ(dialog.TestEdit(0)->text(), "3000.000");
    // With false as the third constructor argument, the Differential check starts disabled.
    EXPECT_FALSE(dialog.DifferentialCheck()->isEnabled());
    EXPECT_FALSE(dialog.ChannelCombo()->isEnabled());  // not conditioned yet

    dialog.BottomEdit()->setText("1000");
    // Spaces around the number are tolerated: the field still reads as 9000.5.
    dialog.TopEdit()->setText(" 9000.5 ");
    dialog.BarsCombo()->setCurrentIndex(dialog.BarsCombo()->findText("20"));
    dialog.ConditionedCheck()->setChecked(true);
    EXPECT_TRUE(dialog.ChannelCombo()->isEnabled());
    dialog.ChannelCombo()->setEditText("Speed");
    // Test 3 is the not-equal test, as the checks on got.notEqual below confirm.
    dialog.TestCheck(3)->setChecked(true);
    dialog.TestEdit(3)->setText("3000");
    // accept() reads and checks every field and, when all parse, fills Config() and sets the
    // result to Accepted.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const SHistogramConfig& got = dialog.Config();
    EXPECT_EQ(got.bottom, 1000);
    EXPECT_EQ(got.top, 9000.5);
    EXPECT_EQ(got.bars, 20);
    EXPECT_TRUE(got.conditioned);
    EXPECT_EQ(got.conditionChannel, "Speed");
    // The greater test stays on because the starting configuration turned it on, even though the
    // user never touched it.
    EXPECT_TRUE(got.greater.on && got.notEqual.on);
    EXPECT_EQ(got.notEqual.value, 3000.0f);
    EXPECT_FALSE(got.differential);
    EXPECT_TRUE(ui.MessageTexts().empty());
}

TEST_F(HistogramGui, HistogramDialogRefusesAFieldWithoutANumber) {
    CDlgHistogram dialog({}, {}, true, ui);
    // A comma decimal is not a number to the dialog, so accept() refuses and reports the field by
    // its caption without the accelerator.
    dialog.TopEdit()->setText("12,5");
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.MessageTexts()[0], "\"To\" needs a number.");
}

TEST_F(HistogramGui, XYDialogAutoFitColourAndNames) {
    SXYConfig c;
    c.xName = "Speed";
    c.yName = "Engine Speed";
    CDlgXYZ dialog(c, {"Speed", "Engine Speed"}, ui);
    EXPECT_EQ(dialog.windowTitle(), "X-Y Chart Parameter Definition");
    const QStringList texts = TextsOf(dialog);
    for (const char* t : {"&X Channel", "&Y Channel", "Name :", "Min :", "Max :", "&Auto-Fit",
                          "Chart Type :", "&Scatter", "&Lines", "Color :"})
        EXPECT_TRUE(texts.contains(t)) << t;
    // Auto-fit is on by default, which leaves the minimum and maximum edits disabled until it is
    // unchecked.
    EXPECT_TRUE(dialog.AutoFitCheck()->isChecked());
    EXPECT_FALSE(dialog.MinEdit(0)->isEnabled());
    dialog.AutoFitCheck()->setChecked(false);
    EXPECT_TRUE(dialog.MinEdit(0)->isEnabled() && dialog.MaxEdit(1)->isEnabled());
    dialog.NameCombo(1)->setEditText("Engine Speed / 1000");
    dialog.MinEdit(1)->setText("0");
    dialog.MaxEdit(1)->setText("12.5");
    dialog.LinesButton()->setChecked(true);
    // The chooseColour hook stands in for the colour picker: clicking the colour button calls it
    // with the current colour and takes the returned value.
    dialog.chooseColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0x0000FF00); };
    dialog.ColourButton()->click();
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Config().yName, "Engine Speed / 1000");
    EXPECT_EQ(dialog.Config().yMax, 12.5);
    EXPECT_FALSE(dialog.Config().autoFit);
    EXPECT_TRUE(dialog.Config().lines);
    EXPECT_EQ(dialog.Config().colour, 0x0000FF00u);

    // With only the X name filled, accept() refuses and reports that both channels are needed.
    CDlgXYZ empty(SXYConfig{}, {}, ui);
    empty.NameCombo(0)->setEditText("Speed");
    empty.accept();
    EXPECT_NE(empty.result(), QDialog::Accepted);
    EXPECT_EQ(ui.MessageTexts().back(), "XY Chart require two channels configured.");
}

TEST_F(HistogramGui, HistogramChartDrawsBarsOfTwoLaps) {
    CHistogramDoc doc(colours, ui);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2, 3}, {"Engine Speed"}, &view));
    ASSERT_EQ(view.Channels().size(), 2u);
    // Colours are stored as 0x00BBGGRR: 0x0000C000 draws as QColor(0, 0xC0, 0) and 0x000080FF as
    // QColor(0xFF, 0x80, 0), the colours counted below.
    view.Channels()[0]->colour = 0x0000C000;  // green
    view.Channels()[1]->colour = 0x000080FF;  // orange
    CHistogramChart chart(doc, view);
    chart.resize(900, 560);
    // The user configures through the dialog.
    chart.prepareDialog = [](CDlgHistogram& dialog) {
        dialog.BottomEdit()->setText("0");
        dialog.TopEdit()->setText("10000");
        dialog.BarsCombo()->setCurrentIndex(dialog.BarsCombo()->findText("20"));
        // Accept is queued on a zero timer so it fires from the event loop once the dialog is
        // running, rather than before it is shown.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    };
    chart.Configure();
    EXPECT_EQ(doc.Config().bars, 20);
    EXPECT_EQ(doc.Config().top, 10000);
    EXPECT_FALSE(chart.StatisticsButton()->isEnabled());
    const std::string shot = kestomir::testing::SaveScreenshot(chart, nullptr, "kestomir-histogram.png");
    EXPECT_FALSE(shot.empty());
    const QImage image = chart.View()->grab().toImage();
    // The counted area is the plot shrunk by one pixel on each side so the frame lines are not
    // counted: a plot at left 70 with width 600 gives columns 71 to 668.
    const SPlotRect plot = HistogramPlotRect(chart.View()->rect());
    const QRect inside(static_cast<int>(plot.left) + 1, static_cast<int>(plot.top) + 1,
                       static_cast<int>(plot.width) - 2, static_cast<int>(plot.height) - 2);
    // More than 500 pixels of each lap's colour shows that bars of both laps were drawn.
    EXPECT_GT(CountColour(image, inside, QColor(0, 0xC0, 0)), 500);
    EXPECT_GT(CountColour(image, inside, QColor(0xFF, 0x80, 0)), 500);
    EXPECT_EQ(HistogramHeaderText(doc.Config().bottom, doc.Config().top), "Range  0, 10000");
}

TEST_F(HistogramGui, OnPaperThePlotIsWhiteAndWhiteBarsAreBlack) {
    CHistogramDoc doc(colours, ui);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2}, {"Engine Speed"}, &view));
    // The colour map has never seen this key, so the lap channel starts white, the case the paper
    // rendering must change.
    ASSERT_EQ(view.Channels()[0]->colour, 0x00FFFFFFu);  // a key met for the first time is white
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 10000;
    c.bars = 5;
    doc.SetConfig(c);
    QImage page(800, 600, QImage::Format_RGB32);
    const QRect area = page.rect();
    const SPlotRect plot = HistogramPlotRect(area);
    const QRect inside(static_cast<int>(plot.left) + 1, static_cast<int>(plot.top) + 1,
                       static_cast<int>(plot.width) - 2, static_cast<int>(plot.height) - 2);
    {
        QPainter painter(&page);
        // The last argument selects paper: the plot background becomes white and a white channel's
        // bars are drawn black so they stay visible.
        PaintHistogram(painter, area, doc, view, true);
    }
    // Two pixels in from the inner corner lies background, away from any bar or frame.
    EXPECT_EQ(page.pixelColor(inside.topLeft() + QPoint(2, 2)), QColor(Qt::white));
    EXPECT_GT(CountColour(page, inside, Qt::black), 1000);
    {
        QPainter painter(&page);
        // Drawn for the screen instead, the background is black and the same bars keep their
        // white.
        PaintHistogram(painter, area, doc, view, false);
    }
    EXPECT_EQ(page.pixelColor(inside.topLeft() + QPoint(2, 2)), QColor(Qt::black));
    EXPECT_GT(CountColour(page, inside, Qt::white), 1000);
}

// Below the plot every bar boundary has its tick and its value, the value 20 pixels right of the tick and
// ending 45 pixels below the plot; nothing else is drawn there.
TEST_F(HistogramGui, BoundaryValuesStandBesideTheirTicks) {
    CHistogramDoc doc(colours, ui);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2}, {"Engine Speed"}, &view));
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 10000;
    c.bars = 5;
    doc.SetConfig(c);
    QImage page(800, 600, QImage::Format_RGB32);
    const QRect area = page.rect();
    {
        QPainter painter(&page);
        PaintHistogram(painter, area, doc, view, true);
    }
    const SPlotRect plot = HistogramPlotRect(area);
    const SHistogramPicture picture = doc.Picture(view, plot);
    ASSERT_EQ(picture.boundaries.size(), 6u);
    // Eleven pixels below the plot skips the tick marks, so only the boundary values are left to
    // find.
    const int below = static_cast<int>(plot.Bottom()) + 11;  // past the ticks
    int inked = 0, tooLow = 0, astray = 0;
    for (int y = below; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) == QColor(Qt::white)) continue;
            ++inked;
            // Nothing may be inked more than 46 rows under the plot: the values end 45 pixels
            // below it, with one pixel of slack.
            if (y > plot.Bottom() + 46) ++tooLow;
            // A pixel is astray if no boundary claims it, each claiming the columns 19 to 45
            // pixels right of its tick, one pixel wider than where the value starts.
            if (std::none_of(picture.boundaries.begin(), picture.boundaries.end(),
                             [&](const SBoundary& b) { return x >= b.x + 19 && x <= b.x + 45; }))
                ++astray;
        }
    // Six boundary values with at least ten inked pixels each shows every value was written.
    EXPECT_GT(inked, 6 * 10);
    EXPECT_EQ(tooLow, 0);
    EXPECT_EQ(astray, 0);
}

// "&Print" puts the chart the window shows on page 1: the histogram's bars or the XY chart's points on
// white paper, inside the chart's region only.
TEST_F(HistogramGui, PrintedPageShowsTheHistogramAndTheXYChart) {
    CHistogramDoc histogram(colours, ui);
    model::CDocumentView& histogramView = histogram.AddView();
    ASSERT_TRUE(histogram.LoadSelection(file, {2}, {"Engine Speed"}, &histogramView));
    histogramView.Channels()[0]->colour = 0x0000C000;  // green
    SHistogramConfig c;
    c.bottom = 0;
    c.top = 10000;
    c.bars = 5;
    histogram.SetConfig(c);
    CHistogramChart histogramChart(histogram, histogramView);
    histogramChart.resize(900, 560);

    CXYDoc xy(colours, ui);
    model::CDocumentView& xyView = xy.AddView();
    ASSERT_TRUE(xy.LoadSelection(file, {2}, {"Speed", "Engine Speed"}, &xyView));
    SXYConfig yellow = xy.Config();
    // 0x0000FFFF is yellow in the 0x00BBGGRR layout, the QColor(255, 255, 0) looked for below.
    yellow.colour = 0x0000FFFF;
    xy.Configure(yellow);
    CXYChart xyChart(xy, xyView);
    xyChart.resize(900, 560);

    const struct {
        const char* what;
        QWidget* chart;
        QColor drawn;
    } cases[] = {{"histogram", &histogramChart, QColor(0, 0xC0, 0)}, {"XY", &xyChart, QColor(255, 255, 0)}};
    for (const auto& k : cases) {
        // Both chart widgets implement the printable interface used by "&Print".
        auto* printable = dynamic_cast<numbers::IPrintableChart*>(k.chart);
        ASSERT_NE(printable, nullptr) << k.what;
        QImage page(1400, 1000, QImage::Format_RGB32);
        // The page starts grey so any ink outside the region shows as a pixel that is no longer
        // grey.
        page.fill(Qt::gray);
        const QRect region(100, 60, 1200, 700);
        {
            QPainter painter(&page);
            printable->PaintChart(painter, region);
        }
        EXPECT_EQ(page.pixelColor(region.topLeft() + QPoint(2, 2)), QColor(Qt::white)) << k.what;
        // A white plot fills at least half the 1200 x 700 region, more than 420000 pixels.
        EXPECT_GT(CountColour(page, region, Qt::white), region.width() * region.height() / 2) << k.what;
        EXPECT_GT(CountColour(page, region, k.drawn), 200) << k.what;
        // Every row above the region stays grey: 1400 columns times 60 rows, 84000 pixels.
        EXPECT_EQ(CountColour(page, QRect(0, 0, page.width(), region.top()), Qt::gray),
                  page.width() * region.top())
            << k.what;
        // region.bottom() is 759, so rows 760 to 999 must stay grey: 1400 times 240, 336000
        // pixels.
        EXPECT_EQ(CountColour(
                      page, QRect(0, region.bottom() + 1, page.width(), page.height() - region.bottom() - 1),
                      Qt::gray),
                  page.width() * (page.height() - region.bottom() - 1))
            << k.what;
    }
}

TEST_F(HistogramGui, XYChartDrawsAFormulaAgainstAChannel) {
    CXYDoc doc(colours, ui);
    model::CDocumentView& view = doc.AddView();
    ASSERT_TRUE(doc.LoadSelection(file, {2}, {"Speed", "Engine Speed"}, &view));
    CXYChart chart(doc, view);
    chart.resize(900, 560);
    chart.prepareDialog = [](CDlgXYZ& dialog) {
        // The channel name is quoted because it contains a space; unquoted it would not read as
        // one name.
        dialog.NameCombo(1)->setEditText("\"Engine Speed\" / 1000");
        dialog.LinesButton()->setChecked(true);
        dialog.chooseColour = [](std::uint32_t) { return std::optional<std::uint32_t>(0x0000FFFF); };
        dialog.ColourButton()->click();
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.accept(); });
    };
    chart.Configure();
    // No message means the formula parsed and loaded for the lap; otherwise the first message is
    // shown.
    ASSERT_TRUE(ui.MessageTexts().empty()) << ui.MessageTexts().front();
    const auto pairs = CXYDoc::Pairs(view);
    ASSERT_EQ(pairs.size(), 1u);
    // The Y side is now the computed formula, whose lap channel carries the key "#ACC".
    EXPECT_EQ(pairs[0].second->key, "#ACC");
    const std::string shot = kestomir::testing::SaveScreenshot(chart, nullptr, "kestomir-xy.png");
    EXPECT_FALSE(shot.empty());
    const QImage image = chart.View()->grab().toImage();
    const SPlotRect plot = XYPlotRect(chart.View()->rect());
    EXPECT_GT(CountColour(image, QRect(plot.left, plot.top, plot.width, plot.height), QColor(255, 255, 0)),
              200);
    // A click sets the cursor, whose values the header shows.
    const SXYRange range = doc.Range(view);
    // PixelOf turns the middle of the data range into plot pixels, so the click lands inside the
    // plot.
    const SPointF at = PixelOf(range, plot, (range.xMin + range.xMax) / 2, (range.yMin + range.yMax) / 2);
    QTest::mouseClick(chart.View(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
    ASSERT_TRUE(doc.Cursor().has_value());
    // The header label shows exactly the document's header text once the click has set the cursor.
    EXPECT_EQ(chart.HeaderLabel()->text().toStdString(), doc.HeaderText());
    EXPECT_EQ(doc.HeaderText().substr(0, 2), "X:");
}

TEST_F(HistogramGui, MainWindowOpensHistogramAndXYChartsOfTheirKinds) {
    // Settings live in memory only, so nothing of a user's own settings is read or written.
    common::CMemorySettingsStore store;
    model::CApplicationState state(
        store,
        model::SDefaultFolders{folder.Path().string(), (folder / "Layouts").string(),
                               (folder / "Tracks").string(), (folder / "Config").string()},
        folder.Path());
    ASSERT_TRUE(state.Start().empty());
    // Any question the main window asks during the test is answered Yes.
    ui.defaultAnswer = common::EAnswer::Yes;
    {
        // The frame lives in its own scope so its windows are gone before state.Shutdown() runs.
        app::CMainFrame frame(state, ui);
        app::CChartWindow* histogram = frame.NewChart(model::EChartKind::Histogram);
        EXPECT_NE(dynamic_cast<CHistogramDoc*>(&histogram->Document()), nullptr);
        EXPECT_NE(dynamic_cast<CHistogramChart*>(histogram->DrawnChart()), nullptr);
        app::CChartWindow* xy = frame.NewChart(model::EChartKind::XY);
        EXPECT_NE(dynamic_cast<CXYChart*>(xy->DrawnChart()), nullptr);
        // A time history window gets its own chart, not a histogram one.
        EXPECT_EQ(
            dynamic_cast<CHistogramChart*>(frame.NewChart(model::EChartKind::TimeHistory)->DrawnChart()),
            nullptr);
        // From the File Manager: a recording, two laps and a channel into the histogram it was opened from.
        frame.OpenFileManager(folder / "northfield.dtt");
        // Settle lets queued events run so the File Manager exists before it is checked.
        Settle();
        ASSERT_NE(frame.FileManager(), nullptr);
        // Lap 1 with Speed and Engine Speed goes to a new XY chart, which becomes the active
        // window.
        ASSERT_TRUE(frame.LoadChoice(model::EDestination::NewXY, {1}, {"Speed", "Engine Speed"}));
        app::CChartWindow* loaded = frame.ActiveChart();
        ASSERT_NE(loaded, nullptr);
        auto* doc = dynamic_cast<CXYDoc*>(&loaded->Document());
        ASSERT_NE(doc, nullptr);
        // Two channels on one lap make exactly one X-Y pair, with the first name on the X axis.
        EXPECT_EQ(CXYDoc::Pairs(loaded->View()).size(), 1u);
        EXPECT_EQ(doc->Config().xName, "Speed");
    }
    state.Shutdown();
}

}  // namespace
}  // namespace kestomir::histogram
