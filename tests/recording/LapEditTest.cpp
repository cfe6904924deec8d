// Lap edits and calibration changes rewrite both files; each case checks the header file and the data file.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "recording/ByteReader.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

using recording::CDataFile;
using recording::SChannelDescriptor;

// Two channels; every raw sample encodes its lap and position, so a reloaded lap shows where its bytes came
// from.
std::uint16_t RawOf(int lap, int k) { return static_cast<std::uint16_t>(lap * 1000 + k); }

// Fixture parameterized by layout version code. Write builds a recording with FAST at 10 samples
// per second and SLOW at 1, then leaves file open writable with both tables loaded.
class LapEdit : public ::testing::TestWithParam<int> {
  protected:
    // Each lap gets ceil(ticks/100) blocks, with 10 FAST and 1 SLOW samples per block. For
    // example, 250 ticks gives 3 blocks, FAST values lap*1000 + 0..29 and SLOW values lap*1000 +
    // 500..502.
    void Write(const std::vector<std::int32_t>& ticks) {
        SChannelDescriptor a, b;
        a.id = "FAST";
        a.longName = "Fast";
        a.rate = 10;
        b.id = "SLOW";
        b.longName = "Slow";
        b.rate = 1;
        recording::CRecordingWriter writer(GetParam(), {}, {a, b});
        std::vector<std::uint8_t> data;
        for (std::size_t lap = 0; lap < ticks.size(); ++lap) {
            std::vector<std::vector<std::uint16_t>> samples(2);
            for (int k = 0; k < 10 * ((ticks[lap] + 99) / 100); ++k)
                samples[0].push_back(RawOf(static_cast<int>(lap), k));
            for (int k = 0; k < (ticks[lap] + 99) / 100; ++k)
                samples[1].push_back(RawOf(static_cast<int>(lap), 500 + k));
            // Laps are encoded one by one and appended, so the data file holds them back to back
            // in lap order.
            const auto bytes = writer.EncodeLap(ticks[lap], samples);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        // Block size from the writer; the tests measure cuts and lap starts in whole blocks.
        blockSize = writer.BlockSize();
        std::string error;
        ASSERT_TRUE(writer.Save(base, data, &error)) << error;
        ASSERT_TRUE(file.Open(base)) << file.LastError();
        ASSERT_TRUE(file.LoadChannelTable());
        ASSERT_TRUE(file.LoadLapTable());
    }
    std::vector<std::uint8_t> Dtt() const { return testfiles::ReadFile(folder / "edit.dtt"); }
    std::vector<std::uint8_t> Dtd() const { return testfiles::ReadFile(folder / "edit.dtd"); }
    // Byte offset of the lap table in the header file for this layout.
    std::size_t LapTable() const { return recording::LayoutForVersionCode(GetParam())->lapTableOffset; }
    // The first fast sample of a lap as the reader sees it now, and which original lap it came from.
    int OriginalLapOf(CDataFile& f, int lapId) {
        const auto values = f.LoadLapChannelByIndex(lapId, 0);
        EXPECT_TRUE(values) << f.LastError();
        // Dividing by 1000 recovers the zero-based lap whose data this is, because RawOf stores
        // lap*1000 + position; -1 when the load fails.
        return values ? static_cast<int>(values->values[0]) / 1000 : -1;
    }
    void ExpectNoStrayFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"edit.dtd", "edit.dtt"}));
        // A relative path, so this checks the current working directory, not the test folder.
        EXPECT_FALSE(std::filesystem::exists("~CUT.TMP"));
    }

    testfiles::CTempFolder folder;
    std::filesystem::path base = folder / "edit";
    CDataFile file;
    std::size_t blockSize = 0;
};

