// Moving whole calibrations between files and the ECU: what each operation must never lose (an
// edited image, an existing file) and how each ends when a step fails.
#include <gtest/gtest.h>

#include "EcuFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorCalTransfer = CEcuFixture;

// Byte i is i * step cut to 8 bits, e.g. step 7 gives 0, 7, …, 252, then 3 at i = 37 (259 - 256),
// so different lengths and steps give contents the tests can tell apart.
std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t step = 7) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * step);
    return bytes;
}

// Offline with an edited 64-byte image: the first interaction is a save dialog, the image is
// written to the queued name, then freed, the link is started once and the 40-byte file is
// programmed.
TEST_F(VantorCalTransfer, ProgrammingOfflineOffersToSaveAnEditedImageBeforeFreeingIt) {
    iface.SetLinkFunctions(fakeecu::Functions());
    Image(Counting(64));
    iface.SetImageModified(true);
    const std::string file = WriteFile("new.cal", Counting(40, 3));
    const std::string saved = (folder / "edited.cal").string();
    ui.files.push_back(saved);

    ASSERT_TRUE(iface.Transfer().ProgramFlashFromFile(file, 0x30000));
    ASSERT_FALSE(ui.records.empty());
    EXPECT_EQ(ui.records.front().kind, common::EInteraction::SaveFile);
    EXPECT_EQ(ui.records.front().caption, "Choose Cal file to Save");
    EXPECT_EQ(ReadFile(saved), Counting(64));
    EXPECT_FALSE(iface.HasImage());
    EXPECT_EQ(fakeecu::State().startFlag, 1);
    EXPECT_EQ(fakeecu::State().programmed, Counting(40, 3));
}

// An image that is not marked modified is freed with no save dialog at all.
TEST_F(VantorCalTransfer, AnUneditedImageIsFreedWithoutAsking) {
    iface.SetLinkFunctions(fakeecu::Functions());
    Image(Counting(64));
    ASSERT_TRUE(iface.Transfer().ProgramFlashFromFile(WriteFile("new.cal", Counting(8)), 0x30000));
    for (const auto& record : ui.records) EXPECT_NE(record.kind, common::EInteraction::SaveFile);
}

// When the start fails, nothing is programmed and no message is shown; the progress window opens
// on "Programming Failed", is closed again, and 3000 ms is spent sleeping.
TEST_F(VantorCalTransfer, AStartThatFailsEndsInProgrammingFailedWithoutProgramming) {
    iface.SetLinkFunctions(fakeecu::Functions());
    fakeecu::State().startResult = false;
    Image(Counting(16));
    EXPECT_FALSE(iface.Transfer().ProgramFlashFromFile(WriteFile("new.cal", Counting(40)), 0x30000));
    EXPECT_TRUE(fakeecu::State().programmed.empty());
    EXPECT_TRUE(ui.MessageTexts().empty());  // no "switch off the ignition" for a box that is not there
    const auto* progress = ui.Last(common::EInteraction::ProgressOpen);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->caption, "Programming ECU");
    EXPECT_EQ(progress->text, "Programming Failed");
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_EQ(sleptMs, 3000);
}

// A file that cannot be read fails before anything else happens: the edited image stays, the link
// is never started and no dialog appears.
TEST_F(VantorCalTransfer, AFileThatCannotBeReadCostsNeitherTheImageNorTheLink) {
    iface.SetLinkFunctions(fakeecu::Functions());
    Image(Counting(16));
    iface.SetImageModified(true);
    EXPECT_FALSE(iface.Transfer().ProgramFlashFromFile((folder / "missing.cal").string(), 0x30000));
    EXPECT_TRUE(iface.HasImage());
    EXPECT_TRUE(iface.IsImageModified());
    EXPECT_EQ(fakeecu::State().starts, 0);
    EXPECT_TRUE(ui.records.empty());
}

// Online, the open link is reused, so nothing is started; a failed programming step ends on
// "Programming Failed", the host window is hidden and restored once, and progress is left at 0 in
// a 0 to 20 range.
TEST_F(VantorCalTransfer, FailedProgrammingShowsProgrammingFailedAndRestoresTheWindow) {
    GoOnline();
    fakeecu::State().progResult = false;
    std::vector<unsigned> frames;
    EXPECT_FALSE(iface.Transfer().ProgramFlashFromFile(WriteFile("new.cal", Counting(40)), 0x30000));
    EXPECT_EQ(fakeecu::State().starts, 0);  // online: the open link is used
    EXPECT_EQ(ui.Last(common::EInteraction::ProgressUpdate)->text, "Programming Failed");
    EXPECT_EQ(host.hiddenForDialog, 1);
    EXPECT_EQ(host.restoredAfterDialog, 1);
    EXPECT_EQ(host.progressLow, 0);
    EXPECT_EQ(host.progressHigh, 20);
    EXPECT_EQ(host.progressValue, 0);
    EXPECT_FALSE(iface.Transfer().IsProgramming());
}

