// Calibration transfers and the data logger's configuration block, as scripts drive them.
#include <cstring>

#include "ScriptFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorEcuTransfer = CScriptFixture;
using VantorEcuLogger = CScriptFixture;

// Byte i is the low 8 bits of i * 7, so the pattern wraps (byte 1 is 7, byte 40 is 280 - 256 =
// 24). Neighbouring bytes always differ, so a copy taken from the wrong offset shows up as a
// mismatch.
std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// CompareCAL reports 0 when the file is too short for the requested length, 1 when the bytes
// match, 2 when they differ, and -1 on a cancelled dialog or a bad argument count. Each call takes
// the next path queued in ui.files as the dialog's answer. Here the 50-byte file is shorter than
// the 100 bytes asked for, so the result is 0.
TEST_F(VantorEcuTransfer, CompareCalAgainstTheImage) {
    std::vector<std::uint8_t> image = Counting(400);
    Image(image);
    ui.files.push_back(WriteFile("short.cal", std::vector<std::uint8_t>(image.begin(), image.begin() + 50)));
    EXPECT_EQ(Eval("CompareCAL(0, 100)"), 0);
    EXPECT_EQ(ui.MessageTexts().back(), "File is the wrong size!");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Bad News");

    // Bytes of the file beyond the length are not examined.
    std::vector<std::uint8_t> longer(image.begin(), image.begin() + 200);
    // Byte 150 lies past the 100 compared bytes starting at 0, so the next comparison still
    // reports the file and the image as the same.
    longer[150] ^= 0xFF;
    ui.files.push_back(WriteFile("same.cal", longer));
    EXPECT_EQ(Eval("CompareCAL(0, 100)"), 1);
    EXPECT_EQ(ui.MessageTexts().back(), "File and ECU are the same!");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Happy Days");
    EXPECT_EQ(ui.Last(common::EInteraction::WaitShow)->caption, "Downloading Calibration from ECU");

    // The same altered 200-byte file is compared over a window starting at 100. The bytes it gives
    // there no longer match the image's bytes 100..199, so the answer is 2.
    ui.files.push_back(WriteFile("diff.cal", longer));
    EXPECT_EQ(Eval("CompareCAL(100, 100)"), 2);
    EXPECT_EQ(ui.MessageTexts().back(), "File and ECU are different!");

    // No path is queued, so the open dialog reads as cancelled and the result is -1.
    EXPECT_EQ(Eval("CompareCAL(0, 100)"), -1);  // dialog cancelled
    EXPECT_EQ(ui.Last(common::EInteraction::OpenFile)->caption, "Choose Cal file to Load");
    EXPECT_EQ(ui.Last(common::EInteraction::OpenFile)->text, "Supported Files Types(*.cal)");
    // A single argument gives -1. The wait dialog shown while downloading must be closed again on
    // every path above, including the failures.
    EXPECT_EQ(Eval("CompareCAL(0)"), -1);  // wrong argument count
    EXPECT_FALSE(ui.waitVisible);
}

// SaveCAL adds ".cal" to the chosen path and writes image bytes [8, 24). The host window is
// restored once for each time it was hidden around the dialog.
TEST_F(VantorEcuTransfer, SaveCalWritesTheAreaToAFile) {
    Image(Counting(64));
    const std::string target = (folder / "area").string();
    ui.files.push_back(target);
    EXPECT_EQ(Eval("SaveCAL(8, 16)"), 1);
    const std::vector<std::uint8_t> saved = ReadFile(target + ".cal");
    const std::vector<std::uint8_t> image = Counting(64);
    EXPECT_EQ(saved, std::vector<std::uint8_t>(image.begin() + 8, image.begin() + 24));
    EXPECT_EQ(ui.Last(common::EInteraction::SaveFile)->caption, "Choose Cal file to Save");
    EXPECT_EQ(host.hiddenForDialog, host.restoredAfterDialog);
    // Nothing is queued, so this dialog is cancelled and the result is -1.
    EXPECT_EQ(Eval("SaveCAL(8, 16)"), -1);  // cancelled
    ui.files.push_back((folder / "outside.cal").string());
    // 60 + 16 = 76 runs past the 64-byte image, so the result is 0 and no file is created.
    EXPECT_EQ(Eval("SaveCAL(60, 16)"), 0);  // beyond the image: nothing written
    EXPECT_FALSE(std::filesystem::exists(folder / "outside.cal"));
}

