// Global script functions that talk to the user, the main window, the settings and the link
// library's auxiliary entry points.
#include "ScriptFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorEcuHostApi = CScriptFixture;

TEST_F(VantorEcuHostApi, RegistryValuesLiveUnderTheProgramKey) {
    // Run returns an empty string on success and the error text otherwise. SetRegVal(-1) is stored
    // as the 32-bit unsigned 0xFFFFFFFF and reads back as 4294967295. A missing name reads as
    // empty text or 0.
    EXPECT_EQ(
        Run("SetRegStr('Tuner', 'Alice') SetRegVal('Laps', -1) s = GetRegStr('Tuner') v = GetRegVal('Laps') "
            "m = GetRegStr('Missing') n = GetRegVal('Missing')"),
        "");
    EXPECT_EQ(settings.ReadText(common::kVantorKey, "Tuner"), "Alice");
    EXPECT_EQ(settings.ReadNumber(common::kVantorKey, "Laps"), 0xFFFFFFFFu);
    EXPECT_EQ(Text("s"), "Alice");
    EXPECT_EQ(Number("v"), 4294967295.0);
    EXPECT_EQ(Text("m"), "");
    EXPECT_EQ(Number("n"), 0);
    settings.WriteText(common::kVantorKey, "Long", std::string(400, 'x'));
    EXPECT_EQ(Run("l = GetRegStr('Long')"), "");
    // The 400-character value comes back cut to 255 characters.
    EXPECT_EQ(Text("l").size(), 255u);
}

TEST_F(VantorEcuHostApi, LogFolderIsTheAnalysisProgramsDataFolder) {
    // Both calls use the "Data" value under kKestomirDirectoriesKey. SetLogFolder opens the folder
    // dialog preset with the current value and stores the answer.
    settings.WriteText(common::kKestomirDirectoriesKey, "Data", "/data/old");
    EXPECT_EQ(Run("f = GetLogFolder()"), "");
    EXPECT_EQ(Text("f"), "/data/old");
    // A queued answer that the next folder dialog returns.
    ui.folders.push_back("/data/new");
    EXPECT_EQ(Run("r = SetLogFolder()"), "");
    EXPECT_EQ(TypeOf("r"), "boolean");
    const common::SInteractionRecord* folderDialog = ui.Last(common::EInteraction::Folder);
    ASSERT_NE(folderDialog, nullptr);
    EXPECT_EQ(folderDialog->caption, "Choose Data Folder...");
    EXPECT_EQ(folderDialog->detail, "/data/old");
    EXPECT_EQ(settings.ReadText(common::kKestomirDirectoriesKey, "Data"), "/data/new");
    // Cancelling stores an empty text.
    EXPECT_EQ(Run("SetLogFolder()"), "");
    EXPECT_EQ(settings.ReadText(common::kKestomirDirectoriesKey, "Data"), "");
}

TEST_F(VantorEcuHostApi, MessagesProgressAndHelpText) {
    EXPECT_EQ(Run("MessageBox('Hello') Message('Status 1') ProgressRange(0, 50) ProgressValue(25) "
                  "SetPageHelpText('Help me')"),
              "");
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"Hello"});
    // Script message boxes carry the caption "Vantor".
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Vantor");
    EXPECT_EQ(host.LastStatus(), "Status 1");
    EXPECT_EQ(host.progressLow, 0);
    EXPECT_EQ(host.progressHigh, 50);
    EXPECT_EQ(host.progressValue, 25);
    EXPECT_EQ(host.pageHelpText, "Help me");
}

// Texts a script shows and the messages of its errors reach windows; a window laid out with
// megabytes of text would freeze the program outside the script's bounds.
TEST_F(VantorEcuHostApi, ShownTextsAndErrorMessagesAreBounded) {
    // This opens the modal box so that ModalBoxTitle and ModalBoxText take effect; otherwise they
    // do nothing (see the next test).
    host.modalBoxOpen = true;
    EXPECT_EQ(Run("big = string.rep('x', 1000000) MessageBox(big) Message(big) SetPageHelpText(big) "
                  "ModalBoxTitle(big) ModalBoxText(big)"),
              "");
    // Each of the five outputs receives only the first lua::kMaxShownTextBytes of the million
    // characters.
    const std::string shown(lua::kMaxShownTextBytes, 'x');
    EXPECT_EQ(ui.MessageTexts().back(), shown);
    EXPECT_EQ(host.LastStatus(), shown);
    EXPECT_EQ(host.pageHelpText, shown);
    EXPECT_EQ(host.modalBoxTitle, shown);
    EXPECT_EQ(host.modalBoxText, shown);
    // The error text starts with the chunk name and line, "test:1: ", followed by the message, and
    // the whole text is cut to the same bound.
    const std::string error = Run("error(big)");
    EXPECT_EQ(error.size(), lua::kMaxShownTextBytes);
    EXPECT_EQ(error.rfind("test:1: xxx", 0), 0u);
}

