// The settings page's rules without its window: toggles, texts and fonts, the link library, the
// script folders and the CAN bit rate.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TestFolders.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/SettingsPageModel.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"

namespace vantor::app {
namespace {

using common::kVantorKey;

// Stands in for the page's host. It records every call the model makes and answers IsConnected and
// BindLinkLibrary from fields the tests set, so each test can check what the model asked for
// without a window.
class CFakeHost final : public ISettingsPageHost {
  public:
    bool IsConnected() const override { return connected; }
    // Clearing connected here lets a later IsConnected call see the session as closed, as it would
    // after a real close.
    void CloseSession() override {
        ++closes;
        connected = false;
    }
    bool BindLinkLibrary() override {
        ++binds;
        return bindResult;
    }
    std::string LinkLibraryFilter() const override { return "Supported Files Types(*.so)"; }
    void ChangeScriptFolder(const std::string& folder, EFolderChoice choice) override {
        changes.emplace_back(folder, choice);
    }
    void ApplyTreeFontSize(int pixels) override { treeFont = pixels; }
    void ApplyHelpFontSize(int pixels) override { helpFont = pixels; }
    void SetTimerInterval(std::uint32_t ms) override { timer = ms; }

    bool connected = false;
    bool bindResult = true;
    int closes = 0;
    int binds = 0;
    int treeFont = 0;
    int helpFont = 0;
    std::uint32_t timer = 0;
    // Each ChangeScriptFolder call is kept in order with its folder and how it was chosen, so
    // tests can count the calls and compare the first one.
    std::vector<std::pair<std::string, EFolderChoice>> changes;
};

// The link library's two rate entry points, answering like the box.
struct SFakeBox {
    // The fake's state is static because the link entry points are plain function pointers with no
    // object behind them. The state outlives each test, which is why SetUp calls Reset.
    static inline std::string answer = "500kbs";
    static inline bool fail = false;
    static inline std::int32_t error = 0;
    static inline std::vector<int> sent;
    // Copies at most six bytes of the current answer into the caller's buffer and copies no
    // terminator. The three rate texts are six characters each, so "500kbs" fills exactly the
    // first six bytes.
    static bool Get(char* buffer) {
        if (fail) return false;
        std::memcpy(buffer, answer.data(), std::min<std::size_t>(answer.size(), 6));
        return true;
    }
    // The code is recorded before the failure check, so sent also shows attempts the box refused.
    // Codes map 0 to "1Mbits", 1 to "500kbs" and any other value to "250kbs", so a later Get reads
    // back the rate just set.
    static bool Set(std::uint8_t code) {
        sent.push_back(code);
        if (fail) return false;
        answer = code == 0 ? "1Mbits" : code == 1 ? "500kbs" : "250kbs";
        return true;
    }
    static std::int32_t GetError() { return error; }
    static void Reset() {
        answer = "500kbs";
        fail = false;
        error = 0;
        sent.clear();
    }
};

class SettingsPageModelTest : public ::testing::Test {
  protected:
    // Reset runs before the entry points are installed, so no answer, failure flag or sent code
    // from an earlier test carries into this one.
    void SetUp() override {
        SFakeBox::Reset();
        ecu::SLinkFunctions link;
        link.GetCANBaud = &SFakeBox::Get;
        link.SetCANBaud = &SFakeBox::Set;
        link.GetError = &SFakeBox::GetError;
        iface.SetLinkFunctions(link);
    }
    common::CMemorySettingsStore store;
    common::CScriptedInteraction ui;
    ecu::CHeadlessHost windowHost;
    // Member order matters: store, ui and windowHost are declared before iface, and iface before
    // model, so each is built before the object that takes it by reference.
    ecu::CInterface iface{store, ui, windowHost};
    CFakeHost host;
    CSettingsPageModel model{store, ui, iface, host};
    testing::CTempFolder temp;
};

TEST_F(SettingsPageModelTest, RefreshLoadsEveryControlAndTheTimerPeriod) {
    store.WriteText(kVantorKey, "DLLName", "/opt/link/libecutalk.so");
    store.WriteText(kVantorKey, "ScriptPath0", "/a");
    store.WriteText(kVantorKey, "ScriptPath2", "/c");  // a gap is skipped
    // Index 12 is still read after the gap at 1, so loading does not stop at the first missing
    // index. The result keeps index order: /a, /c, /m.
    store.WriteText(kVantorKey, "ScriptPath12", "/m");
    store.WriteNumber(kVantorKey, "bFASTCOMMS", 1);
    store.WriteNumber(kVantorKey, "VerifyFlag", 1);
    store.WriteText(kVantorKey, "COMPort", "/dev/ttyUSB0");
    store.WriteText(kVantorKey, "PagesTreeFontSize", "14");
    store.WriteNumber(kVantorKey, "TimerInterval", 5);
    const SSettingsPageValues v = model.Refresh();
    EXPECT_EQ(v.dllName, "/opt/link/libecutalk.so");
    EXPECT_EQ(v.folders, (std::vector<std::string>{"/a", "/c", "/m"}));
    EXPECT_TRUE(v.fastComms);
    EXPECT_TRUE(v.verify);
    // The session value is not written above, so a missing value reads as off.
    EXPECT_FALSE(v.restoreSession);
    EXPECT_EQ(v.comPort, "/dev/ttyUSB0");
    // Index 2 of fontSizes holds the pages-tree size, read back as the stored text.
    EXPECT_EQ(v.fontSizes[2], "14");
    // The stored interval of 5 reaches the host as 10, so Refresh derives the period rather than
    // passing the stored number through.
    EXPECT_EQ(host.timer, 10u);
}

TEST_F(SettingsPageModelTest, TogglesSwitchAnyNonZeroValueOffAndTwiceGiveTheFirstValue) {
    for (EToggle t : {EToggle::GridColour, EToggle::LastFile, EToggle::ShowAxis, EToggle::ShowBox,
                      EToggle::ShowAxisGrid, EToggle::FastComms, EToggle::ClearPositions}) {
        const char* name = ToggleValueName(t);
        store.WriteNumber(kVantorKey, name, 2);  // another program wrote 2
        // Any non-zero value counts as on: 2 toggles to 0, then 0 goes to 1 and back to 0. Two
        // toggles therefore give back the state from before them.
        EXPECT_EQ(model.Toggle(t), 0u) << name;
        EXPECT_EQ(store.ReadNumber(kVantorKey, name), 0u) << name;
        EXPECT_EQ(model.Toggle(t), 1u) << name;
        EXPECT_EQ(model.Toggle(t), 0u) << name;
    }
    // "Fast Comms" twice from a missing value: 0 again.
    store.DeleteValue(kVantorKey, "bFASTCOMMS");
    // A missing value reads as 0, so the first toggle writes 1 and the second writes 0.
    model.Toggle(EToggle::FastComms);
    model.Toggle(EToggle::FastComms);
    EXPECT_EQ(store.ReadNumber(kVantorKey, "bFASTCOMMS"), 0u);
}

TEST_F(SettingsPageModelTest, VerifyAndSessionRestoreWriteTheBoxState) {
    model.SetVerify(true);
    EXPECT_EQ(store.ReadNumber(kVantorKey, "VerifyFlag"), 1u);
    EXPECT_TRUE(iface.GetVerify());
    model.SetVerify(false);
    EXPECT_EQ(store.ReadNumber(kVantorKey, "VerifyFlag"), 0u);
    EXPECT_FALSE(iface.GetVerify());
    model.SetRestoreSession(true);
    EXPECT_EQ(store.ReadNumber(kVantorKey, "bRESTORESESSION"), 1u);
}

TEST_F(SettingsPageModelTest, FontSizesAreStoredAsTypedAndAppliedBounded) {
    const struct {
        const char* typed;
        const char* stored;
        int applied;
    } cases[] = {
        {"0", "0", 16}, {"", "", 16}, {"12", "12", 12}, {"1234", "123", 72}, {"9x9", "99", 72}, {"1", "1", 1},
    };
    for (const auto& c : cases) {
        // The cases show two rules. The stored text keeps at most three digits and drops other
        // characters ("1234" becomes "123", "9x9" becomes "99"). The applied size falls back to 16
        // for 0 or empty text and is capped at 72, so "99" applies 72 while "1" applies 1.
        model.SetText(ETextSetting::HelpText, c.typed);
        EXPECT_EQ(store.ReadText(kVantorKey, "HelpTextFontSize"), c.stored) << c.typed;
        EXPECT_EQ(host.helpFont, c.applied) << c.typed;
    }
    model.SetText(ETextSetting::PagesTree, "18");
    EXPECT_EQ(host.treeFont, 18);
    host.treeFont = 0;
    model.SetText(ETextSetting::VariablesBoxes, "20");  // takes effect with the next pages
    // The variables-box size reaches neither font setter: treeFont stays at the 0 set just before.
    EXPECT_EQ(host.treeFont, 0);
    EXPECT_EQ(store.ReadText(kVantorKey, "VariablesBoxesFontSize"), "20");
    model.SetText(ETextSetting::ComPort, "/dev/pts/7");
    EXPECT_EQ(store.ReadText(kVantorKey, "COMPort"), "/dev/pts/7");
    model.SetText(ETextSetting::ComBaud, "115200");
    EXPECT_EQ(store.ReadText(kVantorKey, "COMBaud"), "115200");
}

TEST_F(SettingsPageModelTest, TheLinkLibraryEditActsOnlyOnAChangedText) {
    store.WriteText(kVantorKey, "DLLName", "libecutalk.so");
    // The text matches the stored name, so nothing is bound and no session is closed.
    model.LinkLibraryEdited("libecutalk.so");
    EXPECT_EQ(host.binds, 0);

    host.connected = true;
    host.bindResult = false;
    // A changed name while connected closes the session first, stores the new name, then binds.
    // The failed bind reports the name in an error box.
    model.LinkLibraryEdited("libnothing.so");
    EXPECT_EQ(store.ReadText(kVantorKey, "DLLName"), "libnothing.so");
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.binds, 1);
    ASSERT_NE(ui.Last(common::EInteraction::Message), nullptr);
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->text, "Bad DLL name: libnothing.so");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Error");

