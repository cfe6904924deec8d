// Recordings reached through symbolic links (a data folder of links into an archive) are edited where they
// live: both links stay links and both files behind them change in step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "TestFiles.h"
#include "UmaskProbe.h"
#include "recording/DataFile.h"
#include "recording/RecordingWriter.h"

namespace {

namespace fs = std::filesystem;
using recording::CDataFile;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Three laps of one 10/s channel; every sample holds its lap number times 1000 plus its position.
void WriteThreeLaps(const fs::path& base) {
    recording::SChannelDescriptor c;
    c.id = "LAPNO";
    c.longName = "Lap marker";
    c.rate = 10;
    recording::CRecordingWriter writer(0, {}, {c});
    std::vector<std::uint8_t> data;
    for (int lap = 0; lap < 3; ++lap) {
        std::vector<std::vector<std::uint16_t>> samples(1);
        for (int k = 0; k < 30; ++k) samples[0].push_back(static_cast<std::uint16_t>(lap * 1000 + k));
        const auto bytes = writer.EncodeLap(300, samples);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::string error;
    ASSERT_TRUE(writer.Save(base, data, &error)) << error;
}

TEST(LinkedRecording, ALapEditWritesBothTargetsInStep) {
    testfiles::CTempFolder folder;
    fs::create_directories(folder / "archive");
    fs::create_directories(folder / "data");
    WriteThreeLaps(folder / "archive" / "run");
    fs::create_symlink("../archive/run.dtt", folder / "data" / "run.dtt");
    fs::create_symlink(folder / "archive" / "run.dtd", folder / "data" / "run.dtd");

    CDataFile file;
    ASSERT_TRUE(file.Open(folder / "data" / "run")) << file.LastError();
    ASSERT_TRUE(file.DeleteLap(2)) << file.LastError();
    ASSERT_TRUE(file.SplitLap(2, 100)) << file.LastError();

    EXPECT_TRUE(fs::is_symlink(folder / "data" / "run.dtt"));
    EXPECT_TRUE(fs::is_symlink(folder / "data" / "run.dtd"));
    EXPECT_EQ(Names(folder / "data"), (std::vector<std::string>{"run.dtd", "run.dtt"}));
    EXPECT_EQ(Names(folder / "archive"), (std::vector<std::string>{"run.dtd", "run.dtt"}));

    // The archive's own pair agrees with itself: the second lap is the old third one, split after 1 s.
    CDataFile archived;
    ASSERT_TRUE(archived.Open(folder / "archive" / "run", true)) << archived.LastError();
    ASSERT_TRUE(archived.LoadChannelTable());
    ASSERT_TRUE(archived.LoadLapTable());
    ASSERT_EQ(archived.LapCount(), 3);
    EXPECT_EQ(fs::file_size(folder / "archive" / "run.dtd"), 6 * archived.BlockSize());
    const int expected[] = {0, 2000, 2010};
    for (int id = 1; id <= 3; ++id) {
        const auto lap = archived.LoadLapChannelByIndex(id, 0);
        ASSERT_TRUE(lap) << archived.LastError();
        EXPECT_EQ(lap->values[0], static_cast<float>(expected[id - 1])) << "lap " << id;
    }
}

TEST(LinkedRecording, WritingLeavesTheUmaskAlone) {
    testfiles::CTempFolder folder;
    const mode_t old = ::umask(027);
    umaskprobe::ResetCalls();
    WriteThreeLaps(folder / "new");
    const int calls = umaskprobe::Calls();
    ::umask(old);
    EXPECT_EQ(calls, 0) << "the writer changed the process umask";
    for (const char* name : {"new.dtt", "new.dtd"}) {
        struct stat st {};
        ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
    }
}

}  // namespace
