// The scope page's windows on the offscreen platform: the oscilloscope while recording and paused
// with the cursor (screenshots of both), the buttons, keys and time base, the page kind in the page
// tree, and the plot selection dialog writing the script the page then loads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <cmath>

#include "PagesTestSupport.h"
#include "common/SettingsStore.h"
#include "vantor/live/scope/PlotSelectionDialog.h"
#include "vantor/live/scope/ScopePageWindow.h"
#include "vantor/pages/PagesController.h"

namespace vantor::live {
namespace {

using pages::test::SScriptEnvironment;

// Tests drive a scope page on the offscreen platform with a script that names two channels. On
// each Periodic call the script appends a sine sample to channel 0, and to channel 1 it appends
// 20, or a spike of 95 every 17th call. SScopeWindow loads that script with the recorder reading a
// fake clock, and its Ticks advances the clock and the scope timer by hand. The tests read pixels
// of the rendered images, press buttons and keys, open a page through the controller's factory,
// and save a plot selection that the page then reloads.
const char* const kScript = R"(
function Name() return "Chassis" end
function setup()
    scope.SetName(0, "Wave")
    scope.SetRange(-0.8, 0.8, 2, 0)
    scope.SetPlotColour(0x0000FF, 0)
    scope.SetName(1, "Spiky")
    scope.SetRange(0, 100, 0, 1)
    scope.SetPlotColour(0xFFFF00, 1)
    scope.SetXUnits("Time")
    n = 0
end
function Periodic()
    n = n + 1
    scope.Append(math.sin(n / 10), 0)
    if n % 17 == 0 then scope.Append(95, 1) else scope.Append(20, 1) end
end
)";

// The folder comes from the SCOPE_SCREENSHOT_DIR build definition. A failed mkpath ends only this
// helper, and a failed save is a non-fatal check.
void SaveShot(COScopeWidget& w, const std::string& name) {
    const QString folder = QStringLiteral(SCOPE_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(w.Composed().save(folder + "/" + QString::fromStdString(name), "PNG"));
}

// Counts the pixels in column x that equal the colour exactly.
int CountColour(const QImage& image, int x, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixelColor(x, y) == colour;
    return n;
}

struct SScopeWindow {
    SScopeWindow() {
        env.folder.Write("scope_chassis.lua", kScript);
        page = std::make_unique<CScopePageWindow>(env.context, nullptr);
        page->SetPageTitle("Chassis");
        page->SetScriptPath(env.folder.File("scope_chassis.lua"));
        // The clock is set before LoadScript, so every frame the page records is stamped with the
        // test's now.
        page->Scope().Recorder().SetClock([this] { return now; });
        page->resize(900, 620);
        page->show();
        QApplication::processEvents();
        EXPECT_TRUE(page->LoadScript()) << page->Scope().LastError();
        env.host.online = true;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // Each tick moves the clock by 10 ms, which is one pixel at the starting 10 ms per
            // pixel. The cursor check below relies on that.
            now += 10;
            page->Scope().TimerTick();
        }
        QApplication::processEvents();
    }
    SScriptEnvironment env;
    std::int64_t now = 0;
    std::unique_ptr<CScopePageWindow> page;
};

TEST(ScopeGui, RecordingScrollsTheTracesAndPausedViewShowsTheCursor) {
    SScopeWindow w;
    CScopeRecorder& r = w.page->Scope().Recorder();
    ASSERT_EQ(r.State(), EScopeState::Recording) << "a fresh scope page records at once";
    w.Ticks(400);
    const SScopeLayout l = r.Layout();
    const QImage live = w.page->Oscilloscope().Composed();
    // The newest column holds both traces; the spikes of channel 1 reach well above its base line.
    EXPECT_GT(CountColour(w.page->Oscilloscope().PlotImage(), l.plotRight, QColor(255, 0, 0)), 0);
    int spikes = 0;
    // Only the rise to a spike of 95 reaches the row where 90 falls on channel 1's scale, because
    // the other samples are 20.
    for (int x = l.plotRight - 300; x <= l.plotRight; ++x)
        spikes += w.page->Oscilloscope().PlotImage().pixelColor(
                      x, ValueToY(90, r.Channel(1), ChannelScale(r.Channel(1), l), l)) == QColor(0, 255, 255);
    EXPECT_GT(spikes, 10) << "no spike lost in the live view";
    // Nothing is drawn outside the plot, however far a value leaves the range.
    const QImage& plot = w.page->Oscilloscope().PlotImage();
    for (int x = 0; x < plot.width(); x += 3) {
        // Rows just below and just above the plot must stay transparent.
        EXPECT_EQ(plot.pixelColor(x, l.plotBottom + 2).alpha(), 0);
        EXPECT_EQ(plot.pixelColor(x, l.plotTop - 1).alpha(), 0);
    }
    EXPECT_FALSE(live.isNull());
    SaveShot(w.page->Oscilloscope(), "scope-recording.png");

    // Pause during recording gives RecordingPaused and stops the page timer.
    w.page->Press(kScopePause);
    EXPECT_EQ(r.State(), EScopeState::RecordingPaused);
    EXPECT_FALSE(w.page->IsPageTimerRunning());
    QTest::mouseClick(&w.page->Oscilloscope(), Qt::LeftButton, {}, QPoint(l.plotRight - 100, 50));
    EXPECT_EQ(r.CursorX(), l.plotRight - 100);
    const QImage paused = w.page->Oscilloscope().Composed();
    EXPECT_GT(CountColour(paused, l.plotRight - 100, QColor(255, 0, 0)), l.PlotHeight() / 2)
        << "the cursor line";
    // Frame 399 is at plotRight; the cursor column is 100 pixels (1 s) before it.
    EXPECT_NEAR(r.Channel(0).cursorValue, std::sin(300 / 10.0), 1e-9);
    SaveShot(w.page->Oscilloscope(), "scope-paused-cursor.png");

    // A second Pause resumes recording and clears the cursor to -1.
    w.page->Press(kScopePause);
    EXPECT_EQ(r.State(), EScopeState::Recording);
    EXPECT_EQ(r.CursorX(), -1);
}

TEST(ScopeGui, ButtonsTooltipsKeysTimeBaseAndRecordFlag) {
    SScopeWindow w;
    const std::pair<int, const char*> tips[] = {{1103, "Rewind"},
                                                {1105, "Stop"},
                                                {1196, "Pause"},
                                                {1107, "Play"},
                                                {1109, "Record"},
                                                {1104, "Forward"},
                                                {1108, "Save to .CSV file"},
                                                {1110, "Load from .CSV file"}};
    // Each button is found by its numeric control id and must carry the tooltip paired with that
    // id.
    for (const auto& [control, tip] : tips) {
        ASSERT_NE(w.page->Button(control), nullptr);
        EXPECT_EQ(w.page->Button(control)->toolTip().toStdString(), tip);
    }
    EXPECT_EQ(w.page->TimeBase().count(), 6);
    EXPECT_EQ(w.page->TimeBase().currentText().toStdString(), "10 ms/px");
    // Setting the index and emitting activated acts as a user's choice. Index 5 sets the recorder
    // to 100 ms per pixel.
    w.page->TimeBase().setCurrentIndex(5);
    emit w.page->TimeBase().activated(5);
    EXPECT_EQ(w.page->Scope().Recorder().MsPerPixel(), 100u);
    EXPECT_TRUE(w.page->property(kDeclinesRecordProperty).toBool());

    std::vector<bool> flags;
    QObject::connect(w.page.get(), &CScopePageWindow::recordFlagChanged,
                     [&flags](bool on) { flags.push_back(on); });
    w.page->Press(kScopeStop);
    w.page->Press(kScopeRecord);
    w.page->Press(kScopeRecord);  // ignored while recording
    // Stop emits false and the first Record emits true. The second Record emits nothing, so
    // exactly two flags arrive.
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(w.page->IsPageTimerRunning());
    w.page->StopPageTimer();  // the test ticks by itself

    CScopeRecorder& r = w.page->Scope().Recorder();
    // = and - step the axis between the two named channels and wrap: from 0, = gives 1, = again
    // gives 0, and - gives 1.
    EXPECT_TRUE(w.page->PreTranslatePageKey(Qt::Key_Equal, {}));
    EXPECT_EQ(r.AxisChannel(), 1);
    EXPECT_TRUE(w.page->PreTranslatePageKey(Qt::Key_Equal, {}));
    EXPECT_EQ(r.AxisChannel(), 0);
    EXPECT_TRUE(w.page->PreTranslatePageKey(Qt::Key_Minus, {}));
    EXPECT_EQ(r.AxisChannel(), 1);
    EXPECT_FALSE(w.page->PreTranslatePageKey(Qt::Key_A, {}));
    // Only the keys of the main keyboard step the axis; the number pad's plus and minus are not the page's.
    EXPECT_TRUE(w.page->PreTranslatePageKey(Qt::Key_Plus, Qt::ShiftModifier));
    EXPECT_EQ(r.AxisChannel(), 0);
    EXPECT_FALSE(w.page->PreTranslatePageKey(Qt::Key_Plus, Qt::KeypadModifier));
    EXPECT_FALSE(w.page->PreTranslatePageKey(Qt::Key_Minus, Qt::KeypadModifier));
    EXPECT_EQ(r.AxisChannel(), 0);

    // Record, play, pause, slider.
    w.Ticks(50);
    w.page->Press(kScopePlay);
    EXPECT_EQ(r.State(), EScopeState::Replaying);
    // After 50 recorded ticks, Play replays and the slider spans those 50 frames.
    EXPECT_EQ(w.page->Slider().maximum(), 50);
    // The page timer is stopped again, so only the test's five ticks advance the replay, which
    // leaves the position at 5.
    w.page->StopPageTimer();
    w.Ticks(5);
    w.page->Press(kScopePause);
    EXPECT_EQ(w.page->Slider().value(), 5);
    // Emitting sliderMoved acts as a drag and sets the recorder's position.
    emit w.page->Slider().sliderMoved(30);
    EXPECT_EQ(r.Position(), 30);
    // Forward from 30 would reach 40, which is not below 50 minus 10, and the recorder then
    // answers with position 0.
    w.page->Press(kScopeForward);
    EXPECT_EQ(r.Position(), 0) << "40 is not below 50 - 10";
}

TEST(ScopeGui, ScopePagesOpenFromTheTreeWithTheirFactory) {
    SScriptEnvironment env;
    env.folder.Write("constants.lua", "TITLE = 'x'");
    env.folder.Write("scope_chassis.lua", kScript);
    QMdiArea area;
    pages::CPagesController controller(area, env.iface, env.host, env.settings, env.ui);
    controller.SetPageFactory(pages::EPageClass::Scope, [](const pages::SPageOpenInfo& info) {
        return static_cast<pages::CPageWindow*>(new CScopePageWindow(*info.context, info.site));
    });
    // The controller builds its tree from the folder. A Scope item opens through the factory
    // registered for EPageClass::Scope.
    controller.Rebuild(env.folder.Path());
    int item = -1;
    // The first Scope item among the first 200 rows is taken, and rows that return null are
    // skipped.
    for (int i = 0; i < 200 && item < 0; ++i) {
        const pages::STreeItem* t = controller.TreeModel().Item(i);
        if (t != nullptr && t->pageClass == pages::EPageClass::Scope) item = i;
    }
    ASSERT_GE(item, 0);
    controller.OpenItem(item);
    auto* page = qobject_cast<CScopePageWindow*>(controller.LivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Scope().Recorder().Channel(0).name, "Wave");
    // A page opened from the tree starts its timer and has run setup, so channel 0 is named Wave.
    // The title Chassis does not make it a Custom page.
    EXPECT_TRUE(page->IsPageTimerRunning());
    EXPECT_FALSE(page->IsCustomPage());
}

TEST(ScopeGui, PlotSelectionDialogWritesTheScriptThePageLoads) {
    SScopeWindow w;
    w.env.folder.Write(
        "gaugecatalog.csv",
        "\"h\"\r\n"
        "\"Revs\",\"rpm\",\"g\",\"vR\",\"0,10000\",\"0\",\"0\",\"\",\"vR=ReceiveData(0,2)\",\"\"\r\n"
        "\"Wave\",\"\",\"g\",\"vW\",\"-1,1\",\"2\",\"0\",\"\",\"vW=0.5\",\"\"\r\n");
    w.page->SetPageTitle("Custom Plots");
    EXPECT_TRUE(w.page->IsCustomPage());
    std::vector<CPlotSelection::SChannelInfo> channels{{"Wave", -1, 1, 2}};
    CPlotSelectionDialog dialog(w.env.folder.Path(), w.page->ScriptPath(), "Custom Plots", channels,
                                &w.env.ui);
    // Wave is in the catalog but already on the page, so only Revs is offered.
    EXPECT_EQ(dialog.AvailableList().count(), 1);
    EXPECT_EQ(dialog.SelectedList().count(), 1);
    dialog.AvailableList().setCurrentRow(0);
    // Add is enabled by a row chosen in Available, and Edit only by a row chosen in Selected.
    EXPECT_TRUE(dialog.AddButton().isEnabled());
    EXPECT_FALSE(dialog.EditButton().isEnabled());
    dialog.MoveToSelected();
    EXPECT_EQ(dialog.SelectedList().count(), 2);
    dialog.SelectedList().setCurrentRow(1);
    EXPECT_TRUE(dialog.EditButton().isEnabled());
    // ApplyEdit takes a minimum, a maximum and decimals. Revs is second in Selected and goes on
    // channel 1, so its line ends in ,1,1.
    dialog.ApplyEdit("Revs", {0, 8000.5, 1});
    dialog.Save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The dialog was given the page's script path, so it rewrites scope_chassis.lua itself.
    const std::string script = w.env.folder.Read("scope_chassis.lua");
    EXPECT_NE(script.find("scope.SetRange(0.000000,8000.500000,1,1)"), std::string::npos);

    // The reload runs the new setup: Wave stays on channel 0, and Revs takes channel 1 with the
    // edited maximum.
    w.page->Scope().ReloadAfterPlotEdit();
    const CScopeRecorder& r = w.page->Scope().Recorder();
    EXPECT_EQ(r.Channel(0).name, "Wave");
    EXPECT_EQ(r.Channel(1).name, "Revs");
    EXPECT_DOUBLE_EQ(r.Channel(1).maximum, 8000.5);
    EXPECT_EQ(r.NamedCount(), 2);

    // Values reads back the numbers the edit dialog was given, including their fractions.
    CPlotEditDialog edit("Revs", {0.5, 99.5, 1});
    const SPlotEdit values = edit.Values();
    EXPECT_DOUBLE_EQ(values.minimum, 0.5) << "fractions stay";
    EXPECT_DOUBLE_EQ(values.maximum, 99.5);
    EXPECT_EQ(edit.windowTitle().toStdString(), "Edit Scope Plot Properties");
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Select scope plots from Library");
}

}  // namespace
}  // namespace vantor::live

int main(int argc, char** argv) {
    // The platform must be set before QApplication exists. Offscreen lets the windows, clicks and
    // image reads run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
