// The session against the simulator on a pseudo-terminal, through the real link library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "EcusimProcess.h"
#include "SessionTestSupport.h"
#include "vantor/session/LinkLibrary.h"
#include "vantor/session/LinkLibraryLoader.h"

extern char** environ;

namespace vantor::session::testing {
namespace {

// Both paths come from build macros, and SetUp skips every test of this suite when either file is
// absent.
const std::string kEcusim = VANTOR_SESSION_ECUSIM;
const std::string kEcutalk = VANTOR_SESSION_ECUTALK;

// A calibration image in the example's layout.
std::vector<std::uint8_t> DemoImage(const std::string& password, const std::string& identity) {
    // The image is 16384 zero bytes with the title at 0, a 16-byte password area at 0x20 and the
    // identity at 0x30. An empty password becomes 16 bytes of 0xFF, an erased area that asks for
    // no password. A shorter password is padded with zeros, so "Pit-Lane-7" (10 characters) is
    // followed by 6 zeros.
    std::vector<std::uint8_t> image(16384, 0);
    std::copy(kDemoTitle.begin(), kDemoTitle.end(), image.begin());
    std::string area = password.empty() ? std::string(16, '\xFF') : password;
    area.resize(16, '\0');
    std::copy(area.begin(), area.end(), image.begin() + 0x20);
    std::copy(identity.begin(), identity.end(), image.begin() + 0x30);
    return image;
}

class SessionEndToEnd : public SessionFixture {
  protected:
    // The static folder lives for the whole process. Pointing XDG_CONFIG_HOME at it gives the link
    // library and the session one settings file. The library object is never deleted, so its code
    // stays mapped across tests. Its Load result is not checked here, because SetUp skips when the
    // file is missing.
    static void SetUpTestSuite() {
        // The link library's settings (port name) and ours meet in one isolated settings file.
        static CTempFolder config;
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        // Held for the whole run: the library is not unloaded between tests.
        static CLinkLibrary* keep = new CLinkLibrary;
        keep->Load(kEcutalk);
    }

    void SetUp() override {
        SessionFixture::SetUp();
        if (!std::filesystem::exists(kEcusim) || !std::filesystem::exists(kEcutalk))
            GTEST_SKIP() << "simulator or link library not built";
        // This empties the slots that SessionFixture::SetUp filled with the fake ECU's functions,
        // so only the real library bound in StartSimulator can answer.
        iface.SetLinkFunctions(ecu::SLinkFunctions{});
        // The pseudo-terminal path lies in the per-test folder. It is handed to the simulator, and
        // it is stored as COMPort in the shared settings file so the library opens the same path.
        port_ = (folder.Path() / "tty").string();
        // This store writes to the isolated settings file, not to the fixture's in-memory
        // settings.
        common::CQtSettingsStore real;
        real.WriteText(common::kVantorKey, "COMPort", port_);
    }