// Tools run scripts over the recording host: what a script shows must not pile up without end.
TEST_F(VantorEcuHostApi, TheRecordingHostKeepsTheNewestRecords) {
    // The checks allow anywhere from kKeptRecords to twice that many entries, but the last entry
    // must be the newest.
    EXPECT_EQ(Run("for i = 1, 100000 do Message('m' .. i) ProgressValue(i) end"), "");
    EXPECT_LE(host.statusTexts.size(), 2 * CHeadlessHost::kKeptRecords);
    EXPECT_GE(host.statusTexts.size(), CHeadlessHost::kKeptRecords);
    EXPECT_EQ(host.LastStatus(), "m100000");
    EXPECT_LE(host.progressValues.size(), 2 * CHeadlessHost::kKeptRecords);
    EXPECT_EQ(host.progressValues.back(), 100000);
}

TEST_F(VantorEcuHostApi, ModalBoxActsOnlyWhileALongOperationHasOne) {
    // With no modal box open, these calls leave the host's modal state unchanged.
    EXPECT_EQ(Run("ModalBox(1) ModalBoxTitle('T') ModalBoxText('X')"), "");
    EXPECT_FALSE(host.modalBoxVisible);
    EXPECT_EQ(host.modalBoxTitle, "");
    host.modalBoxOpen = true;
    EXPECT_EQ(Run("ModalBoxTimed(1) ModalBoxTitle('Title') ModalBoxText('Text')"), "");
    EXPECT_TRUE(host.modalBoxVisible);
    EXPECT_EQ(host.modalBoxTitle, "Title");
    EXPECT_EQ(host.modalBoxText, "Text");
    EXPECT_EQ(Run("ModalBox(0)"), "");
    EXPECT_FALSE(host.modalBoxVisible);
}

TEST_F(VantorEcuHostApi, DisconnectGoesOfflineWithItsMessage) {
    EXPECT_EQ(Run("Disconnect()"), "");
    EXPECT_TRUE(ui.MessageTexts().empty());  // offline: nothing to do
    GoOnline();
    // Online, Disconnect goes through host.onStopLink, which the fixture points at the fake's
    // Stop, and that is why stops counts 1.
    EXPECT_EQ(Run("Disconnect()"), "");
    EXPECT_FALSE(host.online);
    EXPECT_EQ(fakeecu::State().stops, 1);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"Lost communications with ECU - going offline"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Comms Failure");
}

TEST_F(VantorEcuHostApi, LiveDataAndAnalogueInputs) {
    // Offline: error 6, ReceiveData returns nothing, GetADC 0.
    EXPECT_EQ(Run("r = ReceiveData(1, 2) a = GetADC(3) e = GetError()"), "");
    EXPECT_EQ(TypeOf("r"), "nil");
    EXPECT_EQ(Number("a"), 0);
    EXPECT_EQ(Number("e"), DEVUZUD_FAILED_NOT_CONNECTED);

    // Online without the entry points: 0.
    GoOnline();
    EXPECT_EQ(Eval("ReceiveData(1, 2)"), 0);
    EXPECT_EQ(Eval("GetADC(3)"), 0);

    SLinkFunctions f = fakeecu::Functions();
    f.ReceiveData = &fakeecu::ReceiveData;
    f.GetADC = &fakeecu::GetADC;
    iface.SetLinkFunctions(f);
    // The fake answers 1*100+2.
    EXPECT_EQ(Eval("ReceiveData(1, 2)"), 102);
    // 259 is 0x103, and the fake answers 1000 plus 3.
    EXPECT_EQ(Eval("GetADC(259)"), 1003);  // channel low 8 bits
    // Selector 255 makes the fake return -1. The script then gets nil, the user sees an error box,
    // and the interface records not-connected.
    EXPECT_EQ(Run("r = ReceiveData(255, 1)"), "");
    EXPECT_EQ(TypeOf("r"), "nil");
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Disconnected from ECU"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Error");
    EXPECT_EQ(Eval("GetError()"), DEVUZUD_FAILED_NOT_CONNECTED);
}