TEST_P(LapEdit, DeletingAMiddleLapCutsItsBytesAndRenumbers) {
    // Laps of 3, 3, 2 and 4 blocks.
    Write({250, 300, 120, 400});
    const auto dttBefore = Dtt();
    const auto dtdBefore = Dtd();
    ASSERT_TRUE(file.DeleteLap(2)) << file.LastError();
    const auto dtd = Dtd();
    // Deleting lap 2 removes exactly its 3 blocks from the data file.
    ASSERT_EQ(dtd.size(), dtdBefore.size() - 3 * blockSize);
    // the bytes before the cut and after it are unchanged
    EXPECT_TRUE(std::equal(dtd.begin(), dtd.begin() + 3 * blockSize, dtdBefore.begin()));
    // The data after the cut is the old data from block 6 onward, i.e. laps 3 and 4 moved up.
    EXPECT_TRUE(std::equal(dtd.begin() + 3 * blockSize, dtd.end(), dtdBefore.begin() + 6 * blockSize));
    const auto dtt = Dtt();
    EXPECT_EQ(dtt.size(), dttBefore.size());  // the header file keeps its length

    CDataFile reread;
    ASSERT_TRUE(reread.Open(base, true));
    ASSERT_TRUE(reread.LoadLapTable());
    ASSERT_EQ(reread.LapCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reread.Laps()[static_cast<std::size_t>(i)].lapNumber, i);
        // Each lap record is 128 bytes and follows 128 bytes at the table start. The renumbered
        // lap number is the 16-bit value 10 bytes into its record.
        EXPECT_EQ(recording::CByteReader(dtt).I16(LapTable() + 128 + 128 * static_cast<std::size_t>(i) + 10),
                  i);
    }
    EXPECT_EQ(reread.Laps()[1].ticks, 120);
    // The new second lap now starts right after the first lap's 3 blocks, counted in 2-byte words.
    EXPECT_EQ(reread.Laps()[1].startWords, static_cast<std::int32_t>(3 * blockSize / 2));
    // Lap ids 1 to 3 now hold the original laps 0, 2 and 3.
    EXPECT_EQ(OriginalLapOf(reread, 1), 0);
    EXPECT_EQ(OriginalLapOf(reread, 2), 2);
    EXPECT_EQ(OriginalLapOf(reread, 3), 3);
    // the open file follows its own edit
    EXPECT_EQ(file.LapCount(), 3);
    EXPECT_EQ(OriginalLapOf(file, 3), 3);
    ExpectNoStrayFiles();
}

TEST_P(LapEdit, DeletingTheLastLapCutsToTheEndOfTheDataFile) {
    // Laps of 3, 3 and 2 blocks.
    Write({250, 300, 120});
    const auto dtdBefore = Dtd();
    ASSERT_TRUE(file.DeleteLap(3)) << file.LastError();
    // The last lap's 2 blocks are cut from the end.
    EXPECT_EQ(Dtd().size(), dtdBefore.size() - 2 * blockSize);
    EXPECT_EQ(file.LapCount(), 2);
    // The 16-bit value 105 bytes into the lap table must equal 2, matching the two laps left.
    EXPECT_EQ(recording::CByteReader(Dtt()).I16(LapTable() + 105), 2);
    // Lap 3 no longer exists, so deleting it again fails.
    EXPECT_FALSE(file.DeleteLap(3));
    ASSERT_TRUE(file.DeleteLap(1));
    ASSERT_TRUE(file.DeleteLap(1));
    EXPECT_EQ(file.LapCount(), 0);
    // Once every lap is deleted, the data file is empty.
    EXPECT_EQ(Dtd().size(), 0u);
    ExpectNoStrayFiles();
}

TEST_P(LapEdit, SplittingATenBlockLap) {
    // Laps of 2, 10 and 2 blocks; the 950-tick lap is the one split.
    Write({120, 950, 200});
    const auto dtdBefore = Dtd();
    // Invalid splits are refused: a point inside the first block, a point at or past the lap's
    // end, and a lap that does not exist.
    EXPECT_FALSE(file.SplitLap(2, 50));    // less than a block: nothing happens
    EXPECT_FALSE(file.SplitLap(2, 1000));  // nothing would be left for the second part
    EXPECT_FALSE(file.SplitLap(9, 350));
    EXPECT_EQ(file.LapCount(), 3);
    // Splitting at 350 ticks keeps whole blocks. The first part gets 3 blocks and 300 ticks; the
    // second gets 7 blocks and 950 - 300 = 650 ticks.
    ASSERT_TRUE(file.SplitLap(2, 350)) << file.LastError();
    // A split only adds a lap record; the sample data stays where it is.
    EXPECT_EQ(Dtd(), dtdBefore);  // the data file is not changed
    ASSERT_EQ(file.LapCount(), 4);
    const auto& laps = file.Laps();
    EXPECT_EQ(laps[1].blocks, 3);
    EXPECT_EQ(laps[1].ticks, 300);
    EXPECT_EQ(laps[2].blocks, 7);
    EXPECT_EQ(laps[2].ticks, 650);
    EXPECT_EQ(laps[2].lapNumber, 2);
    EXPECT_EQ(laps[3].lapNumber, 3);
    EXPECT_EQ(laps[2].startWords, laps[1].startWords + static_cast<std::int32_t>(3 * blockSize / 2));
    // The header grows by exactly one 128-byte lap record.
    EXPECT_EQ(Dtt().size(), LapTable() + 128 + 4 * 128);
    // the second part starts with the samples 3 s into the old lap
    const auto tail = file.LoadLapChannelByIndex(3, 0);
    ASSERT_TRUE(tail);
    // 3 blocks of 10 FAST samples each, so the tail starts at sample 30 of original lap 1.
    EXPECT_EQ(tail->values[0], RawOf(1, 30));
    EXPECT_EQ(OriginalLapOf(file, 4), 2);
    ExpectNoStrayFiles();
}