// The progress window opens with 64 / 16 = 4, and the eight "Programming in Progress" updates
// carry index / 2: 0, 0, 1, 1, 2, 2, 3, 3.
TEST_F(VantorCalTransfer, ProgressFollowsTheFramesAtHalfTheirIndex) {
    GoOnline();
    ASSERT_TRUE(iface.Transfer().ProgramFlashFromFile(WriteFile("new.cal", Counting(64)), 0x30000));
    std::vector<std::int64_t> positions;
    for (const auto& record : ui.records)
        if (record.kind == common::EInteraction::ProgressUpdate && record.text == "Programming in Progress")
            positions.push_back(record.value);
    EXPECT_EQ(positions, (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    const auto* open = ui.Last(common::EInteraction::ProgressOpen);
    EXPECT_EQ(open->caption, "Programming ECU");
    EXPECT_EQ(open->text, "Switch ON ignition");
    EXPECT_EQ(open->value, 4);  // length / 16
}

// A failing block read returns false for an existing file and for a new one alike: kept.cal keeps
// its 32 bytes, fresh.cal is never created, the wait window is closed and the folder holds only
// kept.cal.
TEST_F(VantorCalTransfer, SaveFromEcuWritesNothingWhenTheReadFails) {
    GoOnline();
    const std::string target = WriteFile("kept.cal", Counting(32));
    fakeecu::State().failBlockReads = true;
    EXPECT_FALSE(iface.Transfer().SaveFromEcu(target, 0x40000, 64));
    EXPECT_EQ(ReadFile(target), Counting(32));
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.cal"));
    EXPECT_FALSE(iface.Transfer().SaveFromEcu((folder / "fresh.cal").string(), 0x40000, 64));
    EXPECT_FALSE(std::filesystem::exists(folder / "fresh.cal"));
    EXPECT_FALSE(ui.waitVisible);
    // Nothing but the file itself is left in the folder (no temporary file either).
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u);
}

// The 200-byte file is replaced by exactly the 64 bytes read from the area, and the progress range
// ends at that length.
TEST_F(VantorCalTransfer, SaveFromEcuReplacesTheFileWithTheArea) {
    GoOnline();
    fakeecu::Memory().Poke(0x40000, Counting(64).data(), 64);
    const std::string target = WriteFile("kept.cal", Counting(200, 1));
    ASSERT_TRUE(iface.Transfer().SaveFromEcu(target, 0x40000, 64));
    EXPECT_EQ(ReadFile(target), Counting(64));
    EXPECT_EQ(ui.Last(common::EInteraction::WaitShow)->caption, "Saving from ECU");
    EXPECT_EQ(host.progressHigh, 64);
}

// Only the first 100 bytes of a longer file are compared, so 200 bytes still match; flipping byte
// 99, the last one compared, makes them differ; a 50-byte file is too short, and a failed read or
// a missing file also ends in kCouldNotCompare.
TEST_F(VantorCalTransfer, CompareWithTheEcuOnline) {
    GoOnline();
    fakeecu::Memory().Poke(0x40000, Counting(100).data(), 100);
    std::vector<std::uint8_t> file = Counting(200);
    EXPECT_EQ(iface.Transfer().CompareWithEcu(WriteFile("same.cal", file), 0x40000, 100),
              CCalTransfer::kSame);
    file[99] ^= 1;
    EXPECT_EQ(iface.Transfer().CompareWithEcu(WriteFile("diff.cal", file), 0x40000, 100),
              CCalTransfer::kDifferent);
    EXPECT_EQ(iface.Transfer().CompareWithEcu(WriteFile("short.cal", Counting(50)), 0x40000, 100),
              CCalTransfer::kCouldNotCompare);
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"File and ECU are the same!", "File and ECU are different!",
                                        "File is the wrong size!"}));
    fakeecu::State().failBlockReads = true;
    const std::size_t messages = ui.MessageTexts().size();
    EXPECT_EQ(iface.Transfer().CompareWithEcu(WriteFile("same2.cal", Counting(100)), 0x40000, 100),
              CCalTransfer::kCouldNotCompare);
    EXPECT_EQ(ui.MessageTexts().size(), messages);  // a failed read says nothing more
    EXPECT_EQ(iface.Transfer().CompareWithEcu((folder / "missing.cal").string(), 0x40000, 100),
              CCalTransfer::kCouldNotCompare);
    EXPECT_FALSE(ui.waitVisible);
}

// The 24 bytes written to RAM are read back from the fake memory; success shows "Programming
// Completed" and sleeps 2000 ms, while a failed write returns false with the wait window closed.
TEST_F(VantorCalTransfer, WriteRamFromFileWritesTheBlockAndReports) {
    GoOnline();
    ASSERT_TRUE(iface.Transfer().WriteRamFromFile(WriteFile("ram.cal", Counting(24)), 0x40100));
    std::vector<std::uint8_t> ram(24);
    fakeecu::Memory().ReadBlock(0x40100, ram.data(), 24);
    EXPECT_EQ(ram, Counting(24));
    EXPECT_EQ(ui.Last(common::EInteraction::WaitShow)->text, "Programming Completed");
    EXPECT_EQ(sleptMs, 2000);
    fakeecu::State().writeResult = false;
    EXPECT_FALSE(iface.Transfer().WriteRamFromFile(WriteFile("ram.cal", Counting(24)), 0x40100));
    EXPECT_FALSE(ui.waitVisible);
}

}  // namespace
}  // namespace vantor::ecu::test
