// A download from a logger memory image: the recording it writes read back with the recording
// library, its messages, its names, and what damaged images do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LoggerImages.h"
#include "recording/DataFile.h"

namespace vantor::logread::test {
namespace {

namespace fs = std::filesystem;

// 5 March 2024 14:07:30 local time.
std::time_t DownloadTime() {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class LogreadDownload : public ::testing::Test {
  protected:
    LogreadDownload() {
        folder =
            fs::temp_directory_path() / ("logread-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        options.folder = folder / "Data";
        options.clock = [] { return DownloadTime(); };
    }
    ~LogreadDownload() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Two channels (100 Hz one byte, 10 Hz two bytes, 120 bytes a second) and three laps of 250, 600 and
    // 130 bytes, written across the end of a ring of 2000 bytes.
    void ThreeLapsAcrossTheWrap() {
        memory.Channel(0, "RPM", 1, "1", "Engine speed", "rpm", 0);
        memory.PutFloat(kChannels + 62, 1.0f);                           // gain
        memory.Channel(5, "SPEED", 8, "2", "Vehicle speed", "km/h", 1);  // unused records between them
        memory.PutFloat(kChannels + 5 * 84 + 62, 0.5f);                  // gain
        memory.PutFloat(kChannels + 5 * 84 + 54, 300.0f);                // max
        memory.PutText(kHeader, "Test day");
        memory.PutText(kHeader + 20, "TRACK");
        memory.PutText(kHeader + 33, "A. Driver");
        memory.PutText(kHeader + 80, "Notes here");
        std::vector<std::uint8_t> ring = {7, 7, 7};  // the tail of an older lap: dropped
        const std::size_t lengths[] = {250, 600, 130};
        int lap = 0;
        for (std::size_t length : lengths) {
            const std::vector<std::uint8_t> marker = LapMarker();
            ring.insert(ring.end(), marker.begin(), marker.end());
            const std::vector<std::uint8_t> bytes = TwoChannelLap(
                length, [lap](int k) { return static_cast<std::uint8_t>(lap * 50 + k % 40); },
                [lap](int k) { return static_cast<std::uint16_t>(0x0100 * (lap + 1) + k); });
            ring.insert(ring.end(), bytes.begin(), bytes.end());
            ++lap;
        }
        ASSERT_LT(ring.size(), 2000u);
        memory.RingBytes(1900, ring, 2000);
        memory.Control(1900, static_cast<std::uint32_t>((1900 + ring.size()) % 2000), 2000);
    }

    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        std::error_code ec;
        if (!fs::exists(options.folder, ec)) return out;
        for (const auto& entry : fs::directory_iterator(options.folder))
            out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    SDownloadOutcome Download(std::uint32_t ringLength = 2000) {
        return DownloadLog(memory.Args(ringLength), memory, ui, options);
    }

    fs::path folder;
    CFakeLoggerMemory memory;
    common::CScriptedInteraction ui;
    SDownloadOptions options;
};

TEST_F(LogreadDownload, AWrappedRingBecomesARecordingOfItsLaps) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    const SDownloadOutcome outcome = Download();
    ASSERT_EQ(outcome.result, EDownloadResult::Saved) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(outcome.headerPath, options.folder / "202403051407.dtt");
    EXPECT_EQ(Files(), (std::vector<fs::path>{"202403051407.dtd", "202403051407.dtt"}));
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"Data File Saved OK"});
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, outcome.headerPath.string());
    EXPECT_FALSE(ui.waitVisible);
    std::vector<std::string> titles;
    for (const auto& r : ui.records)
        if (r.kind == common::EInteraction::WaitShow && (titles.empty() || titles.back() != r.caption))
            titles.push_back(r.caption);
    EXPECT_EQ(titles, (std::vector<std::string>{"Reading Controls", "Reading Channels", "Reading Data",
                                                "Searching For Laps"}));
    bool percent = false;
    for (const auto& r : ui.records) percent = percent || r.text == "Downloaded 100%";
    EXPECT_TRUE(percent);

    recording::CDataFile file;
    ASSERT_TRUE(file.Open(options.folder / "202403051407", true));
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_TRUE(file.CheckLapData()) << file.LastError();
    EXPECT_EQ(file.Layout().versionCode, 0);
    const recording::SHeaderInfo info = file.HeaderInfo();
    EXPECT_EQ(info.dateTime, DownloadTime());
    EXPECT_EQ(info.event, "Test day");
    EXPECT_EQ(info.trackName, "TRACK");
    EXPECT_EQ(info.driver, "A. Driver");
    EXPECT_EQ(info.notes, "Notes here");