TEST_F(VantorEcuTransfer, LoadCalNeedsALinkLibraryAndKeepsTheImage) {
    Image(Counting(16));
    EXPECT_EQ(Eval("LoadCAL(0x70000, 0)"), -1);  // cancelled
    ui.files.push_back(WriteFile("fw.cal", Counting(32)));
    EXPECT_EQ(Eval("LoadCAL(0x70000)"), -1);  // wrong argument count, after the dialog
    ui.files.push_back(WriteFile("fw.cal", Counting(32)));
    // Without link functions programming fails with 0, and the offline image stays loaded.
    EXPECT_EQ(Eval("LoadCAL(0x70000, 0)"), 0);  // no link library: programming fails
    EXPECT_TRUE(iface.HasImage());
    // LoadCALRAM works only online and asks nothing offline.
    const std::size_t records = ui.records.size();
    // Offline, LoadCALRAM returns -1 without adding any interaction to ui.records, so no dialog
    // was shown.
    EXPECT_EQ(Eval("LoadCALRAM(0, 0)"), -1);
    EXPECT_EQ(ui.records.size(), records);
}

TEST_F(VantorEcuTransfer, ProgrammingAndRamWritesWithALinkLibrary) {
    iface.SetLinkFunctions(fakeecu::Functions());
    Image(Counting(16));
    const std::string file = WriteFile("fw.cal", Counting(40));
    ui.files.push_back(file);
    // With the fake link library, LoadCAL programs all 40 file bytes at 0x70000 and starts the
    // link once. It asks the user to switch the ignition off first, clears once, and ends with the
    // progress window closed.
    EXPECT_EQ(Eval("LoadCAL(0x70000, 0)"), 1);
    EXPECT_EQ(fakeecu::State().starts, 1);
    EXPECT_FALSE(iface.HasImage());  // connecting for programming frees the image
    EXPECT_EQ(fakeecu::State().programmedAddress, 0x70000u);
    EXPECT_EQ(fakeecu::State().programmed, Counting(40));
    EXPECT_EQ(ui.MessageTexts().front(), "Switch OFF ignition, wait for ECU to shutdown, then press OK");
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "ECU Shutdown");
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressUpdate)->text, "Programming Completed OK");
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_EQ(fakeecu::State().clears, 1);
    // The total of all sleeps requested during programming must come to 5000 ms.
    EXPECT_EQ(sleptMs, 20 * 100 + 3000);

    // Going online with an 0x80000-byte memory lets LoadCALRAM write the file into RAM at 0x100.
    // Byte 0x101 therefore receives the file's byte 1, which is 7. The ECU is then marked as
    // written.
    host.online = true;
    iface.SetMemSize(0x80000);
    ui.files.push_back(file);
    EXPECT_EQ(Eval("LoadCALRAM(0x100, 0)"), 1);
    EXPECT_EQ(fakeecu::Byte(0x101), 7);
    EXPECT_TRUE(iface.IsEcuWritten());
    EXPECT_EQ(ui.Last(common::EInteraction::WaitShow)->text, "Programming Completed");
}

