// The gauges page window, its dialogs and its commands in the main window, on the offscreen
// platform. Leaves screenshots of pages with 6 and with 32 gauges in the build's screenshots/.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "PagesTestSupport.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/live/gauges/DialGaugeWidget.h"
#include "vantor/live/gauges/DialGeometry.h"
#include "vantor/live/gauges/GaugeScript.h"
#include "vantor/live/gauges/GaugeSelectionDialog.h"
#include "vantor/live/gauges/GaugesPageWindow.h"

namespace vantor::live {
namespace {

namespace fs = std::filesystem;
using pages::test::SScriptEnvironment;

// Shows the widget and runs the event loop five times so pending show, layout and paint events are
// handled before the grab. It returns the saved path, or an empty string when the PNG can't be
// written, which the tests check with empty().
std::string Screenshot(QWidget& widget, const std::string& name) {
    widget.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QString folder = QStringLiteral(GAUGES_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name);
    return widget.grab().save(path, "PNG") ? path.toStdString() : std::string();
}

// A page script with n gauges whose values sweep their ranges as the ticks go.
std::string SweepScript(int n) {
    // Gauge i is named from the 8-entry table by (i - 1) % 8 + 1, so gauge 9 is "Engine Speed 9".
    // Its needle gets (i * 37) % 100: 37 for gauge 1, 74 for gauge 2, 11 for gauge 3. Each gauge
    // runs from 0 to 100 with bands at 60 and 80.
    return "names = {'Engine Speed','Throttle','Speed','Water Temp','Oil Temp','Battery','Lambda','Boost'}\n"
           "function Setup()\n"
           "  for i = 1, " +
           std::to_string(n) +
           " do\n"
           "    local g = NewGauge()\n"
           "    SetName(g, names[(i - 1) % 8 + 1] .. ' ' .. i)\n"
           "    SetUnit(g, 'u')\n"
           "    SetRange(g, 0, 100)\n"
           "    SetRanges(g, 0, 60, 60, 80, 80, 100)\n"
           "    SetValueDecimals(g, 1)\n"
           "    UpdateNeedle(g, (i * 37) % 100)\n"
           "  end\n"
           "end\n";
}

// Each test writes its script as graph_test.lua in the environment's folder and opens a page
// window on it.
class GaugesPageWindowTest : public ::testing::Test {
  protected:
    // The window gets its size and is shown before LoadScript, and the first test compares the
    // tile width with the size passed here.
    void Open(const std::string& script, int width = 1200, int height = 800) {
        env.folder.Write("graph_test.lua", script);
        window = std::make_unique<CGaugesPageWindow>(env.context, nullptr);
        window->SetPageTitle("Test Gauges");
        window->SetScriptPath(env.folder.File("graph_test.lua"));
        window->resize(width, height);
        window->show();
        QApplication::processEvents();
        window->LoadScript();
        window->Gauges().TimerTick();  // the pending values arrive
        // Repainting after the tick makes a later grab show the arrived values, not the needles as
        // they were before it.
        window->repaint();
    }
    // Supplies the script folder, the context passed to the window, the host flags and the
    // settings the page writes.
    SScriptEnvironment env;
    std::unique_ptr<CGaugesPageWindow> window;
};

TEST_F(GaugesPageWindowTest, SixGaugesFillThePageAndTheNeedlesPointAtTheirValues) {
    Open(SweepScript(6));
    const CGaugeSet& gauges = window->Gauges().Gauges();
    ASSERT_EQ(gauges.Count(), 6);
    // The tile width must match what TileSide gives for the whole 1200 by 800 window with 6
    // gauges.
    EXPECT_EQ(gauges.TileWidth(), *TileSide(1200, 800, 6));
    const QImage image = window->grab().toImage();
    // Halfway along each needle the pixel has the needle's colour (red).
    for (int i = 0; i < 6; ++i) {
        const SGaugeRect r = gauges.Rect(i);
        const SNeedleGeometry n = ComputeNeedle(gauges.Gauge(i)->Look(), gauges.Gauge(i)->ShownValue(), r.x,
                                                r.y, r.width, r.height);
        // The needle angle is converted from degrees to radians. The test point is the rect's
        // centre plus half the needle length along that angle; Qt's y axis points down, so a
        // positive sine moves the point downward. At 0 degrees the point is half a needle length
        // to the right of the centre.
        const double a = n.angleDeg * std::numbers::pi / 180.0;
        const QPoint mid(static_cast<int>(r.x + r.width / 2 + std::cos(a) * n.length * 0.5),
                         static_cast<int>(r.y + r.height / 2 + std::sin(a) * n.length * 0.5));
        const QColor c = image.pixelColor(mid);
        // Mostly red with little green counts as needle colour. The gauge index is streamed so a
        // failure names the gauge.
        EXPECT_GT(c.red(), 180) << i;
        EXPECT_LT(c.green(), 80) << i;
    }
    EXPECT_FALSE(Screenshot(*window, "vantor-gauges-6.png").empty());
}

TEST_F(GaugesPageWindowTest, ThirtyTwoGaugesScreenshotAndCrispAtTwiceThePixels) {
    // Uses a larger window so 32 tiles still fit.
    Open(SweepScript(32), 1400, 900);
    EXPECT_EQ(window->Gauges().Gauges().Count(), 32);
    EXPECT_FALSE(Screenshot(*window, "vantor-gauges-32.png").empty());
    // Drawn for a device with twice the pixels, the dial keeps its detail instead of being scaled up.
    CGauge gauge;
    // A standalone gauge from 0 to 100 showing 40, drawn outside any page.
    gauge.SetRange(0, 100);
    gauge.ApplyValue(40, true, 0);
    CDialGaugeWidget dial(gauge);
    dial.resize(200, 200);
    // A 400 by 400 image with device pixel ratio 2 counts as 200 by 200 logical pixels, so the 200
    // by 200 dial covers it at double density.
    QImage hi(400, 400, QImage::Format_ARGB32_Premultiplied);
    hi.setDevicePixelRatio(2.0);
    dial.render(&hi);
    int midtones = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const QColor c = hi.pixelColor(x, y);
            // Red strictly between 30 and 220 with green under 30 picks out blended edge pixels of
            // the red parts, not solid red.
            if (c.red() > 30 && c.red() < 220 && c.green() < 30) ++midtones;  // antialiased red edges
        }
    EXPECT_GT(midtones, 100);
}

TEST_F(GaugesPageWindowTest, ButtonsKeysAndTimerDriveThePage) {
    Open(SweepScript(2));
    // Recording only happens with the host online, so the flag is set before Record is pressed.
    env.host.online = true;
    QTest::mouseClick(window->Button(EGaugeButton::Record), Qt::LeftButton);
    EXPECT_TRUE(window->Gauges().RecordFlag());
    // Starts the timer with interval 0; qWaitFor then pumps events for up to 5 seconds until gauge
    // 0 holds at least 3 samples.
    window->StartPageTimer(0);
    EXPECT_TRUE(window->IsPageTimerRunning());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->Gauges().Gauges().Gauge(0)->SampleCount() >= 3; }, 5000));
    // While recording, the slider's maximum is 80000 and not the sample count.
    EXPECT_EQ(window->Slider()->maximum(), 80000);
    // Space is taken by the page, shown by the true return. It pauses every gauge and clears the
    // record flag.
    EXPECT_TRUE(window->PreTranslatePageKey(Qt::Key_Space, Qt::NoModifier));
    EXPECT_EQ(window->Gauges().Gauges().Gauge(1)->State(), EGaugeState::Paused);
    EXPECT_FALSE(window->Gauges().RecordFlag());
    QTest::mouseClick(window->Button(EGaugeButton::Play), Qt::LeftButton);
    EXPECT_EQ(window->Gauges().Gauges().Gauge(0)->State(), EGaugeState::Play);
    // The sample count is read before the events are run, and the slider's maximum must then equal
    // that count of recorded samples.
    const int count = window->Gauges().Gauges().Gauge(0)->SampleCount();
    QApplication::processEvents();
    EXPECT_EQ(window->Slider()->maximum(), count);
    QTest::mouseClick(window->Button(EGaugeButton::Stop), Qt::LeftButton);
    EXPECT_EQ(window->Gauges().Gauges().Gauge(0)->State(), EGaugeState::Stopped);
    // A key the page doesn't use returns false, so it can go on to other handlers.
    EXPECT_FALSE(window->PreTranslatePageKey(Qt::Key_A, Qt::NoModifier));
    window->StopPageTimer();
    EXPECT_FALSE(window->IsPageTimerRunning());
    // Deactivating the page stops every gauge.
    QTest::mouseClick(window->Button(EGaugeButton::Record), Qt::LeftButton);
    window->DeactivatePage();
    EXPECT_EQ(window->Gauges().Gauges().Gauge(1)->State(), EGaugeState::Stopped);
}