TEST_F(VantorEcuHostApi, CanBitRate) {
    // Every element is preset to 9 so the test can see which elements get overwritten.
    EXPECT_EQ(Run("a = array.new(8) for i = 1, 8 do array.set(a, i, 9) end GetCANBaud(0, a)"), "");
    EXPECT_EQ(Eval("array.get(a, 1)"), 9);  // no entry point: nothing copied
    // A default-built table with only GetCANBaud set.
    SLinkFunctions f;
    f.GetCANBaud = &fakeecu::GetCANBaud;
    iface.SetLinkFunctions(f);
    EXPECT_EQ(Run("GetCANBaud(0, a)"), "");
    // The fake copies "500KBXYZ", but only the first six characters reach the array: element 7
    // reads 0, not 'Y'. The ECU pane shows those six characters after "Online: ".
    EXPECT_EQ(Eval("array.get(a, 1)"), '5');
    EXPECT_EQ(Eval("array.get(a, 6)"), 'X');
    EXPECT_EQ(Eval("array.get(a, 7)"), 0);
    EXPECT_EQ(host.ecuPaneText, "Online: 500KBX");

    // SetCANBaud: without the entry point error 1; online error 8.
    EXPECT_EQ(Run("SetCANBaud(3, 0)"), "");
    EXPECT_EQ(Eval("GetError()"), DEVUZUD_FAILED_CONNECT);
    host.online = true;
    EXPECT_EQ(Run("SetCANBaud(3, 0)"), "");
    EXPECT_EQ(Eval("GetError()"), 8);
}

TEST_F(VantorEcuHostApi, LogFilesOverSerialNeedTheirEntryPoints) {
    // Without their entry points, both calls return nil and show a box naming the function that
    // could not be called.
    EXPECT_EQ(Run("d = DownloadAllLogFilesOverSerial() x = DeleteAllLogFilesOverSerial()"), "");
    EXPECT_EQ(TypeOf("d"), "nil");
    EXPECT_EQ(TypeOf("x"), "nil");
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{
                  "Failed to call DownloadAllLogFilesOverSerial (pfn_downloadAllLogFilesOverSerial)",
                  "Failed to call DeleteAllLogFilesOverSerial (pfn_deleteAllLogFilesOverSerial)"}));
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "hmm");
    SLinkFunctions f;
    f.DownloadAllLogFilesOverSerial = &fakeecu::DownloadAll;
    iface.SetLinkFunctions(f);
    EXPECT_EQ(Run("d = DownloadAllLogFilesOverSerial()"), "");
    EXPECT_EQ(TypeOf("d"), "boolean");
}

TEST_F(VantorEcuHostApi, ProgBlockTakesItsDataFromAnArray) {
    // The array holds 0x101..0x104. ProgBlock passes only the low 8 bits of the first 3 elements,
    // which gives 1, 2, 3.
    EXPECT_EQ(Run("a = array.new(4) for i = 1, 4 do array.set(a, i, 0x100 + i) end ProgBlock(0x70000, a, 3)"),
              "");
    EXPECT_TRUE(fakeecu::State().programmed.empty());  // no entry point
    iface.SetLinkFunctions(fakeecu::Functions());
    EXPECT_EQ(Run("ProgBlock(0x70000, a, 3)"), "");
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x70000u);
    EXPECT_EQ(fakeecu::State().programmed, (std::vector<std::uint8_t>{1, 2, 3}));
    // Never more than the array holds; a plain number is not data.
    EXPECT_EQ(Run("ProgBlock(0x70000, a, 100)"), "");
    // A count of 100 is cut to the 4 elements the array holds.
    EXPECT_EQ(fakeecu::State().programmed.size(), 4u);
    fakeecu::State().programmed.clear();
    EXPECT_EQ(Run("ProgBlock(0x70000, 12345, 4)"), "");
    EXPECT_TRUE(fakeecu::State().programmed.empty());
}

}  // namespace
}  // namespace vantor::ecu::test