TEST_F(VantorEcuLogger, ChannelsAreClampedAndLimited) {
    // ResetLoggerConf fills the block with its defaults: the 0x5555AAAA marker at 16796 and a 1 at
    // 16489.
    EXPECT_EQ(Run("ResetLoggerConf()"), "");
    const auto& block = iface.LoggerConfig().Block();
    std::uint32_t marker = 0;
    std::memcpy(&marker, &block[16796], 4);
    EXPECT_EQ(marker, 0x5555AAAAu);
    EXPECT_EQ(block[16489], 1);

    // With these 16 arguments, the name is cut to 8 characters, buffer offset 200 is clamped to
    // 127, length 3 to 2, frequency 250 to 100 and decimals 9 to 3. The table id, which is not
    // given, defaults to -1.
    EXPECT_EQ(Run("AddLoggerChannel('RPM_LONGNAME', 'Engine speed', 'rpm', 200, 3, 250, 9, '0', "
                  "8000, 0, 0, 1, 0, 1, 9000, 0)"),
              "");
    ASSERT_EQ(iface.LoggerConfig().ChannelCount(), 1u);
    SLoggerChannel c = iface.LoggerConfig().Channel(0);
    EXPECT_EQ(c.name, "RPM_LONG");  // cut to 8 characters
    EXPECT_EQ(c.bufferOffset, 127);
    EXPECT_EQ(c.bufferLength, 2);
    EXPECT_EQ(c.frequency, 100);
    EXPECT_EQ(c.decimals, 3);
    EXPECT_EQ(c.signedText, "0");
    EXPECT_EQ(c.topAlarm, 8000.0f);
    EXPECT_EQ(c.topRange, 9000.0f);
    EXPECT_EQ(c.tableId, -1);
    // The first channel's rate entry holds the frequency at 307 and the decimals at 309.
    EXPECT_EQ(block[307], 100);  // rate entry
    EXPECT_EQ(block[309], 3);

    // The 17th argument sets the table id. Length 0 and frequency 0 are raised to 1, and the
    // signed text 'S' is stored as "1".
    EXPECT_EQ(Run("AddLoggerChannel('TPS', 'Throttle', '%', 2, 0, 0, 1, 'S', 0, 0, 0, 1, 0, 1, 100, 0, 17)"),
              "");
    c = iface.LoggerConfig().Channel(1);
    EXPECT_EQ(c.frequency, 1);
    EXPECT_EQ(c.bufferLength, 1);
    EXPECT_EQ(c.signedText, "1");
    EXPECT_EQ(c.tableId, 17);

    // Other argument counts add nothing; neither does a 72nd channel.
    EXPECT_EQ(Run("AddLoggerChannel('X', 'Y', 'Z', 0, 1, 1, 0, '0', 0, 0, 0, 1, 0, 1, 1)"), "");
    // A 15-argument call adds nothing, so the count stays at 2.
    EXPECT_EQ(iface.LoggerConfig().ChannelCount(), 2u);
    // After a reset, 72 additions keep only 71 channels, and the last one kept is C71.
    EXPECT_EQ(Run("ResetLoggerConf() for i = 1, 72 do "
                  "AddLoggerChannel('C' .. i, 'L', 'u', 0, 1, 10, 0, '0', 0, 0, 0, 1, 0, 1, 1, 0) end"),
              "");
    EXPECT_EQ(iface.LoggerConfig().ChannelCount(), 71u);
    EXPECT_EQ(iface.LoggerConfig().Channel(70).name, "C71");
}