    // Emptied: unbound without a dialog of any kind.
    ui.records.clear();
    model.LinkLibraryEdited("");
    EXPECT_EQ(store.ReadText(kVantorKey, "DLLName"), "");
    // bindResult is still false, so this second bind fails too, yet no message or dialog of any
    // kind appears for the empty name.
    EXPECT_EQ(host.binds, 2);
    EXPECT_TRUE(ui.records.empty());
}

TEST_F(SettingsPageModelTest, ChangeAsksForALibraryAndReportsNothingWhenItCannotBind) {
    store.WriteText(kVantorKey, "DLLName", "/opt/old.so");
    model.ChooseLinkLibrary();  // cancelled
    // With ui.files empty the open dialog returns nothing, so the stored name stays and no bind
    // runs.
    EXPECT_EQ(host.binds, 0);
    const common::SInteractionRecord* dialog = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose devuzud interface to use");
    EXPECT_EQ(dialog->detail, "/opt/old.so");  // starts at the current name
    EXPECT_EQ(dialog->text, "Supported Files Types(*.so)");

    ui.files.push_back("/opt/new.so");
    host.bindResult = false;
    // The chosen file is stored and bound. Unlike a typed edit, a failed bind here shows no
    // message.
    model.ChooseLinkLibrary();
    EXPECT_EQ(store.ReadText(kVantorKey, "DLLName"), "/opt/new.so");
    EXPECT_EQ(host.binds, 1);
    EXPECT_EQ(ui.Last(common::EInteraction::Message), nullptr);
}

