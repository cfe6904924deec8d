// "Program ECU from File" and the online "Save Cal to File As..." from the main window: the
// command, its progress window, and the window refusing to close while the ECU is programmed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <filesystem>
#include <functional>

#include "FakeEcu.h"
#include "Screenshot.h"
#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/CommandIds.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/ecu/Interface.h"
#include "vantor/programming/ProgrammingWindows.h"
#include "vantor/programming/ProgressWindow.h"

namespace vantor::app {
namespace {

using common::kVantorKey;
namespace fakeecu = testsupport::fakeecu;

// The examples folder comes from a build-defined macro; its scripts subfolder supplies the
// programming addresses the tests expect.
const std::filesystem::path kExamples = VANTOR_EXAMPLES_DIR;

// The scripted answers, with a hook into the message pumping of a long operation.
class CPumpHook final : public common::IUserInteraction {
  public:
    // Holds a reference only, so the scripted interaction must outlive the hook; the fixture
    // declares ui before hook for this reason.
    explicit CPumpHook(common::CScriptedInteraction& ui) : ui_(ui) {}
    common::EAnswer Message(const std::string& t, const std::string& c, common::EButtons b,
                            common::EIcon i) override {
        return ui_.Message(t, c, b, i);
    }
    std::optional<std::string> AskText(const std::string& c, const std::string& p, const std::string& i,
                                       bool m) override {
        return ui_.AskText(c, p, i, m);
    }
    std::string OpenFile(const std::string& t, const std::string& s, const std::string& f) override {
        return ui_.OpenFile(t, s, f);
    }
    std::string SaveFile(const std::string& t, const std::string& s, const std::string& f) override {
        return ui_.SaveFile(t, s, f);
    }
    std::string ChooseFolder(const std::string& t, const std::string& s) override {
        return ui_.ChooseFolder(t, s);
    }
    void ShowWait(const std::string& t, const std::string& x) override { ui_.ShowWait(t, x); }
    void HideWait() override { ui_.HideWait(); }
    void OpenProgress(const std::string& t, const std::string& x, std::int64_t m) override {
        ui_.OpenProgress(t, x, m);
    }
    void UpdateProgress(std::int64_t p, const std::string& t) override { ui_.UpdateProgress(p, t); }
    void CloseProgress() override { ui_.CloseProgress(); }
    void BeginBusy() override { ui_.BeginBusy(); }
    void EndBusy() override { ui_.EndBusy(); }
    // Long operations call PumpMessages to let the interface run. The hook forwards first and then
    // runs onPump, so a test can act while programming is under way.
    void PumpMessages() override {
        ui_.PumpMessages();
        if (onPump) onPump();
    }
    bool EscapePressed() override { return ui_.EscapePressed(); }
    // Empty by default; PumpMessages checks it before calling.
    std::function<void()> onPump;

  private:
    common::CScriptedInteraction& ui_;
};

class ProgrammingBridgeTest : public ::testing::Test {
  protected:
    // Clears the fake ECU's state so counts from earlier tests don't carry over. ScriptPath0 is
    // stored before ReadSettings so the example scripts are found. The sleep function does nothing
    // so waits cost no time. The frame gets the hook rather than ui, so its pumps reach onPump.
    void SetUp() override {
        fakeecu::Reset();
        folder = (kExamples / "scripts").string();
        store.WriteText(kVantorKey, "ScriptPath0", folder);
        startup.ReadSettings();
        iface.SetSleepFunction([](int) {});
        iface.SetLinkFunctions(fakeecu::Functions());
        frame = std::make_unique<CMainFrame>(startup, iface, store, hook);
        relay.Attach(frame.get());
    }
    // The relay is detached while the frame still exists, and only then is the frame destroyed.
    void TearDown() override {
        relay.Detach();
        frame.reset();
    }
    // Writes size bytes, all 0x3C, into the temporary folder and returns the file's path for
    // ui.files.
    std::string WriteCal(const std::string& name, std::size_t size) {
        const std::string path = (temp / name).string();
        testing::WriteBytes(path, std::vector<std::uint8_t>(size, 0x3C));
        return path;
    }

