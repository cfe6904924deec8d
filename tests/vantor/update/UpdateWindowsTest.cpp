// The update check's windows and its wiring into the main window, on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "UpdateTestSupport.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/app/UpdateBridge.h"
#include "vantor/ecu/Interface.h"
#include "vantor/update/QtUpdateView.h"

namespace vantor::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Several rounds of event handling, so that shows, hides and layout changes take effect before
// anything is checked.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The folder comes from a build definition and is created when it does not exist.
void SaveScreenshot(QWidget& window, const std::string& name) {
    const QString folder = QStringLiteral(VANTOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    window.grab().save(folder + "/" + QString::fromStdString(name), "PNG");
}

// The label is found by an object name equal to kTextControlId in decimal.
QLabel* TextLine(QWidget* window) { return window->findChild<QLabel*>(QString::number(kTextControlId)); }

// The reset callback counts calls, so the test can require CloseDownload to call it exactly once.
// expected sits 200 left and 100 above the centre of the main window's frame, and both windows are
// put there.
TEST(UpdateWindows, TheCheckingAndDownloadWindowsSitOverTheMainWindowWhichHidesDuringTheDownload) {
    QWidget main;
    main.setGeometry(100, 80, 1000, 700);
    main.show();
    Settle();
    int resets = 0;
    CQtUpdateView view(&main, [&] { ++resets; });
    const QPoint expected = main.frameGeometry().center() - QPoint(200, 100);

    view.ShowChecking();
    CUpdateMessageWindow* checking = view.CheckingWindow();
    ASSERT_NE(checking, nullptr);
    EXPECT_TRUE(checking->isVisible());
    EXPECT_EQ(checking->windowTitle(), "Checking for updates");
    ASSERT_NE(TextLine(checking), nullptr);
    EXPECT_EQ(TextLine(checking)->text(), "Please wait...");
    EXPECT_EQ(checking->size(), QSize(200, 100));
    EXPECT_EQ(checking->pos(), expected);
    EXPECT_TRUE(checking->windowFlags() & Qt::WindowStaysOnTopHint);
    SaveScreenshot(*checking, "update-checking.png");
    view.HideChecking();
    EXPECT_FALSE(checking->isVisible());

    // Opening the download window hides the main window until CloseDownload.
    view.OpenDownload();
    CUpdateProgressWindow* download = view.DownloadWindow();
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(download->windowTitle(), "Downloading Vantor Update");
    EXPECT_EQ(download->size(), QSize(400, 200));
    EXPECT_EQ(download->pos(), expected);
    EXPECT_EQ(TextLine(download)->text(), "Please wait...");
    auto* bar = download->findChild<QProgressBar*>(QString::number(kProgressControlId));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    // The bar counts kilobytes from 0 to 19000.
    EXPECT_EQ(bar->maximum(), 19000);
    // 1234 * 1024 + 100 bytes is 1234 whole kilobytes, so the text and the bar both read 1234.
    view.ShowDownloaded(std::int64_t{1234} * 1024 + 100);
    EXPECT_EQ(TextLine(download)->text(), "Please Wait... 1234kb downloaded");
    EXPECT_EQ(bar->value(), 1234);
    SaveScreenshot(*download, "update-download.png");
    // 25000 kilobytes is more than the bar's maximum: the text still shows 25000, but the bar
    // stops at 19000.
    view.ShowDownloaded(std::int64_t{25000} * 1024);
    EXPECT_EQ(TextLine(download)->text(), "Please Wait... 25000kb downloaded");
    EXPECT_EQ(bar->value(), 19000);

    // Closing destroys the download window, shows the main window again and calls the reset
    // callback.
    view.CloseDownload();
    EXPECT_EQ(view.DownloadWindow(), nullptr);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(resets, 1);
}

// The main window as the program makes it, with the update location on a local HTTP server.
class UpdateBridgeTest : public ::testing::Test {
  protected:
    // The two Lua files give the page build a script folder to read. The settings go into the
    // store before ReadSettings, and the frame is built after them, so it sees the update location
    // and the publisher key.
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root = fs::path(temp_.path().toStdString());
        site = root / "site";
        fs::create_directories(site);
        WriteFile(root / "scripts" / "constants.lua", "SAVECALLENGTH = 256\nSetMemSize(524288)\n");
        WriteFile(root / "scripts" / "var_engine.lua", "function Setup() end\n");
        server = std::make_unique<CUpdateServer>(EServerKind::Http, site);
        store.WriteText(common::kVantorKey, "ScriptPath0", (root / "scripts").string());
        store.WriteText(common::kVantorKey, "UpdateURL", server->BaseUrl());
        store.WriteText(common::kVantorKey, "UpdatePublisherKey", key.PublicKeyText());
        startup.ReadSettings();
        frame = std::make_unique<app::CMainFrame>(startup, iface, store, ui);
        relay.Attach(frame.get());
        Updates().SetOwnVersion("2.7");
        Updates().SetDownloadFolder(root / "cache");
    }
    // The relay is detached before the frame it points to is destroyed.
    void TearDown() override {
        relay.Detach();
        frame.reset();
    }

    app::CUpdateBridge& Updates() { return *frame->Updates(); }

    void Publish(const std::string& version, const std::string& bytes) {
        WriteFile(site / "update.txt", version);
        WriteFile(site / "Vantor_Setup.exe", bytes);
        WriteFile(site / "Vantor_Setup.exe.sig", key.Sign(bytes));
    }

    std::vector<std::string> Messages() const { return ui.MessageTexts(); }

    QTemporaryDir temp_;
    fs::path root;
    fs::path site;
    CSigningKey key;
    std::unique_ptr<CUpdateServer> server;
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    app::CHostRelay relay;
    ecu::CInterface iface{store, ui, relay};
    app::CStartupController startup{store, ui, iface, relay};
    std::unique_ptr<app::CMainFrame> frame;
};

