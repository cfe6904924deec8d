// "Program ECU from File" and "Save Cal to File As..." as the main window and vantor-cli run
// them: which address each kind of file goes to, the session around programming, and the online
// save of the ECU's calibration.
#include <gtest/gtest.h>

#include <fstream>

#include "EcuFixture.h"
#include "vantor/programming/ProgramEcuCommand.h"
#include "vantor/programming/ProgrammingConstants.h"
#include "vantor/programming/SaveCalAsCommand.h"

namespace vantor::programming::test {
namespace {

namespace fakeecu = testsupport::fakeecu;

// The session and the pages as the commands see them; every call is noted in order.
class CRecordingHost final : public IProgrammingHost {
  public:
    // Holds references to the fixture's interface and headless host, so both must outlive it; the
    // online flag lives in the host, and the tests set and read it as host.online.
    CRecordingHost(ecu::CInterface& iface, ecu::CHeadlessHost& window) : iface_(iface), window_(window) {}
    bool IsOnline() const override { return window_.online; }
    // Frees the interface's image and then starts the fake ECU. Because && stops early, a false
    // connectSucceeds leaves the fake unstarted and the session offline, which the failed RAM
    // write test relies on.
    bool Connect() override {
        calls.push_back("connect");
        iface_.FreeImage();
        window_.online = connectSucceeds && fakeecu::Start(0);
        return window_.online;
    }
    // Only clears the online flag; the fake ECU is never told to stop.
    void Disconnect() override {
        calls.push_back("disconnect");
        window_.online = false;
    }
    // Pausing and resuming do nothing except leave their mark in calls, so tests can check that
    // they bracket the programming.
    void PausePages() override { calls.push_back("pause"); }
    void ResumePages() override { calls.push_back("resume"); }

    // Every session call in the order made; tests compare the whole list, so an extra or reordered
    // call fails them.
    std::vector<std::string> calls;
    bool connectSucceeds = true;

  private:
    ecu::CInterface& iface_;
    ecu::CHeadlessHost& window_;
};

// Wires the interface to the fake ECU's link functions and to the fixture folder where
// constants.lua is written. It also gives the interface a 0x80000-byte memory, which holds the
// default programming address 0x70000.
class ProgrammingCommands : public ecu::test::CEcuFixture {
  protected:
    ProgrammingCommands() {
        iface.SetLinkFunctions(fakeecu::Functions());
        iface.SetScriptFolder(folder.string());
        iface.SetMemSize(0x80000);
    }
    void Constants(const std::string& text) { WriteText("constants.lua", text); }
    // Byte i is (i * 13 + 1) cut to 8 bits: 1, 14 and 27 for i = 0..2, and 5 for i = 20 (261 -
    // 256). Equal sizes give equal contents, and no buffer is all zeros.
    std::vector<std::uint8_t> Data(std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
        return bytes;
    }

    // Members are built in declaration order, so session exists before the two commands that take
    // a reference to it; iface and host come from the base fixture.
    CRecordingHost session{iface, host};
    CProgramEcuCommand program{iface, session};
    CSaveCalAsCommand save{iface, session};
};

// Only the last extension counts, and its case does not: "x.bin.cal" is a calibration, and neither
// "bin" (no dot) nor "" is firmware.
TEST(ProgrammingFiles, FirmwareIsANameEndingInBinInAnyCase) {
    struct SCase {
        const char* name;
        bool firmware;
    };
    for (const SCase& c : {SCase{"ecu.bin", true}, SCase{"ECU.BIN", true}, SCase{"dir/a.Bin", true},
                           SCase{"x.bin.cal", false}, SCase{"a.cal", false}, SCase{"bin", false},
                           SCase{"a.binx", false}, SCase{"a.bi", false}, SCase{"", false}}) {
        EXPECT_EQ(IsFirmwareFile(c.name), c.firmware) << c.name;
    }
}

// Each case checks the fake's programmed address and bytes after its own run; "x.bin.cal" takes
// the calibration address because its last extension is .cal.
TEST_F(ProgrammingCommands, EachKindOfFileGoesToItsAddressFromTheConstants) {
    Constants("PROGCALSTART = 0x30000\nPROGFWSTART = 0x1000\n");
    struct SCase {
        const char* name;
        std::uint32_t address;
    };
    for (const SCase& c : {SCase{"cal.cal", 0x30000}, SCase{"fw.bin", 0x1000}, SCase{"FW.BIN", 0x1000},
                           SCase{"x.bin.cal", 0x30000}}) {
        SCOPED_TRACE(c.name);
        const std::string file = WriteFile(c.name, Data(24));
        EXPECT_EQ(program.RunWithFile(file), CProgramEcuCommand::EOutcome::Programmed);
        EXPECT_EQ(fakeecu::State().programmedAddress, c.address);
        EXPECT_EQ(fakeecu::State().programmed, Data(24));
    }
}

// With neither PROGCALSTART nor PROGFWSTART set, calibration and firmware files both land at
// 0x70000.
TEST_F(ProgrammingCommands, WithoutAddressesInTheConstantsTheDefaultIsUsed) {
    Constants("-- nothing about programming\n");
    EXPECT_EQ(program.RunWithFile(WriteFile("a.cal", Data(8))), CProgramEcuCommand::EOutcome::Programmed);
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x70000u);
    EXPECT_EQ(program.RunWithFile(WriteFile("a.bin", Data(8))), CProgramEcuCommand::EOutcome::Programmed);
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x70000u);
}

