// DownloadLog as a script calls it, online against the simulated ECU's logger memory after a long
// session: the ring has wrapped and holds several laps. The recording is read back with the recording
// library and with the built kestomir-cli.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ScriptFixture.h"
#include "ecusim/LoggerMemory.h"
#include "recording/DataFile.h"

namespace vantor::ecu::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command through popen and returns everything it wrote to stdout. status receives
// the exit code, or -1 when the child did not exit normally. If popen fails, the result is empty
// and status keeps whatever the caller set.
std::string RunProgram(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for the child and returns its raw wait status, which WIFEXITED and WEXITSTATUS
    // decode into an exit code.
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

class LogreadSimulator : public CScriptFixture {
  protected:
    // A box whose ECU logged this long before the download.
    void Logged(double seconds) {
        // loggerPrefillSeconds gives the simulated box's logger memory that many seconds of
        // recording before the test goes online.
        ecusim::SBoxConfig config;
        config.loggerPrefillSeconds = seconds;
        fakeecu::State().box = std::make_unique<ecusim::CBox>(config);
        GoOnline();
        // Points the Data directory at folder/logs, which is where OnlyRecording looks for the
        // downloaded recording.
        settings.WriteText(common::kKestomirDirectoriesKey, "Data", (folder / "logs").string());
    }

    // Returns the one .dtt header file in the logs folder. Any other count fails the test without
    // aborting it: none gives an empty path, and several give whichever the iterator yields first.
    fs::path OnlyRecording() {
        std::vector<fs::path> headers;
        for (const auto& e : fs::directory_iterator(folder / "logs"))
            if (e.path().extension() == ".dtt") headers.push_back(e.path());
        EXPECT_EQ(headers.size(), 1u);
        return headers.empty() ? fs::path() : headers[0];
    }

    static constexpr const char* kDownload =
        "DownloadLog(0x48200, 16, 0x48400, 84, 0x49000, 0x30000, 0x48C00, 139)";
};

TEST_F(LogreadSimulator, AWrappedRingOfSeveralLapsReadsBack) {
    Logged(800);
    const ecusim::CLoggerMemory& logger = fakeecu::State().box->LoggerMemory();
    // BytesWritten above kRingSize proves the ring has wrapped. A read position past the write
    // position shows that the oldest surviving data lies after the write point.
    ASSERT_GT(logger.BytesWritten(), ecusim::logmem::kRingSize);  // wrapped
    ASSERT_GT(logger.ReadPosition(), logger.WritePosition());

    // Eval returns 0 when the download ran. The single message is the save confirmation, and its
    // caption is the header's path.
    EXPECT_EQ(Eval(kDownload), 0);
    ASSERT_EQ(ui.MessageTexts(), std::vector<std::string>{"Data File Saved OK"});
    const fs::path header = OnlyRecording();
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(ui.Last(common::EInteraction::Message)->caption, header.string());

    recording::CDataFile file;
    // Open takes the recording's path without the extension, so header.stem() drops ".dtt".
    ASSERT_TRUE(file.Open(header.parent_path() / header.stem(), true));
    ASSERT_TRUE(file.LoadChannelTable());
    ASSERT_TRUE(file.LoadLapTable());
    EXPECT_TRUE(file.CheckLapData()) << file.LastError();
    const auto channels = ecusim::DefaultLoggerChannels();
    ASSERT_EQ(file.ChannelCount(), static_cast<int>(channels.size()));
    for (int i = 0; i < file.ChannelCount(); ++i) {
        EXPECT_EQ(file.GetChannelId(i), channels[static_cast<std::size_t>(i)].id);
        EXPECT_EQ(file.GetChannelLongName(i), channels[static_cast<std::size_t>(i)].longName);
        EXPECT_EQ(file.Channel(i).rate, channels[static_cast<std::size_t>(i)].rateHz);
    }
    EXPECT_EQ(file.HeaderInfo().event, ecusim::DefaultLoggerHeader().event);

    // The ring holds the last ~490 s: what precedes the first lap marker in it is the end of a lap
    // whose start was overwritten and is no lap; then whole laps, and the lap under way.
    ASSERT_GE(file.LapCount(), 4);
    // Lap 0 is the reference length. Laps 1 to LapCount-2 must lie within 5 % of it, and the last
    // lap, still under way, is left out.
    const int whole = file.Laps()[0].ticks;
    for (int lap = 1; lap + 1 < file.LapCount(); ++lap)
        EXPECT_NEAR(file.Laps()[lap].ticks, whole, whole / 20) << lap;
    // The summed lap ticks, divided by 100, must not exceed the ring's capacity in rows. They may
    // fall short of it by at most one lap plus 1, which allows for the dropped partial lap before
    // the first marker.
    std::int64_t total = 0;
    for (const auto& lap : file.Laps()) total += lap.ticks;
    const double capacity = static_cast<double>(ecusim::logmem::kRingSize) / logger.RowBytes();
    EXPECT_LE(static_cast<double>(total) / 100.0, capacity);
    EXPECT_GE(static_cast<double>(total) / 100.0, capacity - whole / 100.0 - 1.0);

    // The values are the car's: a speed channel in km/h, signed accelerations, gears.
    const int speed = file.FindSpeedChannel();
    ASSERT_GE(speed, 0);
    // Lap 2 is a whole lap, since there are at least four laps.
    const auto speeds = file.LoadLapChannelByIndex(2, speed);
    ASSERT_TRUE(speeds);
    // Only the first Count() entries of values are searched.
    const auto [low, high] =
        std::minmax_element(speeds->values.begin(), speeds->values.begin() + speeds->Count());
    EXPECT_GT(*high, 100.0f);
    EXPECT_LT(*high, 300.0f);
    EXPECT_GE(*low, 0.0f);
    const auto lateral = file.LoadLapChannelByName(2, "Lateral acceleration");
    ASSERT_TRUE(lateral);
    const auto [left, right] =
        std::minmax_element(lateral->values.begin(), lateral->values.begin() + lateral->Count());
    EXPECT_LT(*left, -0.5f);
    EXPECT_GT(*right, 0.5f);
}

TEST_F(LogreadSimulator, KestomirCliListsAndReadsTheDownload) {
    Logged(300);
    EXPECT_EQ(Eval(kDownload), 0);
    const fs::path header = OnlyRecording();
    ASSERT_FALSE(header.empty());
    int status = -1;
    const std::string info =
        RunProgram(std::string(KESTOMIR_CLI) + " info '" + header.string() + "'", status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("event\tSimulated test day\n"), std::string::npos) << info;
    EXPECT_NE(info.find("channels\t12\n"), std::string::npos) << info;
    EXPECT_NE(info.find("channel\t2\tSPEED\tVehicle speed\tkm/h\t10\t1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("laps\t"), std::string::npos);

    const std::string values = RunProgram(
        std::string(KESTOMIR_CLI) + " values '" + header.string() + "' --lap 1 --channel 'Engine speed'",
        status);
    ASSERT_EQ(status, 0) << values;
    std::istringstream lines(values);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // stod throws on a line that is not a number, which fails the test.
        const double rpm = std::stod(line);
        ASSERT_GE(rpm, 500.0) << count;
        ASSERT_LE(rpm, 12000.0) << count;
        ++count;
    }
    recording::CDataFile file;
    ASSERT_TRUE(file.Open(header.parent_path() / header.stem(), true));
    ASSERT_TRUE(file.LoadLapTable());
    // The count of values printed for CLI lap 1 equals Laps()[0].ticks, so the CLI's --lap counts
    // from 1.
    EXPECT_EQ(count, file.Laps()[0].ticks);
}

TEST_F(LogreadSimulator, OfflineNothingIsRead) {
    Logged(60);
    // The box is prefilled but the host is marked offline, so the download must not touch the ECU.
    host.online = false;
    // blockReads counting the fake ECU's block reads and staying unchanged shows that no memory
    // was read.
    const int readsBefore = fakeecu::State().blockReads;
    EXPECT_EQ(Eval(kDownload), 0);
    EXPECT_EQ(fakeecu::State().blockReads, readsBefore);
    EXPECT_TRUE(ui.MessageTexts().empty());
    // With three arguments instead of eight, Eval returns -1.
    EXPECT_EQ(Eval("DownloadLog(1, 2, 3)"), -1);
}

}  // namespace
}  // namespace vantor::ecu::test