// Both the drag and the settings write go through the window's mouse handling.
TEST_F(GaugesPageWindowTest, DraggingAGaugeMovesItAndStoresItsPlace) {
    Open(SweepScript(2), 1200, 900);
    const SGaugeRect before = window->Gauges().Gauges().Rect(1);
    // The press lands 20 pixels inside gauge 1's top left corner, so it hits that gauge.
    const QPoint grab(before.x + 20, before.y + 20);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, grab);
    // The move event is built by hand with the left button among the held buttons, so the window
    // sees a drag of (-30, 15) from the press point.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(-30, 15)), window->mapToGlobal(QPointF(grab)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(-30, 15));
    const SGaugeRect after = window->Gauges().Gauges().Rect(1);
    EXPECT_EQ(after.x, before.x - 30);
    EXPECT_EQ(after.y, before.y + 15);
    const std::string key = window->Gauges().PositionKey(1);
    // The new x is stored as Left under the gauge's own position key.
    EXPECT_EQ(env.settings.ReadNumber(key, "Left"), static_cast<std::uint32_t>(after.x));
    // Opened again, the page puts the gauge where it was left.
    window->LoadScript();
    EXPECT_EQ(window->Gauges().Gauges().Rect(1).x, after.x);
}

TEST_F(GaugesPageWindowTest, SelectionDialogEditsAndWritesTheScript) {
    // Rows end in CRLF and every field is quoted. The first row is taken as a header, so only the
    // two records below it are listed.
    env.folder.Write("gaugecatalog.csv",
                     "\"h\"\r\n"
                     "\"Boost\",\"bar\",\"gB\",\"vB\",\"0,3\",\"2\",\"1\",\"0,2,2,2.5,2.5,3\",\"vB="
                     "ReceiveData(20,2)/100\",\"\"\r\n"
                     "\"Test 1\",\"u\",\"gT\",\"vT\",\"0,50\",\"0\",\"0\",\"1,2\",\"vT=1\",\"\"\r\n");
    Open(SweepScript(1));
    CGaugeSelectionDialog dialog(window->Gauges());
    EXPECT_EQ(dialog.windowTitle(), "Select Gauges from Library");
    ASSERT_EQ(dialog.AvailableList()->count(), 2);
    EXPECT_EQ(dialog.AvailableList()->item(0)->text(), "Boost");
    EXPECT_EQ(dialog.AvailableList()->item(1)->text(), "Test 1");
    ASSERT_EQ(dialog.SelectedList()->count(), 1);
    // The selected list starts with the page's own gauge from SweepScript(1).
    EXPECT_EQ(dialog.SelectedList()->item(0)->text(), "Engine Speed 1");
    dialog.AvailableList()->setCurrentRow(0);
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.SelectedList()->count(), 2);
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    // Edit: one decimal, the spins step by 0.1; Save puts the values back with one decimal.
    dialog.SelectedList()->setCurrentRow(1);
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    // The runner takes the place of showing the edit dialog. It gets the dialog, checks it,
    // changes band box 5 and returns true as if the user had accepted.
    dialog.SetEditRunner([](CGaugeEditDialog& edit) {
        EXPECT_EQ(edit.windowTitle(), "Edit Gauge Properties");
        EXPECT_EQ(edit.RangeDecimalsBox()->value(), 1);
        // One range decimal gives spin boxes that step by 0.1.
        EXPECT_DOUBLE_EQ(edit.BandBox(3)->singleStep(), 0.1);
        edit.BandBox(5)->setValue(3.5);
        return true;
    });
    QTest::mouseClick(dialog.EditButton(), Qt::LeftButton);
    const SCatalogRecord* boost = FindRecord(dialog.Selection().Catalog(), "Boost");
    ASSERT_NE(boost, nullptr);
    // Raising band box 5 to 3.5 shows up in the record's range field as "0.0,3.5", each value with
    // one decimal.
    EXPECT_EQ((*boost)[kFieldRange], "0.0,3.5");
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string script = env.folder.Read("graph_test.lua");
    // The script is written with tab indents and CRLF line ends.
    EXPECT_NE(script.find("\tSetRange(gB, 0.0,3.5)\r\n"), std::string::npos);
    // The page's own gauge has no catalog record: it is left out.
    EXPECT_EQ(script.find("Engine Speed 1"), std::string::npos);
    // The written script returns the page title set in Open.
    EXPECT_NE(script.find("\treturn \"Test Gauges\"\r\n"), std::string::npos);
}