    ASSERT_EQ(file.ChannelCount(), 2);
    EXPECT_EQ(file.GetChannelId(0), "RPM");
    EXPECT_EQ(file.GetChannelLongName(1), "Vehicle speed");
    EXPECT_EQ(file.Channel(1).unit, "km/h");
    EXPECT_EQ(file.Channel(1).decimals, 1);
    EXPECT_EQ(file.Channel(1).rate, 10);
    EXPECT_FLOAT_EQ(file.Channel(1).gain, 0.5f);
    EXPECT_FLOAT_EQ(file.Channel(1).max, 300.0f);

    ASSERT_EQ(file.LapCount(), 3);
    const int ticks[] = {250 * 100 / 120, 600 * 100 / 120, 130 * 100 / 120};
    for (int lap = 0; lap < 3; ++lap) {
        EXPECT_EQ(file.Laps()[lap].ticks, ticks[lap]) << lap;
        const auto fast = file.LoadLapChannelByIndex(lap + 1, 0);
        ASSERT_TRUE(fast);
        ASSERT_EQ(fast->Count(), static_cast<std::size_t>(ticks[lap]));
        for (std::size_t k = 0; k < fast->Count(); ++k)
            ASSERT_EQ(fast->values[k], static_cast<float>(lap * 50 + static_cast<int>(k) % 40))
                << lap << " " << k;
        const auto slow = file.LoadLapChannelByIndex(lap + 1, 1);
        ASSERT_TRUE(slow);
        // Sample 0 of the 10 Hz channel, times the gain.
        EXPECT_FLOAT_EQ(slow->values[0], 0.5f * static_cast<float>(0x0100 * (lap + 1)));
        EXPECT_FLOAT_EQ(slow->values[0 + 10 * 0 + 0], 0.5f * static_cast<float>(0x0100 * (lap + 1)));
    }
}

TEST_F(LogreadDownload, DownloadsInTheSameMinuteGetNamesOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    EXPECT_EQ(Download().headerPath, options.folder / "202403051407.dtt");
    const auto firstHeader = fs::file_size(options.folder / "202403051407.dtt");
    EXPECT_EQ(Download().headerPath, options.folder / "202403051407-2.dtt");
    // A data file alone (or a dangling link) holds its name too.
    std::ofstream(options.folder / "202403051407-3.dtd") << "x";
    fs::create_symlink(folder / "missing", options.folder / "202403051407-4.dtt");
    EXPECT_EQ(Download().headerPath, options.folder / "202403051407-5.dtt");
    // The first recording was not appended to.
    EXPECT_EQ(fs::file_size(options.folder / "202403051407.dtt"), firstHeader);
    recording::CDataFile second;
    ASSERT_TRUE(second.Open(options.folder / "202403051407-5", true));
    ASSERT_TRUE(second.LoadLapTable());
    EXPECT_EQ(second.LapCount(), 3);
}