TEST_F(SettingsPageModelTest, AFolderFromTheListRestartsUnlessItLostItsScripts) {
    const std::string good = temp.MakeScriptFolder("good");
    const std::string empty = (temp / "empty").string();
    std::filesystem::create_directories(empty);
    store.WriteText(kVantorKey, "ScriptPath0", good);
    store.WriteText(kVantorKey, "ScriptPath1", empty);
    // Refresh loads the recent-folder list that ChooseRecentFolder indexes into, so it has to run
    // first.
    model.Refresh();

    // Entry 1 is the folder without scripts. The choice is refused with the error box, and the
    // host is not asked to change folder.
    model.ChooseRecentFolder(1);
    EXPECT_TRUE(host.changes.empty());
    ASSERT_NE(ui.Last(common::EInteraction::Message), nullptr);
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->text, "\nNo LUA files in this folder, choose again\n");

    // The current folder chosen again still restarts.
    model.ChooseRecentFolder(0);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0], std::make_pair(good, EFolderChoice::FromRecentList));
    model.ChooseRecentFolder(7);  // no such entry
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(SettingsPageModelTest, ChangeBrowsesUntilAFolderWithScriptsOrCancel) {
    const std::string good = temp.MakeScriptFolder("good");
    const std::string empty = (temp / "empty").string();
    std::filesystem::create_directories(empty);
    // The scripted dialog answers with these folders in turn. The empty one is refused with one
    // error box and browsing continues to the good one, which the host receives as a Change-button
    // choice. Once the queue is used up, the next browse counts as cancelled.
    ui.folders = {empty, good};
    model.BrowseForFolder();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0], std::make_pair(good, EFolderChoice::ChangeButton));
    EXPECT_EQ(ui.MessageTexts().size(), 1u);

    model.BrowseForFolder();  // cancelled
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(SettingsPageModelTest, RateAnswersSelectTheirEntry) {
    const struct {
        const char* answer;
        int entry;
    } cases[] = {{"1Mbits", 0}, {"500kbs", 1}, {"250kbs", 2}, {"800kbs", -1}, {"", -1}, {"x", -1}};
    // Only the three exact rate texts map to entries 0, 1 and 2. Any other text, an empty text or
    // a null pointer gives -1.
    for (const auto& c : cases) EXPECT_EQ(CSettingsPageModel::CanRateEntry(c.answer), c.entry) << c.answer;
    EXPECT_EQ(CSettingsPageModel::CanRateEntry(nullptr), -1);
    // The fake box starts at "500kbs", so the read selects entry 1. Once the box fails, the read
    // gives -1.
    EXPECT_EQ(model.ReadCanRate(), 1);
    SFakeBox::fail = true;
    EXPECT_EQ(model.ReadCanRate(), -1);
}

