// The demo's path in the program: the main window connected to the simulator through the real link
// library, the custom gauges page following the live values, recording them and playing them back.
// Leaves a screenshot of the page online.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <set>

#include "EcusimProcess.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/live/gauges/GaugesPageWindow.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::live {
namespace {

namespace fs = std::filesystem;

TEST(GaugesOnline, CustomPageNeedlesFollowTheSimulatorAndPlayBackTheirRecording) {
    QTemporaryDir scratch;
    const fs::path home = scratch.path().toStdString();
    const fs::path folder = home / "scripts";
    fs::copy(fs::path(SUITE_EXAMPLES_DIR) / "scripts", folder, fs::copy_options::recursive);
    const std::string port = (home / "tty").string();
    testsupport::CEcusimProcess simulator;
    ASSERT_EQ(
        simulator.Start(GAUGES_ECUSIM, port,
                        {"--cal", (fs::path(SUITE_EXAMPLES_DIR) / "calibrations" / "example.cal").string()}),
        "");
    // The link library reads the port from the program's settings.
    common::CQtSettingsStore store;
    store.WriteText(common::kVantorKey, "COMPort", port);
    store.WriteText(common::kVantorKey, "ExtraCOMPorts", port);
    store.WriteText(common::kVantorKey, "ScriptPath0", folder.string());
    store.WriteNumber(common::kVantorKey, "TimerInterval", 10);
    common::CScriptedInteraction ui;
    app::CHostRelay relay;
    ecu::CInterface iface(store, ui, relay);
    ASSERT_TRUE(session::LoadLinkLibraryFile(iface, GAUGES_ECUTALK).loaded);
    app::CStartupController startup(store, ui, iface, relay);
    startup.ReadSettings();
    auto frame = std::make_unique<app::CMainFrame>(startup, iface, store, ui);
    relay.Attach(frame.get());
    frame->BuildPages();
    frame->resize(1400, 900);
    frame->show();
    QApplication::processEvents();

    frame->OnlineBox()->click();
    ASSERT_TRUE(frame->IsOnline()) << frame->StatusText().toStdString();
    auto* tree = frame->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == "Custom Gauges") {
            tree->setCurrentItem(*it);
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Return);
        }
    }
    QApplication::processEvents();
    auto* page = frame->findChild<CGaugesPageWindow*>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Gauges().Gauges().Count(), 8);
    const CGauge& speed = *page->Gauges().Gauges().Gauge(0);  // engine speed
    std::set<double> seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            seen.insert(speed.LiveValue());
            return seen.size() >= 4;
        },
        15000))
        << "the needle did not move";
    EXPECT_GT(speed.LiveValue(), 500.0);
    EXPECT_LE(speed.LiveValue(), 10000.0);

    // Record for a while with the main window's command, then play the samples back.
    QAction* record = frame->Action(app::kCmdRecord);
    ASSERT_TRUE(record->isEnabled());
    record->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speed.SampleCount() >= 20; }, 15000));
    page->Button(EGaugeButton::Pause)->click();
    EXPECT_FALSE(frame->IsRecording());
    const int samples = speed.SampleCount();
    page->Button(EGaugeButton::Play)->click();
    std::set<double> played;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            played.insert(speed.ShownValue());
            return played.size() >= 4;
        },
        15000));
    EXPECT_EQ(speed.SampleCount(), samples);  // playing adds nothing
    for (double v : played) EXPECT_GE(v, 0.0);

    // A place stored under the page script's key (a path full of slashes) in the real settings comes back.
    const std::string key = page->Gauges().PositionKey(3);
    store.WriteNumber(key, "Left", 77);
    store.WriteNumber(key, "Top", 88);
    page->Gauges().RestorePositions();
    EXPECT_EQ(page->Gauges().Gauges().Rect(3).x, 77);
    EXPECT_EQ(page->Gauges().Gauges().Rect(3).y, 88);
    page->LayoutGauges();

    const QString shots = QStringLiteral(GAUGES_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    EXPECT_TRUE(page->grab().save(shots + "/vantor-gauges-custom-online.png", "PNG"));
    frame->OnlineBox()->click();
    relay.Detach();
    frame.reset();
}

}  // namespace
}  // namespace vantor::live

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of its own: the program and the link library meet there.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    vantor::app::CMainFrame::ApplyLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
