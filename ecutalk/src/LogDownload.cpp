/*
 * Copies the box's log files into a local folder and can delete them from the box. DownloadAll
 * sends "ll" and reads one list line per file, answering each with "m" until the end marker. It
 * then hands each file not already present at its listed size to DownloadFile. DownloadFile opens
 * the file with "lr" and pulls raw chunks with "m" while flow control is off. It writes them
 * through an atomic file and commits only after the box answers "file done" to "f". Failures show
 * a message and return false, and deletion is offered only when every listed file is here whole.
 */
#include "LogDownload.h"

#include <optional>
#include <system_error>

#include "common/AtomicFile.h"

namespace ecutalk {

namespace {
constexpr const char* kError = "ERROR";
constexpr const char* kData = "data";
constexpr const char* kDownloadCaption = "Download log files";
constexpr const char* kDeleteCaption = "Delete log files from interface";
constexpr const char* kFinishCaption = "Download log file from interface";
constexpr const char* kNotFound = "CAN interface not found!";

// Restores XON/XOFF however the transfer ends.
class CRawTransfer {
  public:
    // Switching off at construction lets file bytes that equal the XON and XOFF codes pass as
    // data. The destructor switches it back on at every exit from the enclosing scope, early
    // returns included.
    explicit CRawTransfer(CSerialLink& link) : link_(link) { link_.SetSoftwareFlowControl(false); }
    ~CRawTransfer() { link_.SetSoftwareFlowControl(true); }
    CRawTransfer(const CRawTransfer&) = delete;
    CRawTransfer& operator=(const CRawTransfer&) = delete;

  private:
    CSerialLink& link_;
};
}  // namespace

CLogDownload::CLogDownload(CEcuProtocol& protocol, CSerialLink& link, IClock& clock,
                           common::ISettingsStore& settings, common::IUserInteraction& ui,
                           std::string defaultFolder)
    : protocol_(protocol),
      link_(link),
      clock_(clock),
      settings_(settings),
      ui_(ui),
      defaultFolder_(std::move(defaultFolder)),
      chunk_(kChunkBytes) {}

std::string CLogDownload::ProgressText(std::uint64_t done, std::uint64_t total, std::int64_t elapsedMs,
                                       int* percentOut) {
    // An empty total counts as complete, and the percentage is capped at 100.
    const std::uint64_t percent = total == 0 ? 100 : std::min<std::uint64_t>(done * 100 / total, 100);
    if (percentOut != nullptr) *percentOut = static_cast<int>(percent);
    std::string text = "Downloading log files.. " + std::to_string(percent) + "%";
    // Nothing done yet says nothing about the time left.
    if (percent == 0) return text;
    // A clock reading earlier than start counts as no time elapsed.
    const std::int64_t elapsed = std::max<std::int64_t>(elapsedMs, 0);
    // Scales elapsed time to the whole run and subtracts what has passed: 20000 ms at 25% gives
    // (20000*100/25 - 20000)/1000 = 60 seconds. The early return above keeps percent from being
    // zero here.
    const std::int64_t seconds = (elapsed * 100 / static_cast<std::int64_t>(percent) - elapsed) / 1000;
    return text + ", Time remaining: " + std::to_string(seconds) + " seconds";
}

void CLogDownload::ShowProgress(std::uint64_t done, std::uint64_t total, IClock::TimePoint start) {
    // Elapsed time runs from the start of the whole download, so the estimate covers every wanted
    // file, not only the current one.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - start).count();
    int percent = 0;
    const std::string text = ProgressText(done, total, elapsed, &percent);
    // The percentage is the bar position, matching the maximum of 100 that DownloadAll opens with.
    ui_.UpdateProgress(percent, text);
}

// Returns false so callers can end with return Fail(...).
bool CLogDownload::Fail(const std::string& text, const std::string& caption) {
    ui_.Message(text, caption, common::EButtons::Ok, common::EIcon::Error);
    return false;
}

bool CLogDownload::NoAnswer(const char* text) {
    ui_.Message(text, kError, common::EButtons::Ok, common::EIcon::Error);
    // After reporting, it tries to find the box again. If that fails, the link is closed and the
    // not-found message follows; the result is false either way.
    if (!link_.Discover(ui_)) {
        link_.Close();
        ui_.Message(kNotFound, kError, common::EButtons::Ok, common::EIcon::Error);
    }
    return false;
}

void CLogDownload::CancelOnBox() {
    // Used on the failure exits between the "lr" open and the read loop's end, so the box is not
    // left mid-file. Each command is followed by a 10 ms pause.
    link_.SendLine("c");
    clock_.SleepMs(10);
    link_.SendLine("f");
    clock_.SleepMs(10);
}

bool CLogDownload::PrepareFolder(std::filesystem::path& folder) {
    std::string reason;
    const auto found = LogFolder(settings_, defaultFolder_, reason);
    if (!found) return Fail(reason, kError);
    folder = *found;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // Success is judged by is_directory after create_directories rather than by its return
        // value. A folder that appeared in the meantime therefore still passes.
        if (!std::filesystem::is_directory(folder, error))
            return Fail("Failed to create the log folder " + folder.string(), kError);
    }
    return true;
}