    // Starts the simulator with a calibration holding password and identity.
    void StartSimulator(const std::string& password, const std::string& identity,
                        const std::vector<std::string>& extra = {}) {
        const std::vector<std::uint8_t> image = DemoImage(password, identity);
        const std::string cal = (folder.Path() / "ecu.cal").string();
        std::ofstream(cal, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        std::vector<std::string> args = {"--cal", cal};
        args.insert(args.end(), extra.begin(), extra.end());
        // An empty error text means the simulator started.
        const std::string error = simulator_.Start(kEcusim, port_, args);
        ASSERT_EQ(error, "");
        // The library is bound only once the simulator is running. A failed ASSERT only returns
        // from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
        const SLinkLoadResult loaded = LoadLinkLibraryFile(iface, kEcutalk);
        ASSERT_TRUE(loaded.loaded) << loaded.error;
    }

    void TearDown() override {
        // A refused connection leaves the library's port open; close it before the simulator
        // goes, so the next test starts from a closed port.
        if (iface.Link().Stop != nullptr) iface.Link().Stop();
        simulator_.Stop();
    }

    std::string port_;
    testsupport::CEcusimProcess simulator_;
};

// The ID is 15 characters plus an explicit NUL, 16 bytes filling 0x30..0x3F. A literal alone would
// drop the NUL.
const std::string kDemoId = std::string("VTR27-DEMO-0001") + '\0';

TEST_F(SessionEndToEnd, ConnectsShowsTheTitleAndDisconnects) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", kDemoId));
    ASSERT_TRUE(session.ToggleConnection()) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + kDemoTitle);
    EXPECT_EQ(ui.records.size(), 0u) << "identity matches, password area erased: no dialog";
    // Interface addresses are relative to the calibration, so 0x30 is the first identity byte.
    EXPECT_EQ(iface.GetByte(0x30), 'V');
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

TEST_F(SessionEndToEnd, IdentityMismatchAnsweredNo) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", std::string("VTR28-OTHER-001") + '\0'));
    // "No" to the mismatch question refuses the connection.
    ui.answers.push_back(common::EAnswer::No);
    EXPECT_FALSE(session.ToggleConnection());
    const common::SInteractionRecord* m = FindMessage("Scripts/ECU Version Verification");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->text.find("ECU ID is:    \"VTR28-OTHER-001\""), std::string::npos);
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

TEST_F(SessionEndToEnd, PasswordWrongThenRight) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("Pit-Lane-7", kDemoId));
    // The ECU password is "Pit-Lane-7", so this lower-case answer is refused. Each connect attempt
    // takes one queued text, which gives the two AskText records counted at the end.
    ui.texts.push_back(std::string("pit-lane-7"));
    EXPECT_FALSE(session.ToggleConnection());
    const common::SInteractionRecord* m = FindMessage("Access Denied");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Incorrect Password - ECU offline");
    EXPECT_EQ(view.Title(), kTitleNotConnected);

    ui.texts.push_back(std::string("Pit-Lane-7"));
    EXPECT_TRUE(session.ToggleConnection());
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + kDemoTitle);
    EXPECT_EQ(CountKind(common::EInteraction::AskText), 2);
}

TEST_F(SessionEndToEnd, OnlineWriteReachesTheEcuAndSaveEcuKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", kDemoId));
    ASSERT_TRUE(session.ToggleConnection());
    // The raw link functions take absolute ECU addresses, not calibration offsets.
    const ecu::SLinkFunctions& link = iface.Link();
    ASSERT_NE(link.GetByte, nullptr);
    // The flash copy of the calibration sits at 0x30000.
    EXPECT_EQ(link.GetByte(0x30100), 0);

    // Offset 0x100 is ECU address 0x40100 in RAM. The write marks the ECU as written and lights
    // both parts of the save indicator.
    iface.SetByte(0x100, 0x77);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, true}));
    if (link.Clear != nullptr) link.Clear();
    EXPECT_EQ(link.GetByte(0x40100), 0x77) << "the write reached the ECU's RAM";
    EXPECT_EQ(link.GetByte(0x30100), 0) << "not yet kept";

    // With a status bar 1000 wide, the indicator spans x 550..626 and y 2..27, so a click at (600,
    // 10) hits it. The click runs SaveECU, which writes 0x5A to offset 0x80F0, ECU address
    // 0x480F0.
    EXPECT_TRUE(session.OnStatusBarClick(600, 10, 1000));
    EXPECT_FALSE(iface.IsEcuWritten());
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, false}));
    if (link.Clear != nullptr) link.Clear();
    EXPECT_EQ(link.GetByte(0x30100), 0x77) << "SaveECU made the ECU keep its RAM calibration";
    EXPECT_EQ(link.GetByte(0x480F0), 0) << "the save register clears itself";
}

TEST_F(SessionEndToEnd, ABoxLostAtTheTitleReadLeavesTheProgramOfflineWithItsMessage) {
    // Starting the link takes two answers (the box's identity and the ECU test read); the box
    // then vanishes, so the title read fails.
    ASSERT_NO_FATAL_FAILURE(StartSimulator("", kDemoId, {"--fault", "vanish-after:2"}));
    EXPECT_FALSE(session.ToggleConnection());
    const common::SInteractionRecord* m = FindMessage("Comms Failure");
    ASSERT_NE(m, nullptr) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(m->text, "No Response from ECU - Check Connections");
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    // The connect command's caption is back to its offline text.
    EXPECT_EQ(view.connect.caption, "&Connect to ECU");
}

}  // namespace
}  // namespace vantor::session::testing
