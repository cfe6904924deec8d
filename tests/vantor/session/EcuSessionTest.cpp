/*
 * Tests EcuSession, whose ToggleConnection goes online or offline. Connecting runs constants.lua,
 * reads the title at CALTABLE, checks the ECU's identity against the scripts, and asks for a
 * password when the area holds one. The view double records titles, the connect button, the save
 * indicator and page refreshes, while the fake ECU counts starts, stops and block reads. Once
 * online, the save indicator follows writes to the ECU, and SaveToEcu runs the script's SaveECU. A
 * failed read, a loaded file or Close takes the session offline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <lua.hpp>

#include "SessionTestSupport.h"
#include "vantor/session/EcuSession.h"

namespace vantor::session::testing {
namespace {

using common::EAnswer;
using common::EInteraction;

// The title shown once connected: the prefix followed by the demo ECU's title.
const std::string kConnectedTitle = std::string(kTitleConnectedPrefix) + kDemoTitle;

class EcuSessionConnect : public SessionFixture {};

// Connecting drops the loaded image, starts the link with flag 0, sets the base pointer to the
// demo CALTABLE and refreshes the pages once.
TEST_F(EcuSessionConnect, GoesOnlineWithTheTitleAndTheBasePointer) {
    iface.SetImage(std::vector<std::uint8_t>(64, 0));
    ASSERT_TRUE(iface.HasImage());

    EXPECT_TRUE(session.ToggleConnection());

    EXPECT_TRUE(session.IsOnline());
    EXPECT_TRUE(iface.IsOnline());
    EXPECT_FALSE(iface.HasImage()) << "connecting frees the calibration image";
    EXPECT_EQ(fakeecu::State().starts, 1);
    EXPECT_EQ(fakeecu::State().startFlag, 0);
    EXPECT_EQ(view.Title(), kConnectedTitle);
    EXPECT_EQ(view.connect, (SConnectButtonState{true, "&Disconnect from ECU", 187}));
    EXPECT_EQ(iface.BasePtr(), kCalTable);
    EXPECT_TRUE(view.saveCalibrationEnabled);
    EXPECT_EQ(view.progressToEndCount, 1);
    EXPECT_EQ(view.refreshCount, 1);
    EXPECT_TRUE(ui.records.empty()) << "identity matches and the password area is erased";
    // Every later read goes to the ECU through the base pointer.
    EXPECT_EQ(iface.GetByte(0x30), 'V');
}

// A modified image is offered through the save dialog, answered from ui.files. The file holds the
// whole 16384-byte image with the edit at 0x10, and only then is the image freed.
TEST_F(EcuSessionConnect, UnsavedImageEditsAreOfferedForSavingBeforeTheImageGoes) {
    iface.SetImage(std::vector<std::uint8_t>(16384, 0));
    iface.SetByte(0x10, 0x99);
    ASSERT_TRUE(iface.IsImageModified());
    const std::string saved = (folder.Path() / "kept.cal").string();
    ui.files.push_back(saved);

    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::SaveFile), 1);
    std::ifstream in(saved, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 16384u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0x10]), 0x99);
    EXPECT_FALSE(iface.HasImage());
}

TEST_F(EcuSessionConnect, AnUnmodifiedImageGoesWithoutAQuestion) {
    iface.SetImage(std::vector<std::uint8_t>(16384, 0));
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::SaveFile), 0);
}

// The title field is 32 bytes, so "SHORT" plus 27 zeros is shown as 27 spaces then "SHORT",
// filling the same 32 characters from the right.
TEST_F(EcuSessionConnect, ShortTitlesAreRightAligned) {
    fakeecu::Put(kCalTable, std::string("SHORT") + std::string(27, '\0'));
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + std::string(27, ' ') + "SHORT");
}

// A failed start ends the connect before the title is read: no block reads, no message, and the
// button back to its connect caption.
TEST_F(EcuSessionConnect, StartFailingStaysOfflineWithoutAMessage) {
    fakeecu::State().startResult = false;
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_EQ(view.connect, (SConnectButtonState{false, "&Connect to ECU", 180}));
    EXPECT_TRUE(ui.records.empty());
    EXPECT_EQ(fakeecu::State().blockReads, 0);
}

// An empty set of link functions counts as no library, and the session stays offline.
TEST_F(EcuSessionConnect, NoLibraryMeansNoConnection) {
    iface.SetLinkFunctions(ecu::SLinkFunctions{});
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

// If the title cannot be read, the session reports a comms failure and goes offline without
// stopping the link or refreshing the pages.
TEST_F(EcuSessionConnect, TitleReadFailureGoesOfflineWithItsMessageAndLeavesTheLinkOpen) {
    fakeecu::State().failBlockReads = true;
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_FALSE(session.IsOnline());
    const common::SInteractionRecord* m = FindMessage("Comms Failure");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "No Response from ECU - Check Connections");
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_EQ(fakeecu::State().stops, 0);
    EXPECT_EQ(view.refreshCount, 0);
}

TEST_F(EcuSessionConnect, ConstantsErrorsLeaveTheDefaults) {
    // The title area defaults to 32 bytes at script address 0; with no CALTABLE the base
    // pointer stays 0, so the fake's title must sit at ECU address 0.
    UseConstants("this is not lua (");
    fakeecu::Put(0, std::string("RAW TITLE AT ZERO") + std::string(15, '\0'));  // over the flash there
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + TitleField("RAW TITLE AT ZERO"));
    EXPECT_EQ(iface.BasePtr(), 0u);
    // With the broken constants there is no SaveECU, so saving to the ECU is not offered.
    EXPECT_FALSE(session.IsSaveEcuDefined());
}

TEST_F(EcuSessionConnect, LoopingConstantsIsStoppedAndReportedAsAScriptError) {
    ecu::lua::SScriptLimits limits;
    limits.instructionsPerCall = 20000;
    session.SetScriptLimits(limits);
    UseConstants("TITLELENGTH = 17\nwhile true do end\n");
    fakeecu::Put(0, "RAW TITLE AT ZERO");
    // Connecting goes on with what ran before the bound, as with any faulty constants.lua.
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(view.Title(), std::string(kTitleConnectedPrefix) + TitleField("RAW TITLE AT ZERO"));
    ASSERT_FALSE(inner.statusTexts.empty());
    EXPECT_EQ(inner.statusTexts.front().rfind("Script error in constants.lua: ", 0), 0u)
        << inner.statusTexts.front();
    EXPECT_NE(inner.statusTexts.front().find("constants.lua:2: instruction limit reached"),
              std::string::npos);
}

// The second toggle only disconnects: one stop, no new start, one more refresh and the save
// indicator hidden.
TEST_F(EcuSessionConnect, DisconnectStopsTheLinkAndRefreshesThePages) {
    ASSERT_TRUE(session.ToggleConnection());
    const int refreshes = view.refreshCount;
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1);
    EXPECT_EQ(fakeecu::State().starts, 1) << "the second click only disconnects";
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_EQ(view.connect.caption, "&Connect to ECU");
    EXPECT_EQ(view.refreshCount, refreshes + 1);
    EXPECT_FALSE(view.indicator.visible);
}

// Counts calls to the library's registration hook; the test that installs the hook resets it
// first.
int g_registerCalls = 0;

// Stands in for the library's RegisterLUAFunctions hook by adding a global LinkSoftwareID that
// returns a fixed identity. The lambda captures nothing, so it converts to a lua_CFunction.
extern "C" void FakeRegisterLuaFunctions(lua_State* L) {
    ++g_registerCalls;
    // The library's own script function, reachable from constants.lua.
    lua_pushcfunction(L, [](lua_State* S) -> int {
        lua_pushstring(S, "VTR27-DEMO-0001");
        return 1;
    });
    lua_setglobal(L, "LinkSoftwareID");
}

// The hook runs once for the Lua state made while connecting and once more for the state SaveToEcu
// makes; the byte written first gives SaveToEcu something to save.
TEST_F(EcuSessionConnect, TheLibrarysScriptFunctionsAreInEveryStateTheSessionMakes) {
    ecu::SLinkFunctions link = fakeecu::FunctionsWithError();
    link.RegisterLUAFunctions = FakeRegisterLuaFunctions;
    iface.SetLinkFunctions(link);
    g_registerCalls = 0;
    // The identity comes from the library's function: a mismatch would ask a question.
    UseConstants(DemoConstants("function GetECUSoftwareID() return LinkSoftwareID() end\n"));
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::Message), 0);
    EXPECT_EQ(g_registerCalls, 1);
    iface.SetByte(0x100, 1);
    session.SaveToEcu();
    EXPECT_EQ(g_registerCalls, 2);
}

class EcuSessionIdentity : public SessionFixture {};

// The identity sits at kCalTable + 0x30. A No answer to the mismatch question leaves the session
// offline without stopping the link.
TEST_F(EcuSessionIdentity, MismatchAnsweredNoStaysOffline) {
    fakeecu::Put(kCalTable + 0x30, std::string("VTR28-OTHER") + '\0');
    ui.answers.push_back(EAnswer::No);
    EXPECT_FALSE(session.ToggleConnection());

    const common::SInteractionRecord* m = FindMessage("Scripts/ECU Version Verification");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->buttons, common::EButtons::YesNo);
    EXPECT_EQ(m->text,
              "Warning: ECU ID does not match current script files\r\n\r\n"
              "ECU ID is:    \"VTR28-OTHER\"\r\n"
              "Script ID is: \"VTR27-DEMO-*\"\r\n\r\n"
              "Do you want to continue (data corruption may occur)?");
    EXPECT_FALSE(session.IsOnline());
    // "Vantor offline" first, then the offline state's own title.
    ASSERT_GE(view.titles.size(), 2u);
    EXPECT_EQ(view.titles[view.titles.size() - 2], kTitleOffline);
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_EQ(fakeecu::State().stops, 0);
}

TEST_F(EcuSessionIdentity, MismatchAnsweredYesConnects) {
    fakeecu::Put(kCalTable + 0x30, std::string("VTR28-OTHER") + '\0');
    ui.answers.push_back(EAnswer::Yes);
    EXPECT_TRUE(session.ToggleConnection());
    EXPECT_NE(FindMessage("Scripts/ECU Version Verification"), nullptr);
    EXPECT_EQ(view.Title(), kConnectedTitle);
}

TEST_F(EcuSessionIdentity, WithoutTheEcuIdentityFunctionEveryFolderIsAccepted) {
    // The script pattern is not consulted when the ECU identity cannot be read.
    UseConstants("CALTABLE = 0x40000 function GetScriptsSoftwareID() return 'NOTHING-LIKE-IT' end");
    EXPECT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::Message), 0);
}

// With no GetScriptsSoftwareID the script pattern is empty, so the identity "ANY" does not match
// and the question shows an empty script ID.
TEST_F(EcuSessionIdentity, WithoutAPatternOnlyAnEmptyIdentityMatches) {
    UseConstants("CALTABLE = 0x40000 function GetECUSoftwareID() return 'ANY' end");
    ui.answers.push_back(EAnswer::No);
    EXPECT_FALSE(session.ToggleConnection());
    const common::SInteractionRecord* m = FindMessage("Scripts/ECU Version Verification");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->text.find("ECU ID is:    \"ANY\"\r\nScript ID is: \"\""), std::string::npos);
}

// 0x32 lies inside the identity bytes from 0x30 on, so the identity script's read fails. That
// stops the link, and no mismatch question is asked.
TEST_F(EcuSessionIdentity, AReadFailureInsideTheIdentityScriptEndsTheConnect) {
    fakeecu::State().failingAddress = kCalTable + 0x32;
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1) << "a failed read stops the link";
    EXPECT_EQ(FindMessage("Scripts/ECU Version Verification"), nullptr);
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

// SetPassword writes the password, cut or zero-padded to 16 bytes, into the demo password area at
// kCalTable + 0x20. ExpectPasswordNowhere checks that a password shows up in no message, status
// text, title or setting value.
class EcuSessionPassword : public SessionFixture {
  protected:
    void SetPassword(const std::string& password) {
        std::string area = password;
        area.resize(16, '\0');
        fakeecu::Put(kCalTable + 0x20, area);
    }
    void ExpectPasswordNowhere(const std::string& password) const {
        for (const common::SInteractionRecord& r : ui.records) {
            EXPECT_EQ(r.text.find(password), std::string::npos) << r.text;
            EXPECT_EQ(r.caption.find(password), std::string::npos);
            EXPECT_EQ(r.detail.find(password), std::string::npos);
        }
        for (const std::string& s : inner.statusTexts) EXPECT_EQ(s.find(password), std::string::npos);
        for (const std::string& t : view.titles) EXPECT_EQ(t.find(password), std::string::npos);
        for (const std::string& name : settings.ValueNames(common::kVantorKey))
            EXPECT_EQ(settings.ReadText(common::kVantorKey, name).find(password), std::string::npos);
    }
};

// The demo area is sixteen 0xFF bytes; the second toggle disconnects, and an area of sixteen zeros
// also asks nothing.
TEST_F(EcuSessionPassword, ErasedOrEmptyAreaAsksNothing) {
    EXPECT_TRUE(session.ToggleConnection());  // sixteen 0xFF bytes
    EXPECT_EQ(CountKind(EInteraction::AskText), 0);
    session.ToggleConnection();
    SetPassword("");
    EXPECT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::AskText), 0);
}

// An erased area is accepted whatever PASSWORDLENGTH the script folder gives it.
TEST_F(EcuSessionPassword, AnErasedAreaOfAnyLengthAsksNothing) {
    struct SCase {
        int length;
        std::string area;
        bool asks;
    };
    // An area of PASSWORDLENGTH bytes that are all 0xFF asks nothing. Any other byte in it asks:
    // "AB" after sixteen 0xFF in a 32-byte area, or "A" after seven.
    const SCase cases[] = {
        {8, std::string(8, '\xFF'), false},
        {16, std::string(16, '\xFF'), false},
        {32, std::string(32, '\xFF'), false},
        {32, std::string(16, '\xFF') + "AB" + std::string(14, '\0'), true},
        {8, std::string(7, '\xFF') + "A", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.length);
        if (session.IsOnline()) session.ToggleConnection();
        UseConstants(
            DemoConstants("PASSWORDOFFSET = 0x100\nPASSWORDLENGTH = " + std::to_string(c.length) + "\n"));
        fakeecu::Put(kCalTable + 0x100, c.area);
        // A queued cancel answers any question, so a case that asks fails to connect; the unused
        // answer is cleared after each case.
        ui.texts.push_back(std::nullopt);
        ui.records.clear();
        EXPECT_EQ(session.ToggleConnection(), !c.asks);
        EXPECT_EQ(CountKind(EInteraction::AskText), c.asks ? 1 : 0);
        ui.texts.clear();
    }
}

TEST_F(EcuSessionPassword, AreaWithoutPasswordFlagIsNotRead) {
    UseConstants(DemoConstants("PASSWORD = 0\n"));
    SetPassword("secret");
    EXPECT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::AskText), 0);
}

// The typed answer differs only in case and is refused. The question is masked, the title passes
// through the offline title, the link is not stopped, and neither password appears anywhere.
TEST_F(EcuSessionPassword, WrongPasswordGoesOffline) {
    SetPassword("Secret1");
    ui.texts.push_back(std::string("secret1"));  // case matters
    EXPECT_FALSE(session.ToggleConnection());

    const common::SInteractionRecord* ask = ui.Last(EInteraction::AskText);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->detail, "masked");
    const common::SInteractionRecord* m = FindMessage("Access Denied");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Incorrect Password - ECU offline");
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_NE(std::find(view.titles.begin(), view.titles.end(), kTitleOffline), view.titles.end());
    EXPECT_EQ(fakeecu::State().stops, 0);
    ExpectPasswordNowhere("Secret1");
    ExpectPasswordNowhere("secret1");
}

TEST_F(EcuSessionPassword, CancelGoesOfflineWithoutAMessage) {
    SetPassword("Secret1");
    ui.texts.push_back(std::nullopt);
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::Message), 0);
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(view.Title(), kTitleNotConnected);
}

// The accepted password is remembered: the same ECU connects again without asking. An ECU with
// another password asks again, and the remembered one no longer fits.
TEST_F(EcuSessionPassword, RightPasswordIsRememberedForThatPasswordOnly) {
    SetPassword("Secret1");
    ui.texts.push_back(std::string("Secret1"));
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::AskText), 1);
    ExpectPasswordNowhere("Secret1");

    // The same ECU again: no question.
    session.ToggleConnection();
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::AskText), 1);

    // An ECU holding another password asks again, and a wrong answer is refused.
    session.ToggleConnection();
    SetPassword("Other22");
    ui.texts.push_back(std::string("Secret1"));
    EXPECT_FALSE(session.ToggleConnection());
    EXPECT_EQ(CountKind(EInteraction::AskText), 2);
    EXPECT_NE(FindMessage("Access Denied"), nullptr);
}

// Sixteen characters fill the area, so the password has no zero after it.
TEST_F(EcuSessionPassword, AFullLengthPasswordNeedsNoTerminator) {
    SetPassword("0123456789ABCDEF");
    ui.texts.push_back(std::string("0123456789ABCDEF"));
    EXPECT_TRUE(session.ToggleConnection());
}

// The ECU holds its password as 8-bit characters; the dialog hands over what was typed as UTF-8.
TEST_F(EcuSessionPassword, EightBitPasswordsMatchTheCharactersTyped) {
    struct SCase {
        const char* stored;
        const char* typed;
        bool accepted;
    };
    // The typed UTF-8 is accepted when it stands for the stored 8-bit characters or equals the
    // stored bytes; a plain e or the capital É is refused.
    const SCase cases[] = {
        {"Mot\xE9ur-\xC5", "Mot\xC3\xA9ur-\xC3\x85", true},  // Latin-1 area, typed "Motéur-Å"
        {"Mot\xC3\xA9ur", "Mot\xC3\xA9ur", true},            // an area holding the same bytes as typed
        {"Mot\xE9ur", "Moteur", false},
        {"Mot\xE9ur", "Mot\xC3\x89ur", false},  // "É": letter case still matters
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed);
        if (session.IsOnline()) session.ToggleConnection();
        SetPassword(c.stored);
        ui.texts.push_back(std::string(c.typed));
        EXPECT_EQ(session.ToggleConnection(), c.accepted);
        EXPECT_EQ(FindMessage("Access Denied") != nullptr, !c.accepted);
        // Clearing the records keeps each case's Access Denied check to its own connect.
        ui.records.clear();
    }
}

class EcuSessionIndicator : public SessionFixture {};

// Online, a byte written through the interface goes to kCalTable + 0x100 on the ECU, and the
// indicator turns from {true, false} to {true, true}. A click on the indicator runs SaveECU, after
// which the fake's flash copy holds the byte and the written flag is cleared.
TEST_F(EcuSessionIndicator, OnlineWritesShowItAndSaveEcuClearsIt) {
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_TRUE(session.IsSaveEcuDefined());
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, false}));

    iface.SetByte(0x100, 0x42);
    EXPECT_EQ(fakeecu::Byte(kCalTable + 0x100), 0x42);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, true}));

    // A click outside the indicator does nothing.
    EXPECT_FALSE(session.OnStatusBarClick(10, 10, 1000));
    EXPECT_EQ(fakeecu::Memory().SaveCount(), 0u);

    EXPECT_TRUE(session.OnStatusBarClick(600, 10, 1000));
    EXPECT_EQ(fakeecu::Memory().SaveCount(), 1u) << "SaveECU wrote the save register";
    EXPECT_EQ(fakeecu::Byte(ecusim::kFlashCalibrationCopy + 0x100), 0x42) << "the ECU kept its calibration";
    EXPECT_FALSE(iface.IsEcuWritten());
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, false}));
}

// With nothing written, neither a click nor SaveToEcu saves.
TEST_F(EcuSessionIndicator, ClickWithNothingWrittenDoesNothing) {
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_FALSE(session.OnStatusBarClick(600, 10, 1000));
    EXPECT_FALSE(session.SaveToEcu());
    EXPECT_EQ(fakeecu::Memory().SaveCount(), 0u);
}

// With SaveECU set to nil there is no indicator, and SaveToEcu fails while the written flag stays
// set.
TEST_F(EcuSessionIndicator, OfflineOrWithoutSaveEcuThereIsNoIndicator) {
    EXPECT_FALSE(view.indicator.visible);
    UseConstants(DemoConstants("SaveECU = nil\n"));
    ASSERT_TRUE(session.ToggleConnection());
    EXPECT_FALSE(session.IsSaveEcuDefined());
    EXPECT_FALSE(view.indicator.visible);
    iface.SetByte(0x100, 0x43);
    EXPECT_FALSE(session.SaveToEcu());
    EXPECT_TRUE(iface.IsEcuWritten());
}

// When SaveECU raises an error, the written flag and the lit indicator stay, and the error text
// reaches the status bar.
TEST_F(EcuSessionIndicator, AFailingSaveEcuKeepsTheIndicator) {
    UseConstants(DemoConstants("function SaveECU() error('save register not answering') end\n"));
    ASSERT_TRUE(session.ToggleConnection());
    iface.SetByte(0x100, 0x44);
    EXPECT_FALSE(session.SaveToEcu());
    EXPECT_TRUE(iface.IsEcuWritten()) << "the ECU may not have kept its calibration";
    EXPECT_EQ(view.indicator, (SSaveIndicatorState{true, true}));
    EXPECT_NE(inner.LastStatus().find("save register not answering"), std::string::npos);
}

class EcuSessionFallback : public SessionFixture {};

// A read that fails while online returns 0, stops the link and puts the session and its view
// offline.
TEST_F(EcuSessionFallback, AFailedReadWhileOnlineStopsTheLinkAndGoesOffline) {
    ASSERT_TRUE(session.ToggleConnection());
    fakeecu::State().failingAddress = kCalTable + 0x200;
    EXPECT_EQ(iface.GetByte(0x200), 0);
    EXPECT_FALSE(session.IsOnline());
    EXPECT_FALSE(iface.IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1);
    EXPECT_EQ(view.Title(), kTitleNotConnected);
    EXPECT_EQ(view.connect.caption, "&Connect to ECU");
}

// AfterFileLoaded(true) stops the link, shows the loaded file's title and makes the second refresh
// after the one from connecting. AfterFileLoaded(false) refreshes nothing.
TEST_F(EcuSessionFallback, LoadingAFileStopsTheLinkAndShowsTheFilesTitle) {
    ASSERT_TRUE(session.ToggleConnection());
    std::vector<std::uint8_t> image(16384, 0);
    const std::string fileTitle = "FILE TITLE";
    std::copy(fileTitle.begin(), fileTitle.end(), image.begin());
    iface.SetImage(image);

    session.AfterFileLoaded(true);
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1);
    EXPECT_EQ(view.Title(), std::string(kTitleFileLoadedPrefix) + TitleField(fileTitle));
    EXPECT_TRUE(view.saveCalibrationEnabled);
    EXPECT_EQ(view.refreshCount, 2);
    session.AfterFileLoaded(false);
    EXPECT_EQ(view.refreshCount, 2);
}

// Close stops the link only when a session is open.
TEST_F(EcuSessionFallback, CloseAtExitStopsAnOpenSession) {
    session.Close();
    EXPECT_EQ(fakeecu::State().stops, 0);
    ASSERT_TRUE(session.ToggleConnection());
    session.Close();
    EXPECT_FALSE(session.IsOnline());
    EXPECT_EQ(fakeecu::State().stops, 1);
}

}  // namespace
}  // namespace vantor::session::testing