TEST_F(SettingsPageModelTest, SettingTheRateAsksFirstAndIsRefusedWhileConnected) {
    ui.answers.push_back(common::EAnswer::No);
    // The confirmation comes first: answering No returns -1 before anything reaches the box. Entry
    // 2 is named 250kb/s in the question.
    EXPECT_EQ(model.SetCanRate(2), -1);
    EXPECT_TRUE(SFakeBox::sent.empty());
    const common::SInteractionRecord* question = ui.Last(common::EInteraction::Message);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text, "Are you sure you want to set the CAN baud rate to 250kb/s ?");
    EXPECT_EQ(question->caption, "Confirm");
    EXPECT_EQ(question->buttons, common::EButtons::YesNo);

    ui.answers.push_back(common::EAnswer::Yes);
    // A Yes sends the entry number as the rate code and returns it.
    EXPECT_EQ(model.SetCanRate(2), 2);
    EXPECT_EQ(SFakeBox::sent, std::vector<int>{2});

    host.connected = true;
    ui.records.clear();
    // While connected the request is refused before any question: the refusal is the only message,
    // and no answer was queued for it.
    EXPECT_EQ(model.SetCanRate(0), -1);
    EXPECT_EQ(SFakeBox::sent, std::vector<int>{2}) << "nothing is sent while connected";
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"CAN Baud rate cannot be set when the ECU is connected"});

    // The library refusing with its code 8 gives the same message.
    host.connected = false;
    SFakeBox::fail = true;
    SFakeBox::error = 8;
    ui.records.clear();
    // A Yes is queued because, when not connected, the question is asked before the box is called.
    ui.answers.push_back(common::EAnswer::Yes);
    EXPECT_EQ(model.SetCanRate(0), -1);
    EXPECT_EQ(ui.MessageTexts().back(), "CAN Baud rate cannot be set when the ECU is connected");
}

}  // namespace
}  // namespace vantor::app