bool CLogDownload::MoveAside(const std::filesystem::path& path, std::uint64_t size) {
    std::error_code error;
    // symlink_status does not follow links, so a link at the path is itself moved aside rather
    // than its target.
    const auto status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    // The same size: the file is rewritten in place. Anything else there (a recording edited in
    // the analysis program, a link, a folder) is kept under a name of its own.
    if (std::filesystem::is_regular_file(status) && HasFileOfSize(path, size)) return true;
    const auto backup = UniqueBackupPath(path);
    // Renames only when a free backup name was found. A missing name and a failed rename both end
    // in the same failure.
    if (backup) std::filesystem::rename(path, *backup, error);
    if (!backup || error) return Fail("Failed to move " + path.string() + " aside", kError);
    return true;
}

bool CLogDownload::DownloadAll() {
    std::filesystem::path folder;
    if (!PrepareFolder(folder)) return false;
    if (!protocol_.CheckConnected()) return false;

    // Every return from here on closes this progress window first.
    ui_.OpenProgress(kTitle, "Getting list of log files...", 100);
    const auto fail = [this] {
        ui_.CloseProgress();
        return false;
    };
    link_.Flush();
    if (!link_.SendLine("ll")) return fail();
    clock_.SleepMs(100);

    std::vector<SListedFile> listed, wanted;
    std::uint64_t total = 0;
    std::size_t lines = 0, unusable = 0;
    bool cut = false;
    // Each list line is answered with "m" to get the next one, and the end marker stops the loop
    // without one. An empty line fails. Lines beyond kMaxListLines are still acknowledged but only
    // set cut.
    for (;;) {
        const std::optional<std::string> line = link_.ReadLine(kListWaitMs);
        if (!line) {
            ui_.CloseProgress();
            return NoAnswer("No response from interface!");
        }
        if (line->empty()) {
            ui_.CloseProgress();
            return Fail("No or invalid response from interface", kError);
        }
        if (*line == kEndOfList) break;
        if (lines < kMaxListLines) {
            ++lines;
            if (const auto file = ParseListLine(*line)) {
                listed.push_back(*file);
                // Files already here at their listed size count as listed, but they are neither
                // downloaded nor added to total. A rerun therefore copies only what is missing.
                if (!HasFileOfSize(folder / file->name, file->size)) {
                    wanted.push_back(*file);
                    total += file->size;
                }
            } else {
                ++unusable;
            }
        } else {
            cut = true;
        }
        if (!link_.SendLine("m")) return fail();
    }

    ui_.UpdateProgress(0, kTitle);
    const IClock::TimePoint start = clock_.Now();
    std::uint64_t done = 0;
    // Each file gets the running done, so its progress continues from there. With files of 100 and
    // 300 bytes, the second one reports from 100 towards 400.
    for (const SListedFile& file : wanted) {
        if (!DownloadFile(file.name, file.size, folder, true, total, done, start)) {
            ui_.CloseProgress();
            ui_.Message("Cancelled downloading, user cancelled or there was an error", "Cancelled");
            return false;
        }
        done += file.size;
    }
    // Here done equals total, so the bar shows 100%, and also when nothing was wanted.
    ShowProgress(done, total, start);

    // No usable or unusable list line arrived, only the end marker. The download loop above then
    // had nothing to do.
    if (lines == 0) {
        ui_.Message("There are no log files on the interface", kDownloadCaption);
        ui_.CloseProgress();
        return true;
    }
    // Deleting on the box what never arrived here would lose the user's logs.
    std::size_t missing = 0;
    // Checks every listed file on disk, including those skipped as already present, before
    // deleting anything on the box.
    for (const SListedFile& file : listed)
        if (!HasFileOfSize(folder / file.name, file.size)) ++missing;
    // Any of the three conditions returns false without offering deletion. Their texts are joined
    // with line feeds.
    if (cut || unusable > 0 || missing > 0) {
        std::string text;
        if (cut)
            text =
                "The interface holds more log files than one download lists; download again to copy the "
                "rest.";
        if (unusable > 0)
            text += (text.empty() ? "" : "\n") + std::to_string(unusable) +
                    " log files have a name or size that cannot be used and were not copied.";
        if (missing > 0)
            text += (text.empty() ? "" : "\n") + std::to_string(missing) + " log files did not arrive whole.";
        ui_.Message(text + "\nThe log files stay on the interface.", kDownloadCaption, common::EButtons::Ok,
                    common::EIcon::Warning);
        ui_.CloseProgress();
        // Not everything on the box is here.
        return false;
    }
    const common::EAnswer answer =
        ui_.Message("All log files have been downloaded\nDo you want to delete log files from the interface?",
                    kDownloadCaption, common::EButtons::YesNo, common::EIcon::Question);
    if (answer == common::EAnswer::Yes) {
        ui_.UpdateProgress(0, "Deleting log files from interface...");
        // Waits up to a second for a line still queued from the box and shows it before the delete
        // command goes out.
        const std::optional<std::string> leftOver = link_.ReadLine(1000);
        if (leftOver && !leftOver->empty()) {
            ui_.Message("There was left over data from the interface?", kDeleteCaption);
            ui_.Message(*leftOver, kDeleteCaption);
        }
        // Pauses only when the send succeeded. The answer is read either way, for up to 10
        // seconds.
        if (link_.SendLine("lda")) clock_.SleepMs(1000);
        const std::optional<std::string> answerLine = link_.ReadLine(10000);
        if (answerLine)
            ui_.Message(*answerLine, kDeleteCaption);
        else
            ui_.Message("Failed to delete files from interface", kDeleteCaption);
    }
    ui_.CloseProgress();
    return true;
}