// Online, the command pauses the pages and disconnects before flashing, then connects and resumes,
// leaving the host online again.
TEST_F(ProgrammingCommands, OnlineTheSessionIsClosedForProgrammingAndStartedAgainAfterIt) {
    Constants("PROGCALSTART = 0x30000\n");
    host.online = true;
    ASSERT_EQ(program.RunWithFile(WriteFile("a.cal", Data(8))), CProgramEcuCommand::EOutcome::Programmed);
    EXPECT_EQ(session.calls, (std::vector<std::string>{"pause", "disconnect", "connect", "resume"}));
    EXPECT_TRUE(host.online);
    // 1 s after disconnecting, the preparation, 3 s of the result, 1 s before reconnecting.
    EXPECT_EQ(sleptMs, 1000 + 2000 + 3000 + 1000);
    EXPECT_FALSE(program.IsRunning());
}

// The host starts offline here, so there is nothing to disconnect; after the failed flash no
// connect follows, and the progress text ends on the failure.
TEST_F(ProgrammingCommands, AFailedProgrammingDoesNotReconnect) {
    fakeecu::State().progResult = false;
    ASSERT_EQ(program.RunWithFile(WriteFile("a.cal", Data(8))), CProgramEcuCommand::EOutcome::Failed);
    EXPECT_EQ(session.calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressUpdate)->text, "Programming Failed");
}

// With LOADCALRAM true, a calibration file goes into RAM at the base pointer plus LOADCALRAMSTART
// (0x40000 + 0x100 = 0x40100). This happens after a connect with no pause, and nothing is flashed.
TEST_F(ProgrammingCommands, LoadCalRamWritesTheCalibrationIntoRamAfterConnecting) {
    Constants("LOADCALRAM = true\nLOADCALRAMSTART = 0x100\nPROGCALSTART = 0x30000\nSetBasePtr(0x40000)\n");
    ASSERT_EQ(program.RunWithFile(WriteFile("a.cal", Data(16))), CProgramEcuCommand::EOutcome::WrittenToRam);
    EXPECT_EQ(session.calls, (std::vector<std::string>{"connect"}));
    EXPECT_TRUE(fakeecu::State().programmed.empty());
    const std::vector<std::uint8_t> data = Data(16);
    EXPECT_EQ(fakeecu::Get(0x40100, 16), std::string(data.begin(), data.end()));
    // A firmware file is flashed whatever LOADCALRAM says.
    EXPECT_EQ(program.RunWithFile(WriteFile("a.bin", Data(16))), CProgramEcuCommand::EOutcome::Programmed);
}

// LOADCALRAM = 1 is a Lua number, not the boolean true, so the file is flashed.
TEST_F(ProgrammingCommands, LoadCalRamThatIsNotABooleanTrueFlashes) {
    Constants("LOADCALRAM = 1\nPROGCALSTART = 0x30000\n");
    EXPECT_EQ(program.RunWithFile(WriteFile("a.cal", Data(16))), CProgramEcuCommand::EOutcome::Programmed);
}

// The connect fails before the fake is started, so the RAM write never happens and the fake counts
// no writes.
TEST_F(ProgrammingCommands, ARamWriteThatCannotConnectWritesNothing) {
    Constants("LOADCALRAM = true\n");
    session.connectSucceeds = false;
    EXPECT_EQ(program.RunWithFile(WriteFile("a.cal", Data(16))), CProgramEcuCommand::EOutcome::Failed);
    EXPECT_EQ(fakeecu::State().writes, 0);
}

