/*
 * Carries out one logger download. The argument lengths are checked against the fixed buffer
 * sizes, and then the control block, the 22 channel records, the data ring and the header are read
 * through ILoggerMemory. The control block positions decide which ring bytes hold data. Those
 * bytes are unwrapped, cut into laps and planned into rows, and a CRecordingWriter turns them into
 * the pair of files under a free name. A static flag blocks re-entry, and CRunningGuard and
 * CWaitWindow undo the flag and the wait window on every return path.
 */
#include "vantor/logread/LoggerDownload.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <system_error>
#include <vector>

#include "recording/RecordingWriter.h"
#include "vantor/logread/LoggerImage.h"

namespace vantor::logread {
namespace {

constexpr const char* kPleaseWait = "Please Wait";
constexpr const char* kReadFailed = "Failed to read the logger memory from the ECU";
// Names tried for one minute before giving up: "-2" up to this.
constexpr int kMaxNameSuffix = 999;

// The wait window goes with the download, however it ends.
class CWaitWindow {
  public:
    // Show can be called again to change the text. HideWait is called once, at destruction, and
    // only if the window was shown.
    explicit CWaitWindow(common::IUserInteraction& ui) : ui_(ui) {}
    ~CWaitWindow() {
        if (shown_) ui_.HideWait();
    }
    CWaitWindow(const CWaitWindow&) = delete;
    CWaitWindow& operator=(const CWaitWindow&) = delete;
    void Show(const std::string& title, const std::string& text) {
        ui_.ShowWait(title, text);
        shown_ = true;
    }

  private:
    common::IUserInteraction& ui_;
    bool shown_ = false;
};

class CRunningGuard {
  public:
    // The destructor clears the flag on every return, including each abort.
    explicit CRunningGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~CRunningGuard() { flag_ = false; }
    CRunningGuard(const CRunningGuard&) = delete;
    CRunningGuard& operator=(const CRunningGuard&) = delete;

