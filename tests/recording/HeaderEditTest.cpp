// The information fields of a recording's header are rewritten in place, atomically, the rest kept.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using recording::CDataFile;

// Before each test, writes a fresh layout-1 recording with one 10-per-second channel, one lap and
// known header texts to base (the path without extension).
class HeaderEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        recording::SHeaderInfo header;
        header.identification = "LOGGER ";
        header.hiddenText = "hidden";
        header.trackName = "SHORT";
        header.event = "Practice";
        header.place = "Oldtown";
        header.dateTime = 1700000000;
        recording::SChannelDescriptor c;
        c.id = "RPM";
        c.longName = "Engine speed";
        c.rate = 10;
        recording::CRecordingWriter writer(1, header, {c});
        // A single lap of 250 ticks with three raw samples for the only channel.
        const auto data = writer.EncodeLap(250, {{1, 2, 3}});
        std::string error;
        ASSERT_TRUE(writer.Save(base, data, &error)) << error;
    }
    testfiles::CTempFolder folder;
    // folder is declared before base, so it is constructed first and base can be built from it.
    std::filesystem::path base = folder / "info";
};

TEST_F(HeaderEdit, RewritesTheEditableFieldsAndKeepsEverythingElse) {
    const auto before = testfiles::ReadFile(folder / "info.dtt");
    CDataFile file;
    ASSERT_TRUE(file.Open(base));
    recording::SHeaderInfo info = file.HeaderInfo();
    // 19 characters is accepted here, while 20 is refused in
    // TooLongTextsAndReadOnlyFilesChangeNothing.
    info.event = std::string(19, 'E');  // the longest that fits a 20-byte field
    info.place = "Newtown \xE9";        // 8-bit text goes as it is
    info.vehicle = "V12";
    info.driver = "Ann";
    info.notes = "wet";
    info.dateTime = 1710000000;
    // The file was opened writable; the update rewrites the header on disk and also updates the
    // object's HeaderInfo.
    ASSERT_TRUE(file.UpdateHeaderInfo(info)) << file.LastError();
    EXPECT_EQ(file.HeaderInfo().event, info.event);

    const auto after = testfiles::ReadFile(folder / "info.dtt");
    // The header file keeps its length; the comparisons below then check fixed byte ranges.
    ASSERT_EQ(after.size(), before.size());
    // Identification, hidden text, reserved bytes and short track name: bytes 0..150 less the date, and
    // 171..178.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 140, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 144, before.begin() + 151, after.begin() + 144));
    EXPECT_TRUE(std::equal(before.begin() + 171, before.begin() + 179, after.begin() + 171));
    // Everything from byte 291 to the end must also be unchanged.
    EXPECT_TRUE(std::equal(before.begin() + 291, before.end(), after.begin() + 291));

    CDataFile reread;
    // Reopened read-only, so the values come from the bytes on disk, not from the edited object.
    ASSERT_TRUE(reread.Open(base, true));
    const auto read = reread.HeaderInfo();
    EXPECT_EQ(read.event, info.event);
    EXPECT_EQ(read.place, info.place);
    EXPECT_EQ(read.vehicle, "V12");
    EXPECT_EQ(read.driver, "Ann");
    EXPECT_EQ(read.notes, "wet");
    EXPECT_EQ(read.dateTime, 1710000000);
    EXPECT_EQ(read.trackName, "SHORT");
    EXPECT_EQ(read.hiddenText, "hidden");
    ASSERT_TRUE(reread.LoadLapTable());
    EXPECT_EQ(reread.LapCount(), 1);
}

// Fields the user left alone keep the file's own bytes: space padding, bytes after a NUL.
TEST_F(HeaderEdit, FieldsLeftAloneKeepTheirBytes) {
    std::vector<std::uint8_t> before = testfiles::ReadFile(folder / "info.dtt");
    // The event is padded with 11 spaces to 19 bytes, and the place holds a NUL followed by "old".
    // Both are copied straight into the header bytes, from byte 151 and byte 196.
    const std::string event = "Practice" + std::string(11, ' '), place = std::string("Oldtown\0old", 11);
    std::copy(event.begin(), event.end(), before.begin() + 151);
    std::copy(place.begin(), place.end(), before.begin() + 196);
    testfiles::WriteFile(folder / "info.dtt", before);
    CDataFile file;
    ASSERT_TRUE(file.Open(base));
    recording::SHeaderInfo info = file.HeaderInfo();
    // On reading, trailing spaces are dropped and text stops at the NUL.
    ASSERT_EQ(info.event, "Practice");
    ASSERT_EQ(info.place, "Oldtown");
    info.notes = "dry";
    // Only the notes are edited.
    ASSERT_TRUE(file.UpdateHeaderInfo(info)) << file.LastError();
    const auto after = testfiles::ReadFile(folder / "info.dtt");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Every byte outside 231..290 must match, so the event and place fields keep their padding
        // and the bytes after the NUL.
        if (i < 231 || i >= 291) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // The new notes start at byte 231.
    EXPECT_EQ(std::string(after.begin() + 231, after.begin() + 234), "dry");
}

TEST_F(HeaderEdit, TooLongTextsAndReadOnlyFilesChangeNothing) {
    const auto before = testfiles::ReadFile(folder / "info.dtt");
    struct SCase {
        const char* name;
        void (*edit)(recording::SHeaderInfo&);
    };
    // Each case puts one field at a length the update must refuse; 20 for the event is one more
    // than the 19 accepted above.
    const SCase cases[] = {
        {"event of 20", [](recording::SHeaderInfo& i) { i.event = std::string(20, 'x'); }},
        {"place of 35", [](recording::SHeaderInfo& i) { i.place = std::string(35, 'x'); }},
        {"vehicle of 5", [](recording::SHeaderInfo& i) { i.vehicle = std::string(5, 'x'); }},
        {"driver of 12", [](recording::SHeaderInfo& i) { i.driver = std::string(12, 'x'); }},
        {"notes of 60", [](recording::SHeaderInfo& i) { i.notes = std::string(60, 'x'); }},
    };
    // A fresh CDataFile per case, so a refused edit cannot carry over into the next case.
    for (const SCase& c : cases) {
        CDataFile file;
        ASSERT_TRUE(file.Open(base));
        auto info = file.HeaderInfo();
        c.edit(info);
        EXPECT_FALSE(file.UpdateHeaderInfo(info)) << c.name;
        EXPECT_FALSE(file.LastError().empty()) << c.name;
    }
    CDataFile readOnly;
    ASSERT_TRUE(readOnly.Open(base, true));
    auto info = readOnly.HeaderInfo();
    info.event = "x";
    // A file opened read-only refuses the update even for a short, valid event.
    EXPECT_FALSE(readOnly.UpdateHeaderInfo(info));
    // None of the refused edits changed the header file on disk.
    EXPECT_EQ(testfiles::ReadFile(folder / "info.dtt"), before);
}

}  // namespace