// A version that is not newer gives an information box; a missing version file gives a warning
// with different text, under the same caption.
TEST_F(UpdateBridgeTest, TheHelpCommandSaysNoUpdateOnlyWhenTheServersVersionIsNotNewer) {
    QAction* command = frame->Action(app::kCmdCheckForUpdates);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    Publish("2.7\n", "x");
    command->trigger();
    ASSERT_EQ(Messages().size(), 1u);
    const auto* box = ui.Last(common::EInteraction::Message);
    EXPECT_EQ(box->text, "No update available");
    EXPECT_EQ(box->caption, "Vantor");
    EXPECT_EQ(box->icon, common::EIcon::Information);

    // A failure has its own message.
    fs::remove(site / "update.txt");
    command->trigger();
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_NE(Messages().back(), "No update available");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Vantor");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->icon, common::EIcon::Warning);
}

// Declining shows only the question, leaves Declined as the last outcome and keeps no pending
// installer.
TEST_F(UpdateBridgeTest, TheCommandNoMenuShowsRunsTheSameCheckAndADeclineSaysNothing) {
    QAction* hidden = frame->Action(app::kCmdCheckForUpdatesAlt);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isEnabled());
    Publish("2.7.0.1", "installer");
    ui.answers = {common::EAnswer::No};
    hidden->trigger();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kQuestionText}));
    ASSERT_TRUE(Updates().LastOutcome());
    EXPECT_EQ(Updates().LastOutcome()->result, EUpdateResult::Declined);
    EXPECT_FALSE(Updates().PendingInstaller());
}

// A check runs after the page tree is built and after a rebuild, and shows no message in either
// case, even when the request fails.
TEST_F(UpdateBridgeTest, TheCheckAfterThePageTreeIsBuiltSaysNothingAfterwards) {
    Publish("2.6", "x");
    frame->BuildPages();
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(Updates().LastOutcome());
    EXPECT_EQ(Updates().LastOutcome()->result, EUpdateResult::NoNewerVersion);

    fs::remove(site / "update.txt");
    frame->RebuildPageTree((root / "scripts").string());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Updates().LastOutcome()->result, EUpdateResult::RequestFailed);
}

// Without UpdateURL the tree build does not check at all, but the menu command still reports why,
// naming the setting.
TEST_F(UpdateBridgeTest, WithoutAnUpdateLocationTheTreeBuildChecksNothing) {
    store.DeleteValue(common::kVantorKey, "UpdateURL");
    frame->BuildPages();
    EXPECT_FALSE(Updates().LastOutcome());
    frame->Action(app::kCmdCheckForUpdates)->trigger();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("UpdateURL"), std::string::npos);
}

// The progress bar is first set to 60 of 100, so the reset to 0 of 20 can be seen. After Yes the
// frame closes as it would on exit, and the installer only runs once RunInstallerAfterExit is
// called, which here has to return 1.
TEST_F(UpdateBridgeTest, ATakenUpdateEndsTheProgramAndItsInstallerStartsAfterwards) {
    const fs::path record = root / "started.txt";
    Publish("2.8", StandInInstaller(record) + "# " + std::string(200000, 'x') + "\n");
    frame->show();
    frame->SetProgressRange(0, 100);
    frame->SetProgressValue(60);
    Settle();
    ui.answers = {common::EAnswer::Yes};
    frame->Action(app::kCmdCheckForUpdates)->trigger();
    Settle();

    EXPECT_EQ(Messages(), (std::vector<std::string>{kQuestionText}));  // no message after the question
    ASSERT_TRUE(Updates().PendingInstaller());
    EXPECT_FALSE(frame->isVisible());  // closed as on exit
    auto* bar = frame->findChild<QProgressBar*>("Progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 0);
    // Nothing starts while the program is still ending.
    EXPECT_FALSE(fs::exists(record));

    const SInstallerCommand installer = *Updates().PendingInstaller();
    EXPECT_EQ(installer.program, (root / "cache" / "Vantor_Setup.exe").string());
    EXPECT_EQ(app::RunInstallerAfterExit(installer), 1);
    EXPECT_EQ(WaitForRecord(record), (std::vector<std::string>{installer.program, "/SILENT"}));
}

}  // namespace
}  // namespace vantor::update

// The platform is set before QApplication is made, because it is read when the application starts;
// a value already set in the environment is left as it is.
int main(int argc, char** argv) {
    // Test discovery runs this program without the test's environment; it needs no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The look is applied to the application before any test builds a window.
    vantor::app::CMainFrame::ApplyLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
