// A download from a logger memory image: the recording it writes read back with the recording
// library, its messages, its names, and what damaged images do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LoggerImages.h"
#include "recording/ByteReader.h"
#include "recording/DataFile.h"

namespace vantor::logread::test {
namespace {

namespace fs = std::filesystem;

// 5 March 2024 14:07:30 local time.
std::time_t DownloadTime() {
    // tm_year counts from 1900 and tm_mon from 0. tm_isdst = -1 lets mktime decide whether
    // daylight saving applies, so the result is 14:07:30 on the local clock in any season.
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

// Each test gets its own folder named by the pid and the test name. The Data subfolder is not
// created here; DownloadLog has to make it.
class LogreadDownload : public ::testing::Test {
  protected:
    LogreadDownload() {
        folder =
            fs::temp_directory_path() / ("logread-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        options.folder = folder / "Data";
        // A fixed clock makes the file names predictable: the year, month, day, hour and minute of
        // the download, here 202403051407.
        options.clock = [] { return DownloadTime(); };
    }
    // The error_code overload keeps the destructor from throwing.
    ~LogreadDownload() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Two channels (100 Hz one byte, 10 Hz two bytes, 120 bytes a second) and three laps of 250, 600 and
    // 130 bytes, written across the end of a ring of 2000 bytes.
    void ThreeLapsAcrossTheWrap() {
        // Rate code 1 with size "1" is 100 Hz at one byte. Record 5, with code 8 and size "2", is
        // 10 Hz at two bytes. Gain sits at offset 62 of each 84-byte record.
        memory.Channel(0, "RPM", 1, "1", "Engine speed", "rpm", 0);
        memory.PutFloat(kChannels + 62, 1.0f);                           // gain
        // Records 1 to 4 keep a zero rate code, so the recording has only two channels.
        memory.Channel(5, "SPEED", 8, "2", "Vehicle speed", "km/h", 1);  // unused records between them
        memory.PutFloat(kChannels + 5 * 84 + 62, 0.5f);                  // gain
        memory.PutFloat(kChannels + 5 * 84 + 54, 300.0f);                // max
        // In the header block the event starts at 0, the track at 20, the driver at 33 and the
        // notes at 80.
        memory.PutText(kHeader, "Test day");
        memory.PutText(kHeader + 20, "TRACK");
        memory.PutText(kHeader + 33, "A. Driver");
        memory.PutText(kHeader + 80, "Notes here");
        std::vector<std::uint8_t> ring = {7, 7, 7};  // the tail of an older lap: dropped
        const std::size_t lengths[] = {250, 600, 130};
        int lap = 0;
        for (std::size_t length : lengths) {
            // Each lap is a 16-byte marker followed by its rows.
            const std::vector<std::uint8_t> marker = LapMarker();
            ring.insert(ring.end(), marker.begin(), marker.end());
            // Channel 0's sample k is lap*50 + k%40, and channel 1's sample k is 0x100*(lap+1) +
            // k. None of the lengths is a multiple of the 120-byte row, so every lap ends partway
            // through a row.
            const std::vector<std::uint8_t> bytes = TwoChannelLap(
                length, [lap](int k) { return static_cast<std::uint8_t>(lap * 50 + k % 40); },
                [lap](int k) { return static_cast<std::uint16_t>(0x0100 * (lap + 1) + k); });
            ring.insert(ring.end(), bytes.begin(), bytes.end());
            ++lap;
        }
        // The ring holds 3 + 3*16 + 980 = 1031 bytes, which must stay under 2000 so the write
        // position never reaches the read position.
        ASSERT_LT(ring.size(), 2000u);
        // Starting at offset 1900, the first 100 bytes fill 1900 to 1999 and the rest wrap to 0 to
        // 930.
        memory.RingBytes(1900, ring, 2000);
        // Read is at 1900 and write at (1900 + 1031) % 2000 = 931, so the write position lies
        // below the read position and the data wraps.
        memory.Control(1900, static_cast<std::uint32_t>((1900 + ring.size()) % 2000), 2000);
    }

    // Returns bare file names, sorted so comparisons do not depend on directory order. It is empty
    // when the folder does not exist.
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
    // The messages shown are printed if the save did not happen.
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
    // The recording is written with version code 0.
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
    // Ticks are lap bytes * 100 / 120 with integer division: 250 gives 208, 600 gives 500 and 130
    // gives 108.
    const int ticks[] = {250 * 100 / 120, 600 * 100 / 120, 130 * 100 / 120};
    for (int lap = 0; lap < 3; ++lap) {
        EXPECT_EQ(file.Laps()[lap].ticks, ticks[lap]) << lap;
        // Laps are numbered from 1 in LoadLapChannelByIndex, channels from 0.
        const auto fast = file.LoadLapChannelByIndex(lap + 1, 0);
        ASSERT_TRUE(fast);
        ASSERT_EQ(fast->Count(), static_cast<std::size_t>(ticks[lap]));
        // With a gain of 1 the fast channel's values are its raw bytes.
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

// The header file byte by byte, where other programs read it: an empty identification, the channel
// table entries with their attribute bytes, the descriptors' fields, the lap table head and records.
TEST_F(LogreadDownload, TheHeaderFileHoldsTheDownloadsBytes) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    // These fill the remaining floats of record 5 so each one can be found in its descriptor.
    memory.PutFloat(kChannels + 5 * 84 + 50, -2.0f);  // min
    memory.PutFloat(kChannels + 5 * 84 + 58, 4.0f);   // offset
    memory.PutFloat(kChannels + 5 * 84 + 66, 6.0f);   // off2
    memory.PutFloat(kChannels + 5 * 84 + 70, 0.25f);  // gain2
    // Bytes after a text's end in the header block go with it.
    memory.PutText(kHeader + 10, "x");
    memory.PutText(kHeader + 100, " y ");
    memory.bytes[kChannels + 5 * 84 + 48] = 9;  // decimal places as recorded, though readers show at most 7
    ASSERT_EQ(Download().result, EDownloadResult::Saved);
    std::ifstream in(options.folder / "202403051407.dtt", std::ios::binary);
    const std::vector<std::uint8_t> dtt(std::istreambuf_iterator<char>(in), {});
    // 16384 bytes of header, a 128-byte lap table head, and one 128-byte record per lap for three
    // laps.
    ASSERT_EQ(dtt.size(), 16384u + 128 + 3 * 128);
    recording::CByteReader r(dtt);
    // Checks the half-open range [from, to).
    const auto zero = [&dtt](std::size_t from, std::size_t to) {
        return std::all_of(dtt.begin() + static_cast<std::ptrdiff_t>(from),
                           dtt.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::uint8_t b) { return b == 0; });
    };
    EXPECT_TRUE(zero(0, 140)) << "identification and hidden text";
    EXPECT_EQ(r.I32(140), static_cast<std::int32_t>(DownloadTime()));
    EXPECT_TRUE(zero(144, 151));
    // The six texts: header-block bytes to header offsets, each field's last byte zero.
    const std::size_t texts[][3] = {{0, 151, 19},  {20, 171, 7},  {27, 179, 4},
                                    {33, 184, 11}, {45, 196, 34}, {80, 231, 59}};
    for (const auto& [from, to, size] : texts) {
        EXPECT_TRUE(std::equal(dtt.begin() + static_cast<std::ptrdiff_t>(to),
                               dtt.begin() + static_cast<std::ptrdiff_t>(to + size),
                               memory.bytes.begin() + kHeader + static_cast<std::ptrdiff_t>(from)))
            << to;
        EXPECT_EQ(dtt[to + size], 0) << to;
    }
    EXPECT_EQ(r.Text(151, 20), "Test day");

    // The channel count as 16 bits, followed by channel table entries of 12 bytes each from offset
    // 297.
    EXPECT_EQ(r.U16(291), 2);
    EXPECT_TRUE(zero(293, 297));
    // 2 zero bytes, the sample size, the decimals; the ID; the rate.
    const std::uint8_t attributes[2][4] = {{0, 0, 1, 0}, {0, 0, 2, 9}};
    const int rates[2] = {100, 10};
    for (std::size_t c = 0; c < 2; ++c) {
        const std::size_t at = 297 + 12 * c;
        EXPECT_TRUE(
            std::equal(attributes[c], attributes[c] + 4, dtt.begin() + static_cast<std::ptrdiff_t>(at)))
            << c;
        EXPECT_EQ(r.I16(at + 10), rates[c]) << c;
    }
    // Unused table entries stay zero up to 1315, where the 210-byte descriptors begin.
    EXPECT_TRUE(zero(297 + 24, 1315));

    const std::size_t d = 1315 + 210;  // the 10 Hz channel
    EXPECT_EQ(r.Text(d, 8), "SPEED");
    EXPECT_TRUE(zero(d + 8, d + 20));
    // The descriptor repeats the rate as 16 bits and the decimals as a single byte.
    EXPECT_EQ(r.I16(d + 57), 10);
    EXPECT_EQ(r.U8(d + 59), 9);
    EXPECT_TRUE(zero(d + 60, d + 174));
    const float floats[] = {4.0f, 0.5f, 6.0f, 0.25f, 300.0f, -2.0f};  // Offset, Gain, Off2, Gain2, Max, Min
    // The file's order of the floats differs from the record's. They occupy d+174 to d+197.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(r.F32(d + 174 + 4 * k), floats[k]) << k;
    EXPECT_TRUE(zero(d + 198, d + 200));
    EXPECT_EQ(recording::FieldText(std::span<const std::uint8_t>(dtt).subspan(d + 200, 10)), "km/h");
    EXPECT_TRUE(zero(1315 + 2 * 210, 16384 + 105));

    // Laps of 250, 600 and 130 bytes at 232 bytes a block: rows 0..2, 0..5 and 0..1.
    EXPECT_EQ(r.I16(16384 + 105), 3);
    EXPECT_TRUE(zero(16384 + 107, 16384 + 128));
    // Blocks are bytes / 120 + 1, so 250 gives 3, 600 gives 6 and 130 gives 2. A block is (6 +
    // 100*2) + (6 + 10*2) = 232 bytes, one chunk per channel.
    const std::int32_t blocks[] = {3, 6, 2}, ticks[] = {208, 500, 108};
    std::int32_t start = 0;
    for (std::size_t lap = 0; lap < 3; ++lap) {
        const std::size_t at = 16384 + 128 + 128 * lap;
        EXPECT_EQ(r.I32(at), blocks[lap]) << lap;
        EXPECT_TRUE(zero(at + 4, at + 6)) << lap;
        // The lap's index is stored three times.
        for (std::size_t copy : {6u, 8u, 10u}) EXPECT_EQ(r.I16(at + copy), static_cast<int>(lap)) << lap;
        EXPECT_TRUE(zero(at + 12, at + 14)) << lap;
        EXPECT_EQ(r.I32(at + 14), ticks[lap]) << lap;
        EXPECT_TRUE(zero(at + 18, at + 115)) << lap;
        // The start is counted in 16-bit words: 0, then 3*232/2 = 348, then 348 + 696 = 1044. The
        // total is 1044 + 232 = 1276 words.
        EXPECT_EQ(r.I32(at + 115), start) << lap;
        EXPECT_TRUE(zero(at + 119, at + 128)) << lap;
        start += blocks[lap] * 232 / 2;
    }
    // The data file is exactly all the laps' blocks: 1276 words give 2552 bytes.
    EXPECT_EQ(fs::file_size(options.folder / "202403051407.dtd"), static_cast<std::uintmax_t>(start) * 2);
}

TEST_F(LogreadDownload, DownloadsInTheSameMinuteGetNamesOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    // The first download in a minute takes the bare name, and each later one takes the next free
    // -N suffix.
    EXPECT_EQ(Download().headerPath, options.folder / "202403051407.dtt");
    const auto firstHeader = fs::file_size(options.folder / "202403051407.dtt");
    EXPECT_EQ(Download().headerPath, options.folder / "202403051407-2.dtt");
    // A data file alone (or a dangling link) holds its name too.
    std::ofstream(options.folder / "202403051407-3.dtd") << "x";
    // fs::exists follows this link and reports false, yet the name still counts as taken, so the
    // next download gets -5.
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
    // Each case damages either the image or the arguments, and names the single message expected.
    struct SCase {
        const char* name;
        std::function<void(CFakeLoggerMemory&, SLogReadArgs&)> damage;
        std::string message;
    };
    const SCase cases[] = {
        {"no channels",
         [](CFakeLoggerMemory& m, SLogReadArgs&) {
             // Zeroes the rate code byte at offset 74 in each of the 22 records, so no channel is
             // in use.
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
    // Every case starts from a fresh image and a fresh interaction, so one case's damage and
    // messages cannot carry into the next.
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
        // Aborts use kAbortCaption, whereas the success message uses the header path as its
        // caption.
        EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, kAbortCaption) << c.name;
        EXPECT_FALSE(ui.waitVisible) << c.name;
        // An abort leaves no files, whether it stops before or after the folder is touched.
        EXPECT_TRUE(Files().empty()) << c.name;
    }
}

TEST_F(LogreadDownload, MoreLapsThanARecordingHoldsWritesNothing) {
    // Rate code 64 means 1 Hz, and size "1" means one byte.
    memory.Channel(0, "RPM", 64, "1");  // 1 byte a second
    std::vector<std::uint8_t> ring;
    // Each lap is a 16-byte marker plus one byte, 17 bytes in all. 256 laps make 4352 bytes.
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
    // A fresh interaction, so MessageTexts holds only this run's messages.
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
    // Read and execute without write: the folder exists, but no file can be created in it.
    fs::permissions(options.folder, fs::perms::owner_read | fs::perms::owner_exec);
    ui = common::CScriptedInteraction();
    EXPECT_EQ(Download().result, EDownloadResult::Aborted);
    // Permissions are restored before the assertions, which may return early, so the destructor
    // can still remove the folder.
    fs::permissions(options.folder, fs::perms::owner_all);
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix.
    EXPECT_EQ(ui.MessageTexts()[0].rfind("Failed to save the recording: ", 0), 0u) << ui.MessageTexts()[0];
    EXPECT_TRUE(Files().empty());
}

TEST_F(LogreadDownload, ADownloadStartedDuringOneReturnsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ThreeLapsAcrossTheWrap());
    std::optional<EDownloadResult> inner;
    // onRead runs on each Read call of the outer download. The first call starts an inner download
    // while the outer one is still going.
    memory.onRead = [&] {
        // Setting inner once keeps later reads from nesting again. The inner call is expected to
        // return Busy without writing.
        if (!inner) inner = DownloadLog(memory.Args(2000), memory, ui, options).result;
    };
    EXPECT_EQ(Download().result, EDownloadResult::Saved);
    EXPECT_EQ(inner, EDownloadResult::Busy);
    // Only the outer download's header and data files exist.
    EXPECT_EQ(Files().size(), 2u);
}

}  // namespace
}  // namespace vantor::logread::test