// The main window with a copy of the example script folder, wired as the program wires it.
class GaugesInMainFrameTest : public ::testing::Test {
  protected:
    // The example scripts are copied into the scratch folder so that rewriting graph_custom.lua
    // leaves the originals alone. ScriptPath0 points there and the settings are read before the
    // main window is built, then the relay is attached before the pages are built.
    void SetUp() override {
        folder = fs::path(scratch.path().toStdString()) / "scripts";
        fs::copy(fs::path(SUITE_EXAMPLES_DIR) / "scripts", folder, fs::copy_options::recursive);
        store.WriteText(common::kVantorKey, "ScriptPath0", folder.string());
        store.WriteNumber(common::kVantorKey, "TimerInterval", 10);
        startup.ReadSettings();
        frame = std::make_unique<app::CMainFrame>(startup, iface, store, ui);
        relay.Attach(frame.get());
        frame->BuildPages();
        frame->resize(1400, 900);
        frame->show();
        QApplication::processEvents();
    }
    // The relay is detached before the main window is destroyed.
    void TearDown() override {
        relay.Detach();
        frame.reset();
    }
    // Walks the page tree for an item with this name under "Gauges", makes it current and presses
    // Return on it. It returns the visible page window with that title, or nullptr if the item or
    // page isn't found.
    CGaugesPageWindow* OpenPage(const QString& name) {
        auto* tree = frame->findChild<QTreeWidget*>();
        if (tree == nullptr) return nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == name && (*it)->parent() && (*it)->parent()->text(0) == "Gauges") {
                tree->setCurrentItem(*it);
                tree->setFocus();
                QTest::keyClick(tree, Qt::Key_Return);
                QApplication::processEvents();
                return Page(name);
            }
        }
        return nullptr;
    }
    // The open gauges page of that name (a page being closed may still be around).
    CGaugesPageWindow* Page(const QString& name) const {
        for (CGaugesPageWindow* page : frame->findChildren<CGaugesPageWindow*>()) {
            if (QString::fromStdString(page->PageTitle()) == name && page->isVisible()) return page;
        }
        return nullptr;
    }
    QAction* EditCustom() const { return frame->findChild<QAction*>("Command32839"); }

    // Members are built in declaration order: store, ui and relay exist before iface and startup,
    // which take them, and the main window is built in SetUp.
    QTemporaryDir scratch;
    fs::path folder;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    app::CHostRelay relay;
    ecu::CInterface iface{store, ui, relay};
    app::CStartupController startup{store, ui, iface, relay};
    std::unique_ptr<app::CMainFrame> frame;
};