// The box reads the block by position, so the second channel's bytes are checked where the box
// looks for them, not through the block's own reader.
TEST(VantorEcuLoggerBlock, ChannelBytesLieWhereTheBoxReadsThem) {
    // A first channel is added so the record under test is at index 1. This checks the stride
    // between channel records and the per-channel tables, not just the first slot.
    CLoggerConfig config;
    SLoggerChannel first;
    first.name = "FIRST";
    ASSERT_TRUE(config.AddChannel(first));
    SLoggerChannel c;
    c.name = "RPM";
    c.longName = "Engine speed";
    c.unit = "rpm";
    c.bufferOffset = 5;
    c.bufferLength = 2;
    c.frequency = 0x0102;  // clamped to 100
    c.decimals = 2;
    c.signedText = "1";
    c.topAlarm = 1.0f;
    c.lowAlarm = 2.0f;
    c.offset1 = 3.0f;
    c.gain1 = 4.0f;
    c.offset2 = 5.0f;
    c.gain2 = 6.0f;
    c.topRange = 7.0f;
    c.bottomRange = 8.0f;
    c.tableId = -2;
    ASSERT_TRUE(config.AddChannel(c));
    const auto& b = config.Block();
    const auto text = [&b](std::size_t at) { return std::string(reinterpret_cast<const char*>(&b[at])); };
    const auto le32 = [&b](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                          static_cast<std::uint32_t>(b[at + 3]) << 24);
    };
    const auto floatBits = [](float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        return bits;
    };
    // The block stores the channel count as a little-endian u16 at 291.
    EXPECT_EQ(b[291], 2);  // channel count, little-endian u16
    EXPECT_EQ(b[292], 0);
    // The second channel's record is read at 1315 + 210. Its fields sit at fixed offsets from
    // there: name at 0, buffer offset 18, length 19, signed flag 20, long name 21, frequency u16
    // 57, decimals 59, and unit 200.
    const std::size_t r = 1315 + 210;
    EXPECT_EQ(text(r), "RPM");
    EXPECT_EQ(b[r + 18], 5);
    EXPECT_EQ(b[r + 19], 2);
    EXPECT_EQ(b[r + 20], 1);
    EXPECT_EQ(text(r + 21), "Engine speed");
    EXPECT_EQ(b[r + 57], 100);
    EXPECT_EQ(b[r + 58], 0);
    EXPECT_EQ(b[r + 59], 2);
    // The eight float fields, from topAlarm to bottomRange, were set to 1..8 in order. Each offset
    // here must hold the bits of the matching float.
    const std::size_t floats[] = {60, 64, 174, 178, 182, 186, 190, 194};
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(le32(r + floats[i]), floatBits(static_cast<float>(i + 1))) << floats[i];
    EXPECT_EQ(text(r + 200), "rpm");
    const std::size_t rate = 307 + 12;
    EXPECT_EQ(b[rate], 100);
    EXPECT_EQ(b[rate + 1], 0);
    EXPECT_EQ(b[rate + 2], 2);
    EXPECT_EQ(b[rate + 3], 0);
    // Table ids are stored as 32-bit values at 16512 + 4 * index. The default -1 appears as
    // 0xFFFFFFFF and -2 as 0xFFFFFFFE.
    EXPECT_EQ(le32(16512), 0xFFFFFFFFu);  // the first channel's "none"
    EXPECT_EQ(le32(16512 + 4), 0xFFFFFFFEu);
    EXPECT_EQ(le32(16796), 0x5555AAAAu);
    EXPECT_EQ(b[16489], 1);
    EXPECT_EQ(b[16490], 0);
}

// With 14 values, SetLoggerHeader shows an error and leaves the block untouched, so byte 0 stays
// 0.
TEST_F(VantorEcuLogger, HeaderNeedsFifteenValues) {
    EXPECT_EQ(Run("ResetLoggerConf() SetLoggerHeader('Header', 1, 2, 3, 4, 5, 'Text2', -7, 99, "
                  "'t10', 't11', 't12', 't13', 't14')"),
              "");
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Incorrect number of parameters passed to LUA_SetLoggerHeader"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, "Error");
    const auto& block = iface.LoggerConfig().Block();
    EXPECT_EQ(block[0], 0);
    // 15 values: a float at 23, a byte at 39, text at 40, an int32 at 140 and a byte at 150, where
    // 99 is clamped to 70. The eleventh value is cut to 7 characters at 171, and the fifteenth
    // lands at 231.
    EXPECT_EQ(Run("SetLoggerHeader('Header', 1.5, 2, 3, 4, 5, 'Text2', -7, 99, "
                  "'t10', 'eleven-long', 't12', 't13', 't14', 't15')"),
              "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[0])), "Header");
    float value2 = 0;
    std::memcpy(&value2, &block[23], 4);
    EXPECT_EQ(value2, 1.5f);
    EXPECT_EQ(block[39], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[40])), "Text2");
    std::int32_t value8 = 0;
    std::memcpy(&value8, &block[140], 4);
    EXPECT_EQ(value8, -7);
    EXPECT_EQ(block[150], 70);                                                      // clamped
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[171])), "eleven-");  // 7 characters
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[231])), "t15");
}