  private:
    bool& flag_;
};

// The progress calls take int, so for example 5,000,000,000 becomes INT_MAX instead of wrapping.
int ClampInt(std::uint64_t value) {
    return static_cast<int>(std::min<std::uint64_t>(value, std::numeric_limits<int>::max()));
}

// The bytes 12 34 56 78 give 0x12345678. at + 3 must stay below kControlBlockMax.
std::uint32_t BigU32At(const std::array<std::uint8_t, kControlBlockMax>& control, std::size_t at) {
    return (std::uint32_t{control[at]} << 24) | (std::uint32_t{control[at + 1]} << 16) |
           (std::uint32_t{control[at + 2]} << 8) | std::uint32_t{control[at + 3]};
}

// A twelve-digit year-month-day-hour-minute text in local time, so two downloads within the same
// minute share a stamp.
std::string TimeStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // A dangling link still takes the name.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The extension is appended rather than replaced, so no part of the stamped name can be taken for
// an extension and dropped.
std::filesystem::path WithExtension(std::filesystem::path base, const char* extension) {
    base += extension;
    return base;
}

}  // namespace

// The setting wins when it is not empty. Otherwise the home folder is used in place of a missing
// documents location.
std::filesystem::path LogDataFolder(const common::ISettingsStore& settings) {
    const std::string folder = settings.ReadText(common::kKestomirDirectoriesKey, "Data");
    if (!folder.empty()) return folder;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath();
    return std::filesystem::path((documents + "/Kestomir/Data").toStdString());
}

std::filesystem::path UniqueBasePath(const std::filesystem::path& folder, std::time_t when) {
    const std::string stamp = TimeStamp(when);
    // n == 1 gives the plain stamp, and 2 to 999 give "-2" to "-999". A name is taken if either of
    // its two files exists.
    for (int n = 1; n <= kMaxNameSuffix; ++n) {
        const std::filesystem::path base = folder / (n == 1 ? stamp : stamp + "-" + std::to_string(n));
        if (!Exists(WithExtension(base, ".dtt")) && !Exists(WithExtension(base, ".dtd"))) return base;
    }
    return {};
}

SDownloadOutcome DownloadLog(const SLogReadArgs& args, ILoggerMemory& memory, common::IUserInteraction& ui,
                             const SDownloadOptions& options) {
    static bool running = false;
    SDownloadOutcome outcome;
    // A second call returns Busy without any message.
    if (running) {
        outcome.result = EDownloadResult::Busy;
        return outcome;
    }
    CRunningGuard guard(running);
    CWaitWindow wait(ui);
    // The message appears while the wait window is still up. The window is hidden when wait goes
    // out of scope.
    const auto abort = [&](const std::string& text) {
        ui.Message(text, kAbortCaption);
        outcome.result = EDownloadResult::Aborted;
        return outcome;
    };

    // These bounds equal the buffer sizes below, so no Read is asked to fill more than its array
    // holds.
    if (args.controlLength < 1 || args.controlLength > kControlBlockMax || args.channelLength < 1 ||
        args.channelLength > kChannelRecordMax || args.ringLength < 1 || args.ringLength > kRingMax)
        return abort(
            "Logger memory lengths out of range: control block and channel records 1 to 128 bytes, "
            "data 1 to 262144 bytes");
    // The last record starts at channelAddress + 84 * 21 = channelAddress + 1764. It must fit in
    // 32 bits so the address sum below cannot wrap.
    const std::uint64_t lastRecord =
        std::uint64_t{args.channelAddress} + std::uint64_t{kChannelRecordStride} * (kChannelRecords - 1);
    if (lastRecord > std::numeric_limits<std::uint32_t>::max())
        return abort("Logger channel records lie outside the ECU's address space");

    // Control block.
    wait.Show("Reading Controls", kPleaseWait);
    memory.SetProgressRange(0, ClampInt(args.controlLength));
    const auto bar = [&memory](std::uint32_t count) { memory.SetProgressValue(ClampInt(count)); };
    std::array<std::uint8_t, kControlBlockMax> control{};
    if (!memory.Read(args.controlAddress, control.data(), args.controlLength, bar)) return abort(kReadFailed);

    // Channel records: the used ones, in order.
    wait.Show("Reading Channels", kPleaseWait);
    std::vector<SLogChannel> channels;
    // Each record is read on its own with its own progress range. Records with rate code 0 are
    // skipped, so channels keeps the used ones in record order.
    for (std::uint32_t k = 0; k < kChannelRecords; ++k) {
        memory.SetProgressRange(0, ClampInt(args.channelLength));
        std::array<std::uint8_t, kChannelRecordMax> record{};
        if (!memory.Read(args.channelAddress + kChannelRecordStride * k, record.data(), args.channelLength,
                         bar))
            return abort(kReadFailed);
        if (auto channel =
                ChannelFromRecord(std::span<const std::uint8_t>(record.data(), args.channelLength)))
            channels.push_back(*channel);
    }
    if (channels.empty()) return abort("No Channels Assigned");

    // Where the data lies in the ring.
    if (BigU32At(control, 4) == BigU32At(control, 8)) return abort("No Data In Logger");
    const std::optional<SRingExtent> extent = RingExtent(control, args.ringLength);
    if (!extent)
        return abort(
            "Corrupted Data in Logger - the read and write positions lie outside the data ring read");
    if (extent->count == 0) return abort("No Data In Logger");

    // The ring.
    wait.Show("Reading Data", kPleaseWait);
    // A progress bar counts in 16 bits on some systems: large reads move it in quarters.
    const bool quarters = args.ringLength >= 65536;
    memory.SetProgressRange(0, ClampInt(quarters ? args.ringLength / 4 : args.ringLength));
    std::vector<std::uint8_t> ring(args.ringLength, 0);
    // The maximum value is a starting value that no percent can equal, so the first callback
    // always shows a text. A count of 131072 out of 262144 shows "Downloaded 50%".
    std::uint64_t shownPercent = std::numeric_limits<std::uint64_t>::max();
    const auto dataProgress = [&](std::uint32_t count) {
        const std::uint64_t percent = std::uint64_t{count} * 100 / args.ringLength;
        if (percent != shownPercent) {
            shownPercent = percent;
            wait.Show("Reading Data", "Downloaded " + std::to_string(percent) + "%");
        }
        memory.SetProgressValue(ClampInt(quarters ? count / 4 : count));
    };
    if (!memory.Read(args.ringAddress, ring.data(), args.ringLength, dataProgress)) return abort(kReadFailed);

    // Laps.
    wait.Show("Searching For Laps", "Processing Data");
    // The data comes out in read order, from the read position and wrapped at the ring's end.
    const std::vector<std::uint8_t> data = Unwrap(ring, *extent);
    const std::vector<SLapSpan> laps = FindLaps(data);
    if (laps.empty()) return abort("No Laps Found");
    if (laps.size() > static_cast<std::size_t>(recording::kMaxLaps))
        return abort("Too Many Laps In Logger: " + std::to_string(laps.size()) +
                     " laps found, a recording holds " + std::to_string(recording::kMaxLaps));
    const std::optional<SRowPlan> plan = PlanRows(channels);
    if (!plan) return abort("Corrupted Data in Logger - Check ALL logging frequencies!");

    // Header block: only its text fields are used.
    std::array<std::uint8_t, kHeaderBlockUsed> header{};
    // A header length of 0 skips the read and leaves every header byte zero. Only the first 139
    // bytes are read, with no progress callback.
    const std::uint32_t headerBytes = std::min(args.headerLength, kHeaderBlockUsed);
    if (headerBytes > 0 && !memory.Read(args.headerAddress, header.data(), headerBytes, {}))
        return abort(kReadFailed);

    // Files.
    const std::time_t now = options.clock ? options.clock() : std::time(nullptr);
    if (options.folder.empty()) return abort("No data folder is set for the recordings");
    std::error_code ec;
    // Errors from create_directories are ignored. The is_directory check that follows decides
    // whether the download goes on.
    std::filesystem::create_directories(options.folder, ec);
    if (!std::filesystem::is_directory(options.folder, ec))
        return abort("Cannot create the data folder " + options.folder.string());
    const std::filesystem::path base = UniqueBasePath(options.folder, now);
    if (base.empty())
        return abort("No free name for another recording of this minute in " + options.folder.string());

    // Times beyond the int32 range are saturated at its limits instead of being cut off.
    const auto date = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        now, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    recording::CRecordingWriter writer(0, HeaderFromBlock(header, date), Descriptors(channels));
    writer.LeaveIdentificationEmpty();
    const std::vector<std::uint8_t> dataFile = EncodeLaps(writer, data, laps, *plan);
    std::string error;
    if (!writer.Save(base, dataFile, &error)) {
        // The data file goes first; without its header it is no recording.
        std::filesystem::remove(WithExtension(base, ".dtd"), ec);
        return abort("Failed to save the recording: " + error);
    }
    outcome.result = EDownloadResult::Saved;
    outcome.headerPath = WithExtension(base, ".dtt");
    // The path of the header file is passed as the message's caption.
    ui.Message("Data File Saved OK", outcome.headerPath.string());
    return outcome;
}

}  // namespace vantor::logread