TEST_F(GaugesInMainFrameTest, CustomPageOffersEditCustomGaugesWhichRewritesAndReloadsIt) {
    ASSERT_NE(EditCustom(), nullptr);
    auto* bar = frame->findChild<QToolBar*>(app::CMainFrame::kPageCommandsBarName);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(EditCustom()));
    // The action sits on the page commands bar from the start but stays hidden. It is still hidden
    // with the Engine page open and shown only on the custom page.
    EXPECT_FALSE(EditCustom()->isVisible());
    CGaugesPageWindow* engine = OpenPage("Engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Gauges().Gauges().Count(), 6);
    EXPECT_FALSE(EditCustom()->isVisible());
    CGaugesPageWindow* custom = OpenPage("Custom Gauges");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Gauges().Gauges().Count(), 8);
    EXPECT_TRUE(EditCustom()->isVisible());

    // In the dialog: take the first selected gauge away and save.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CGaugeSelectionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->SelectedList()->setCurrentRow(0);
        dialog->RemoveSelected();
        dialog->Save();
    });
    EditCustom()->trigger();
    QApplication::processEvents();
    // The page is found again by title instead of reusing the earlier pointer; after the save it
    // holds one gauge fewer and its timer still runs.
    custom = Page("Custom Gauges");
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Gauges().Gauges().Count(), 7);
    EXPECT_EQ(custom->Gauges().Gauges().Gauge(0)->Look().name, "Vehicle Speed");
    EXPECT_TRUE(custom->IsPageTimerRunning());
    // Read in binary so the script's CRLF line ends stay as written.
    std::ifstream in(folder / "graph_custom.lua", std::ios::binary);
    const std::string script(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(script.find("gRpm"), std::string::npos);
    EXPECT_NE(script.find("\r\n\tgSpeed = NewGauge()\r\n"), std::string::npos);
}