TEST_F(VantorEcuLogger, StatusQueriesAndLogging) {
    // With no ReceiveLoggerData entry point, status code 0 reads as NOT_CONFIGURED and 't' gives
    // 0. The unknown query 'q' gives nil, and StartLogging returns 0.
    EXPECT_EQ(Run("s = ReceiveLoggerData('s') t = ReceiveLoggerData('t') x = ReceiveLoggerData('q') "
                  "a = StartLogging() b = StopLogging()"),
              "");
    EXPECT_EQ(Text("s"), "NOT_CONFIGURED");  // no entry point: code 0
    EXPECT_EQ(Number("t"), 0);
    EXPECT_EQ(TypeOf("x"), "nil");
    EXPECT_EQ(Number("a"), 0);
    SLinkFunctions f;
    f.ReceiveLoggerData = &fakeecu::ReceiveLoggerData;
    iface.SetLinkFunctions(f);
    EXPECT_EQ(Run("s = ReceiveLoggerData('status') t = ReceiveLoggerData('t')"), "");
    EXPECT_EQ(Text("s"), "LOGGING");
    EXPECT_EQ(Number("t"), 4242);
    // Only codes 0..21 have names; 22 and -1 give an empty string.
    EXPECT_EQ(CLoggerConfig::StatusName(21), "CANNOT_WRITE_DTD_FILE");
    EXPECT_EQ(CLoggerConfig::StatusName(22), "");
    EXPECT_EQ(CLoggerConfig::StatusName(-1), "");
}

TEST_F(VantorEcuLogger, ConfigureLoggerSendsTheBlock) {
    Image(Counting(16));
    // With no link library, ConfigureLogger leaves the image loaded and opens no progress window.
    EXPECT_EQ(Run("ConfigureLogger()"), "");  // no link library: nothing happens
    EXPECT_TRUE(iface.HasImage());
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressOpen), nullptr);

    iface.SetLinkFunctions(fakeecu::Functions());
    // With the fake library, the whole kBlockSize block is sent, starting with the header's 'H'.
    // The link the call started is stopped again, and the progress range ends at 20.
    EXPECT_EQ(Run("ResetLoggerConf() SetLoggerHeader('H', 0, 0, 0, 0, 0, '', 0, 0, '', '', '', '', '', '') "
                  "ok = ConfigureLogger()"),
              "");
    EXPECT_EQ(Number("ok"), 1);
    EXPECT_EQ(fakeecu::State().programmed.size(), CLoggerConfig::kBlockSize);
    EXPECT_EQ(fakeecu::State().programmed[0], 'H');
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressOpen)->caption, "Configuring Data Logger");
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressUpdate)->text, "Data Logger Configuration Completed");
    EXPECT_EQ(fakeecu::State().starts, 1);
    EXPECT_EQ(fakeecu::State().stops, 1);  // the link it started is stopped again
    EXPECT_EQ(host.progressHigh, 20);
    EXPECT_EQ(Run("SelectLoggerChannels()"), "");
    EXPECT_EQ(host.selectLoggerChannelsCount, 1);
    EXPECT_EQ(host.selectLoggerChannelsCaller, state->L());  // the host learns which script asked
    // DownloadLog returns 0 with eight arguments and -1 with two.
    EXPECT_EQ(Eval("DownloadLog(1, 2, 3, 4, 5, 6, 7, 8)"), 0);
    EXPECT_EQ(Eval("DownloadLog(1, 2)"), -1);
}

}  // namespace
}  // namespace vantor::ecu::test