TEST_F(LogreadDownload, DamagedImagesEndWithAMessageAndNoFiles) {
    struct SCase {
        const char* name;
        std::function<void(CFakeLoggerMemory&, SLogReadArgs&)> damage;
        std::string message;
    };
    const SCase cases[] = {
        {"no channels",
         [](CFakeLoggerMemory& m, SLogReadArgs&) {
             for (std::uint32_t k = 0; k < 22; ++k) m.bytes[kChannels + 84 * k + 74] = 0;
         },
         "No Channels Assigned"},
        {"read equals write", [](CFakeLoggerMemory& m, SLogReadArgs&) { m.Control(100, 100, 2000); },
         "No Data In Logger"},
        {"ring beyond the bytes read", [](CFakeLoggerMemory& m, SLogReadArgs&) { m.Control(0, 100, 2001); },
         "Corrupted Data in Logger - the read and write positions lie outside the data ring read"},
        {"write position outside the ring",
         [](CFakeLoggerMemory& m, SLogReadArgs&) { m.Control(0, 2200, 2000); },
         "Corrupted Data in Logger - the read and write positions lie outside the data ring read"},
        {"no markers",
         [](CFakeLoggerMemory& m, SLogReadArgs&) { std::fill_n(m.bytes.begin() + kRing, 2000, 0x11); },
         "No Laps Found"},
        {"unknown rate code",
         [](CFakeLoggerMemory& m, SLogReadArgs&) { m.bytes[kChannels + 5 * 84 + 74] = 3; },
         "Corrupted Data in Logger - Check ALL logging frequencies!"},
        {"control block too long", [](CFakeLoggerMemory&, SLogReadArgs& a) { a.controlLength = 129; },
         "Logger memory lengths out of range: control block and channel records 1 to 128 bytes, data 1 to "
         "262144 bytes"},
        {"ring read too long", [](CFakeLoggerMemory&, SLogReadArgs& a) { a.ringLength = kRingMax + 1; },
         "Logger memory lengths out of range: control block and channel records 1 to 128 bytes, data 1 to "
         "262144 bytes"},
        {"record read empty", [](CFakeLoggerMemory&, SLogReadArgs& a) { a.channelLength = 0; },
         "Logger memory lengths out of range: control block and channel records 1 to 128 bytes, data 1 to "
         "262144 bytes"},
        {"records past the address space",
         [](CFakeLoggerMemory&, SLogReadArgs& a) { a.channelAddress = 0xFFFFFF00u; },
         "Logger channel records lie outside the ECU's address space"},
        {"data read fails", [](CFakeLoggerMemory& m, SLogReadArgs&) { m.failAt = kRing; },
         "Failed to read the logger memory from the ECU"},
    };
    for (const SCase& c : cases) {
        CFakeLoggerMemory fresh;
        memory = fresh;
        ui = common::CScriptedInteraction();
        ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
        SLogReadArgs args = memory.Args(2000);
        c.damage(memory, args);
        const SDownloadOutcome outcome = DownloadLog(args, memory, ui, options);
        EXPECT_EQ(outcome.result, EDownloadResult::Aborted) << c.name;
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, kAbortCaption) << c.name;
        EXPECT_FALSE(ui.waitVisible) << c.name;
        EXPECT_TRUE(Files().empty()) << c.name;
    }
}

TEST_F(LogreadDownload, MoreLapsThanARecordingHoldsWritesNothing) {
    memory.Channel(0, "RPM", 64, "1");  // 1 byte a second
    std::vector<std::uint8_t> ring;
    for (int lap = 0; lap < 256; ++lap) {
        const std::vector<std::uint8_t> marker = LapMarker();
        ring.insert(ring.end(), marker.begin(), marker.end());
        ring.push_back(static_cast<std::uint8_t>(lap));
    }
    memory.RingBytes(0, ring, kRingMax);
    memory.Control(0, static_cast<std::uint32_t>(ring.size()), kRingMax);
    EXPECT_EQ(DownloadLog(memory.Args(), memory, ui, options).result, EDownloadResult::Aborted);
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Too Many Laps In Logger: 256 laps found, a recording holds 255"});
    EXPECT_TRUE(Files().empty());

    // One lap fewer fits.
    memory.Control(0, static_cast<std::uint32_t>(ring.size() - 17), kRingMax);
    ui = common::CScriptedInteraction();
    EXPECT_EQ(DownloadLog(memory.Args(), memory, ui, options).result, EDownloadResult::Saved);
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(options.folder / "202403051407", true));
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_EQ(file.LapCount(), 255);
}

TEST_F(LogreadDownload, ASaveThatFailsLeavesNoFilesAndNoSuccessMessage) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    // The data folder's place is taken by a file.
    fs::create_directories(folder);
    std::ofstream(options.folder) << "not a folder";
    EXPECT_EQ(Download().result, EDownloadResult::Aborted);
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::string>{"Cannot create the data folder " + options.folder.string()});

    // A folder that cannot be written (not for root, who writes anyway).
    if (::geteuid() == 0) return;
    fs::remove(options.folder);
    fs::create_directories(options.folder);
    fs::permissions(options.folder, fs::perms::owner_read | fs::perms::owner_exec);
    ui = common::CScriptedInteraction();
    EXPECT_EQ(Download().result, EDownloadResult::Aborted);
    fs::permissions(options.folder, fs::perms::owner_all);
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.MessageTexts()[0].rfind("Failed to save the recording: ", 0), 0u) << ui.MessageTexts()[0];
    EXPECT_TRUE(Files().empty());
}

TEST_F(LogreadDownload, ADownloadStartedDuringOneReturnsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    std::optional<EDownloadResult> inner;
    memory.onRead = [&] {
        if (!inner) inner = DownloadLog(memory.Args(2000), memory, ui, options).result;
    };
    EXPECT_EQ(Download().result, EDownloadResult::Saved);
    EXPECT_EQ(inner, EDownloadResult::Busy);
    EXPECT_EQ(Files().size(), 2u);
}

}  // namespace
}  // namespace vantor::logread::test