TEST_F(GaugesInMainFrameTest, RecordCommandRecordsOnTheGaugesPageAndSavesAtItsEnd) {
    CGaugesPageWindow* page = OpenPage("Engine");
    ASSERT_NE(page, nullptr);
    QAction* record = frame->Action(app::kCmdRecord);
    ASSERT_NE(record, nullptr);
    // Recording is disabled offline, so the test enables the command directly.
    EXPECT_FALSE(record->isEnabled());  // offline
    frame->SetCommandEnabled(app::kCmdRecord, true);
    record->trigger();
    EXPECT_TRUE(frame->IsRecording());
    EXPECT_EQ(frame->StatusText(), "Logging on");
    page->Gauges().TimerTick();
    page->Gauges().TimerTick();
    // Two ticks while recording leave two samples in gauge 0.
    EXPECT_EQ(page->Gauges().Gauges().Gauge(0)->SampleCount(), 2);
    const fs::path log = folder / "engine";
    // Queues the answer to the save dialog. The name has no extension and the log is written as
    // engine.csv.
    ui.files.push_back(log.string());
    record->trigger();
    EXPECT_FALSE(frame->IsRecording());
    EXPECT_EQ(frame->StatusText(), "Log Saved, data cleared");
    EXPECT_TRUE(fs::exists(folder / "engine.csv"));
    // Once saved, the recording is cleared from the gauges.
    EXPECT_EQ(page->Gauges().Gauges().Gauge(0)->SampleCount(), 0);
}

}  // namespace
}  // namespace vantor::live

int main(int argc, char** argv) {
    // The offscreen platform is used unless QT_QPA_PLATFORM is already set, so the tests run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The look is applied once to the application before any test builds a window.
    vantor::app::CMainFrame::ApplyLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