    testing::CTempFolder temp;
    std::string folder;
    // Members are built in declaration order. store, ui and hook must come before iface and
    // startup, which take references to them in their initialisers.
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    CPumpHook hook{ui};
    CHostRelay relay;
    ecu::CInterface iface{store, hook, relay};
    CStartupController startup{store, hook, iface, relay};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ProgrammingBridgeTest, TheCommandIsOfferedAndProgramsTheChosenFileAtTheScriptsAddress) {
    QAction* program = frame->Action(kCmdProgramEcu);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->text(), "Program ECU from File");
    EXPECT_TRUE(frame->IsCommandEnabled(kCmdProgramEcu));

    // Queues the answer the open-file dialog will give when the command asks for a file.
    ui.files.push_back(WriteCal("new.cal", 64));
    program->trigger();
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x30000u);  // PROGCALSTART of the examples
    EXPECT_EQ(fakeecu::State().programmed.size(), 64u);
    const auto* dialog = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose file to Load");
    // After programming the session started again.
    EXPECT_GE(fakeecu::State().starts, 2);

    // The same command with a .BIN file goes to the firmware start address instead of the
    // calibration start, so the file's extension picks the target.
    ui.files.push_back(WriteCal("fw.BIN", 64));
    program->trigger();
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x00000u);  // PROGFWSTART
}

TEST_F(ProgrammingBridgeTest, TheWindowCannotCloseWhileTheEcuIsProgrammed) {
    frame->show();
    // closedWhileProgramming starts true, so the test also fails if the hook never reaches its
    // close attempt.
    int pumps = 0;
    bool closedWhileProgramming = true;
    QString windowText;
    // Runs on each pump but acts only once: the ECU must be programming, the progress window must
    // exist and show "Programming in Progress", and pumps must still be 0.
    hook.onPump = [&] {
        auto* window = frame->findChild<programming::CProgressWindow*>();
        if (!iface.Transfer().IsProgramming() || window == nullptr) return;
        if (window->Text() != "Programming in Progress" || pumps++ > 0) return;
        // Tries to close the main window from inside the programming loop; close() returns false
        // when the close is refused.
        closedWhileProgramming = frame->close();
        {
            windowText = window->Text();
            EXPECT_EQ(window->windowTitle(), "Programming ECU");
            EXPECT_EQ(window->Maximum(), 4);  // 64 bytes / 16
            EXPECT_EQ(window->size(), QSize(400, 200));
            EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(window->isVisible());
            testing::SaveScreenshot(*window, "vantor-programming-progress.png");
        }
    };
    ui.files.push_back(WriteCal("new.cal", 64));
    frame->Action(kCmdProgramEcu)->trigger();
    EXPECT_GT(pumps, 0);
    EXPECT_FALSE(closedWhileProgramming);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(windowText, "Programming in Progress");
    // Once it is done the window closes as ever.
    EXPECT_TRUE(frame->close());
}

// Connects first so the save-as command works on the online ECU's memory and not on a file.
TEST_F(ProgrammingBridgeTest, SaveAsOnlineSavesTheEcusCalibration) {
    frame->OnConnect();
    ASSERT_TRUE(frame->IsOnline());
    // 16384 bytes of i*3 truncated to 8 bits, so a shifted or partial read would not match. They
    // are put at 0x40000 in the fake ECU's memory.
    std::vector<std::uint8_t> calibration(16384);
    for (std::size_t i = 0; i < calibration.size(); ++i) calibration[i] = static_cast<std::uint8_t>(i * 3);
    fakeecu::Memory().Poke(0x40000, calibration.data(), 16384);
    const std::string target = (temp / "fromecu").string();
    ui.files.push_back(target);
    frame->Action(kCmdSaveCalAs)->trigger();
    // The chosen name has no extension, and the saved file is expected at that name with ".cal"
    // appended.
    EXPECT_EQ(testing::ReadBytes(target + ".cal"), calibration);
    EXPECT_EQ(ui.Last(common::EInteraction::SaveFile)->caption, "Choose Cal file to Save");
}

}  // namespace
}  // namespace vantor::app