// With no file queued in ui.files, the open dialog comes back cancelled. The filter still offers
// both *.cal and *.bin, and neither the session nor the fake ECU is touched.
TEST_F(ProgrammingCommands, TheMenuCommandOffersBothKindsAndACancelDoesNothing) {
    EXPECT_EQ(program.Run(), CProgramEcuCommand::EOutcome::Cancelled);
    const auto* dialog = ui.Last(common::EInteraction::OpenFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Choose file to Load");
    EXPECT_NE(dialog->text.find("*.cal"), std::string::npos);
    EXPECT_NE(dialog->text.find("*.bin"), std::string::npos);
    EXPECT_TRUE(session.calls.empty());
    EXPECT_EQ(fakeecu::State().starts, 0);
}

// Online, the base is CALTABLE and the length comes from calling ECUCALLENGTH, so 48 of the 64
// poked bytes are saved. ".cal" is added to the chosen name, and the read is bracketed by pause
// and resume.
TEST_F(ProgrammingCommands, SaveOnlineTakesTheLengthAndBaseFromTheConstants) {
    Constants("CALTABLE = 0x40000\nfunction ECUCALLENGTH() return 48 end\n");
    host.online = true;
    fakeecu::Memory().Poke(0x40000, Data(64).data(), 64);
    const std::string target = (folder / "fromecu").string();
    ui.files.push_back(target);
    ASSERT_EQ(save.Run(), CSaveCalAsCommand::EOutcome::Saved);
    const std::vector<std::uint8_t> data = Data(64);
    const std::vector<std::uint8_t> expected(data.begin(), data.begin() + 48);
    EXPECT_EQ(ReadFile(target + ".cal"), expected);
    EXPECT_EQ(iface.BasePtr(), 0x40000u);
    EXPECT_EQ(save.LastLength(), 48u);
    EXPECT_EQ(ui.Last(common::EInteraction::SaveFile)->caption, "Choose Cal file to Save");
    EXPECT_EQ(ui.Last(common::EInteraction::SaveFile)->text, "Supported Files Types(*.cal)");
    EXPECT_EQ(session.calls, (std::vector<std::string>{"pause", "resume"}));
}

// The command reads the constants once: a constants.lua or an ECUCALLENGTH that talks to the
// user or to the ECU must not do so twice for one save.
TEST_F(ProgrammingCommands, SaveOnlineRunsTheConstantsOnce) {
    // Each run of the script adds one to ConstantsRuns and each length call adds one to
    // LengthCalls in the settings, so one save must leave both at 1.
    Constants(
        "SetRegVal('ConstantsRuns', GetRegVal('ConstantsRuns') + 1)\n"
        "CALTABLE = 0x40000\n"
        "function ECUCALLENGTH() SetRegVal('LengthCalls', GetRegVal('LengthCalls') + 1) return 16 end\n");
    host.online = true;
    ui.files.push_back((folder / "once").string());
    ASSERT_EQ(save.Run(), CSaveCalAsCommand::EOutcome::Saved);
    EXPECT_EQ(ReadFile((folder / "once.cal").string()).size(), 16u);
    EXPECT_EQ(settings.ReadNumber(common::kVantorKey, "ConstantsRuns"), 1u);
    EXPECT_EQ(settings.ReadNumber(common::kVantorKey, "LengthCalls"), 1u);
}

// ECUCALLENGTH here is a number rather than a function, so it is not used and the save falls back
// to 16384 bytes. SaveOnline takes the path as given, .cal already included.
TEST_F(ProgrammingCommands, SaveOnlineWithoutEcuCalLengthSaves16384Bytes) {
    Constants("CALTABLE = 0x40000\nECUCALLENGTH = 5\n");
    host.online = true;
    EXPECT_EQ(save.SaveOnline((folder / "x.cal").string()), CSaveCalAsCommand::EOutcome::Saved);
    EXPECT_EQ(ReadFile((folder / "x.cal").string()).size(), 16384u);
}

// With every block read failing, the save reports Failed and the target file is not created.
TEST_F(ProgrammingCommands, SaveOnlineThatCannotReadLeavesNoFile) {
    Constants("CALTABLE = 0x40000\n");
    host.online = true;
    fakeecu::State().failBlockReads = true;
    EXPECT_EQ(save.SaveOnline((folder / "x.cal").string()), CSaveCalAsCommand::EOutcome::Failed);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.cal"));
}

// The host is offline, so Run saves the interface's image to the chosen file and no block is read
// from the fake ECU.
TEST_F(ProgrammingCommands, SaveOfflineSavesTheImage) {
    Image(Data(32));
    const std::string target = (folder / "image.cal").string();
    ui.files.push_back(target);
    EXPECT_EQ(save.Run(), CSaveCalAsCommand::EOutcome::Saved);
    EXPECT_EQ(ReadFile(target), Data(32));
    EXPECT_EQ(fakeecu::State().blockReads, 0);
}

}  // namespace
}  // namespace vantor::programming::test