bool CLogDownload::DownloadFile(const std::string& name, std::uint64_t size,
                                const std::filesystem::path& folder, bool showProgress, std::uint64_t total,
                                std::uint64_t done, IClock::TimePoint start) {
    // A relative or empty folder is refused before any name is joined to it.
    if (folder.empty() || !folder.is_absolute()) return Fail("No log folder is set", kError);
    // The box's name is checked before it becomes part of a path, and sizes above kMaxLogFileSize
    // are refused.
    if (!IsAcceptedBoxFileName(name) || size > kMaxLogFileSize)
        return Fail("The interface gave a file name that cannot be used: " + name, kData);
    const std::filesystem::path path = folder / name;
    if (!protocol_.CheckConnected()) return false;

    link_.Flush();
    if (!link_.SendLine("lr" + name)) return false;
    clock_.SleepMs(100);
    const std::optional<std::string> line = link_.ReadLine(kOpenWaitMs);
    if (!line) return NoAnswer("Data was null!");
    if (line->empty()) return Fail("CAN interface does not support this function", kError);
    // The open answer is the echoed name, optionally followed by a line feed and the size.
    // "LOG1\n2048" gives echoed "LOG1" and sizeText "2048"; without a line feed sizeText stays
    // empty.
    const auto feed = line->find('\n');
    const std::string echoed = line->substr(0, feed);
    const std::string sizeText = feed == std::string::npos ? std::string() : line->substr(feed + 1);
    // Boxes differ in how they echo the open; the user is told, and the file is read at the size the
    // list gave, which is what decides whether it is complete.
    if (echoed != name) {
        ui_.Message("file name discrepancy", kData);
    } else {
        const auto echoedSize = ParseListedSize(sizeText);
        if (!echoedSize || *echoedSize != size) ui_.Message("file size discrepancy", kData);
    }

    // Runs before the output file is opened, so committing later cannot replace a different file
    // already at path.
    if (!MoveAside(path, size)) {
        CancelOnBox();
        return false;
    }
    common::CAtomicFile out;
    std::string error;
    if (!out.Open(path, &error)) {
        ui_.Message("Failed to open file for writing", path.string(), common::EButtons::Ok,
                    common::EIcon::Error);
        CancelOnBox();
        return false;
    }

    std::uint64_t received = 0;
    bool failed = false;
    {
        CRawTransfer raw(link_);
        // Each pass asks for one chunk with "m" and expects exactly min(remaining, kChunkBytes)
        // bytes. A file of two chunks plus 5 bytes takes three requests, the last wanting 5.
        while (received < size) {
            ui_.PumpMessages();
            // Escape discards the partial file and cancels on the box, returning without the
            // short-data message below.
            if (ui_.EscapePressed()) {
                out.Discard();
                CancelOnBox();
                return false;
            }
            if (!link_.SendLine("m")) {
                failed = true;
                break;
            }
            // No pause after the request: the read below wakes as the chunk's bytes arrive, and a
            // fixed pause per chunk cost a tenth of the wire rate.
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(size - received, kChunkBytes));
            const CSerialLink::SRawRead got = link_.ReadRaw(chunk_.data(), want, kChunkWaitMs);
            // Zero bytes without overrun means the wait ran out with nothing. Overrun or a short
            // count is a wrong-sized chunk, and both end the loop.
            if (got.count == 0 && !got.overrun) {
                ui_.Message("data came back as null", kData);
                ui_.Message(std::to_string(received), "len read");
                ui_.Message(std::to_string(size), "needed");
                failed = true;
                break;
            }
            if (got.overrun || got.count != want) {
                ui_.Message("looks like we got a wrong sized chunk of data", kData);
                ui_.Message(got.overrun ? "more than " + std::to_string(want) : std::to_string(got.count),
                            kData);
                failed = true;
                break;
            }
            if (!out.Write(chunk_.data(), got.count)) {
                ui_.Message("Failed to write " + path.string(), kError, common::EButtons::Ok,
                            common::EIcon::Error);
                failed = true;
                break;
            }
            received += got.count;
            if (showProgress) ShowProgress(done + received, total, start);
        }
    }
    // Every break from the loop lands here. The partial data is discarded and the box cancelled.
    if (failed || received != size) {
        ui_.Message("Looks like we DID NOT get the full amount of data we needed", kData);
        out.Discard();
        CancelOnBox();
        return false;
    }

    // If "f" cannot be sent, the data is discarded and the box is not sent the cancel commands.
    if (!link_.SendLine("f")) {
        out.Discard();
        return false;
    }
    clock_.SleepMs(100);
    const std::optional<std::string> finished = link_.ReadLine(kFinishWaitMs);
    if (!finished || finished->empty()) {
        out.Discard();
        return Fail("Error with finishing a file download, no response", kFinishCaption);
    }
    // Only the exact answer "file done" lets the data be committed. Any other answer discards it.
    if (*finished != "file done") {
        out.Discard();
        return Fail("Error with finishing a file download", kFinishCaption);
    }
    // Commit comes after the box has already finished the file. A failure here still returns
    // false.
    if (!out.Commit(&error)) return Fail("Failed to save " + path.string() + ": " + error, kError);
    return true;
}

bool CLogDownload::DeleteAll() {
    // Sends "lda" without checking the send and shows whatever line comes back, or empty text if
    // none does. It returns true whether or not the box answered.
    if (!protocol_.CheckConnected()) return false;
    link_.SendLine("lda");
    clock_.SleepMs(100);
    const std::optional<std::string> line = link_.ReadLine(kListWaitMs);
    ui_.Message(line ? *line : std::string(), "Delete log files");
    return true;
}

}  // namespace ecutalk