TEST_P(LapEdit, MergingALapWithTheNext) {
    Write({250, 300, 120, 400});
    // The last lap has no next lap to merge with, and lap 7 does not exist.
    EXPECT_FALSE(file.MergeLaps(4));
    EXPECT_FALSE(file.MergeLaps(7));
    ASSERT_TRUE(file.MergeLaps(1)) << file.LastError();
    ASSERT_EQ(file.LapCount(), 3);
    EXPECT_EQ(file.Laps()[0].blocks, 6);
    // 600 ticks, not 250 + 300: the merged lap counts its 6 whole blocks at 100 ticks each.
    EXPECT_EQ(file.Laps()[0].ticks, 600);
    EXPECT_EQ(file.Laps()[1].lapNumber, 1);
    EXPECT_EQ(file.Laps()[2].lapNumber, 2);
    // The header shrinks by one record and ends after the last one.
    EXPECT_EQ(Dtt().size(), LapTable() + 128 + 3 * 128);  // cut after the last record
    const auto merged = file.LoadLapChannelByIndex(1, 0);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->values[300], RawOf(1, 0));  // the second lap's data follows the first lap's blocks
    EXPECT_EQ(OriginalLapOf(file, 3), 3);
    ExpectNoStrayFiles();
}

TEST_P(LapEdit, CalibrationChangeRewritesOnlyItsFields) {
    Write({250});
    const auto before = Dtt();
    // Channel returns a reference, so the edits below change the loaded table;
    // UpdateChannelDescriptor then writes channel 1 to disk.
    SChannelDescriptor& c = file.Channel(1);
    c.longName = "Slow Sensor";
    c.unit = "Bar";
    c.gain = 0.25f;
    c.offset = 2.0f;
    c.decimals = 3;
    c.rate = 50;  // not written back: the rate stays as recorded
    ASSERT_TRUE(file.UpdateChannelDescriptor(1)) << file.LastError();
    const auto after = Dtt();
    ASSERT_EQ(after.size(), before.size());
    // Channel 1's descriptor starts one 210-byte descriptor past the start of the descriptor area.
    const std::size_t d = recording::LayoutForVersionCode(GetParam())->descriptorsOffset + 210;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Only four byte ranges inside channel 1's descriptor may change; every other byte,
        // including channel 0's descriptor, must match.
        const bool inChanged = i >= d && i < d + 210 &&
                               ((i >= d + 21 && i < d + 49) || i == d + 59 || (i >= d + 174 && i < d + 182) ||
                                (i >= d + 200 && i < d + 210));
        if (!inChanged) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    CDataFile reread;
    ASSERT_TRUE(reread.Open(base, true));
    ASSERT_TRUE(reread.LoadChannelTable());
    EXPECT_EQ(reread.GetChannelLongName(1), "Slow Sensor");
    EXPECT_EQ(reread.Channel(1).unit, "Bar");
    // The rate still reads 1, as recorded, even though 50 was set.
    EXPECT_EQ(reread.Channel(1).rate, 1);
    EXPECT_EQ(reread.Channel(1).decimals, 3);
    // The lowercase name still finds "Slow Sensor".
    const auto values = reread.LoadLapChannelByName(1, "slow sensor");
    ASSERT_TRUE(values);
    // The calibrated value is raw × gain + offset. For example, raw 500 gives 500 × 0.25 + 2 =
    // 127.
    EXPECT_EQ(values->values[0], RawOf(0, 500) * 0.25f + 2.0f);
    EXPECT_EQ(after[d + 200 + 3], ' ');  // the unit stays space-padded
}

TEST_P(LapEdit, DeletingWithoutTheDataFileChangesNothing) {
    Write({250, 300});
    const auto dtt = Dtt();
    // The header file stays, but the data file the deletion must rewrite is gone.
    std::filesystem::remove(folder / "edit.dtd");
    EXPECT_FALSE(file.DeleteLap(1));
    // The error names the missing data file, and neither the header file nor the open object
    // changes.
    EXPECT_NE(file.LastError().find("edit.dtd"), std::string::npos) << file.LastError();
    EXPECT_EQ(Dtt(), dtt);
    EXPECT_EQ(file.LapCount(), 2);
}

TEST_P(LapEdit, ReadOnlyRecordingsAreNotChanged) {
    Write({250, 300});
    const auto dtt = Dtt();
    CDataFile readOnly;
    ASSERT_TRUE(readOnly.Open(base, true));
    EXPECT_FALSE(readOnly.DeleteLap(1));
    // Every edit is refused on a read-only open; the error for a delete says so.
    EXPECT_NE(readOnly.LastError().find("read-only"), std::string::npos);
    EXPECT_FALSE(readOnly.SplitLap(2, 150));
    EXPECT_FALSE(readOnly.MergeLaps(1));
    ASSERT_TRUE(readOnly.LoadChannelTable());
    // The channel table is loaded first so that descriptor 0 exists; the update itself is still
    // refused.
    EXPECT_FALSE(readOnly.UpdateChannelDescriptor(0));
    EXPECT_EQ(Dtt(), dtt);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LapEdit, ::testing::Values(0, 1));

}  // namespace
