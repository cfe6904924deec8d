/*
 * Copies the recordings kept on the interface box into the log data folder. It can point that
 * folder at --to for one run, binds the link library through the same ECU helper the transfer
 * commands use, starts only the box and asks the library to download everything. Snapshots of the
 * folder taken before and after the download decide which files print as copied: new names, or
 * changed sizes or times. The delete runs only after a download the library reports as whole. The
 * box is stopped on every path that follows a successful start.
 */
#include "DownloadLogsCommand.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <filesystem>
#include <iostream>
#include <map>

#include "CliEcu.h"

namespace vantor::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "vantor-cli download-logs";
constexpr const char* kDataValue = "Data";

// The data folder the link library writes into: the Data setting of the log analysis program,
// else Kestomir/Data under the documents folder (the library's own rule).
std::string DataFolder(const common::ISettingsStore& settings) {
    // A stored but empty Data value counts as unset and falls back to the documents folder.
    std::string folder = settings.ReadText(common::kKestomirDirectoriesKey, kDataValue);
    if (!folder.empty()) return folder;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When no documents location is known, the home folder is used in its place.
    if (documents.isEmpty()) documents = QDir::homePath();
    return (documents + "/Kestomir/Data").toStdString();
}

// Points the data folder at --to for this run only and puts the user's setting back afterwards.
class CDataFolderOverride {
  public:
    // An empty folder leaves the override inactive, so nothing is written now and nothing is
    // restored later.
    CDataFolderOverride(common::ISettingsStore& settings, const std::string& folder) : settings_(settings) {
        if (folder.empty()) return;
        active_ = true;
        // Whether the value existed is kept apart from its text, so a value that was absent is
        // deleted afterwards rather than left as an empty string.
        hadValue_ = settings_.HasValue(common::kKestomirDirectoriesKey, kDataValue);
        previous_ = settings_.ReadText(common::kKestomirDirectoriesKey, kDataValue);
        settings_.WriteText(common::kKestomirDirectoriesKey, kDataValue, folder);
    }
    // Runs when Run returns, on every path after the override was built, so the user's setting
    // comes back even after a failure.
    ~CDataFolderOverride() {
        if (!active_) return;
        if (hadValue_)
            settings_.WriteText(common::kKestomirDirectoriesKey, kDataValue, previous_);
        else
            settings_.DeleteValue(common::kKestomirDirectoriesKey, kDataValue);
    }
    // A copy would restore the setting a second time.
    CDataFolderOverride(const CDataFolderOverride&) = delete;
    CDataFolderOverride& operator=(const CDataFolderOverride&) = delete;

  private:
    common::ISettingsStore& settings_;
    bool active_ = false;
    bool hadValue_ = false;
    std::string previous_;
};

// The regular files of a folder with their sizes and times, to tell what a download brought.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        // kind takes each entry's errors, so one unreadable entry does not end the listing.
        if (!it->is_regular_file(kind)) continue;
        files[it->path().filename().string()] = {it->file_size(kind), it->last_write_time(kind)};
    }
    return files;
}

}  // namespace

std::string CDownloadLogsCommand::Usage() {
    return "Usage: vantor-cli download-logs [--delete] [--to DIR] [connection options]\n\n"
           "Copies the recordings the interface box keeps on its own storage into the log analysis\n"
           "program's data folder (its Data setting; Kestomir/Data under the documents folder when not\n"
           "set), as the script function DownloadAllLogFilesOverSerial does: files already there with\n"
           "the listed size are skipped, each file is written under a temporary name and renamed only\n"
           "when it arrived whole, and a file of the same name with another size is first moved aside\n"
           "to NAME.bak1 (.bak2, ...). Only the box is needed: the ECU may be switched off. Each file\n"
           "copied is printed on standard output; the library's messages go to standard error.\n\n"
           "  --delete             deletes the recordings from the box afterwards, only when every file\n"
           "                       on it arrived whole (without it the box keeps them)\n"
           "  --to DIR             copies into DIR instead (created when missing) for this run; the\n"
           "                       Data setting is left as it was\n\n"
           "Connection (as --online of the run command):\n"
           "  --link FILE          the link library to bind (default: the DLLName setting)\n"
           "  --port PATH          the serial port of the interface box for this run (default: COMPort)\n"
           "  --verbose            status texts on standard error\n"
           "\nExit status: 0 every file copied (and deleted with --delete), 1 not every file was\n"
           "copied or the delete failed, 2 usage, 3 DIR cannot be used, 4 no link library, 5 the\n"
           "interface box did not answer.\n";
}

// Returns as soon as --help or -h is seen, ignoring the rest. The three value options share one
// branch that picks which field to fill.
std::optional<SDownloadLogsOptions> CDownloadLogsCommand::Parse(int argc, char** argv, std::string* error) {
    SDownloadLogsOptions options;
    auto fail = [error](const std::string& message) -> std::optional<SDownloadLogsOptions> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--delete") {
            options.deleteAfter = true;
            continue;
        }
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        std::string* target = option == "--to"     ? &options.to
                              : option == "--link" ? &options.linkPath
                              : option == "--port" ? &options.port
                                                   : nullptr;
        if (target == nullptr) return fail("unknown argument \"" + option + "\"");
        // An empty value counts as missing.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return fail(option + " needs a value");
        *target = argv[++i];
    }
    return options;
}

// The exit codes mix this command's constants with the session-connect codes that BindLink
// returns.
int CDownloadLogsCommand::Run(const SDownloadLogsOptions& options, std::ostream& out, std::ostream& err,
                              std::istream& in, bool errIsTerminal) {
    std::string to;
    if (!options.to.empty()) {
        std::error_code error;
        // A relative --to is resolved against the current folder, and the folder is created with
        // its parents when missing.
        const fs::path folder = fs::absolute(options.to, error);
        if (!error && !fs::is_directory(folder, error)) fs::create_directories(folder, error);
        // An error from absolute, the check or the creation, or a path that exists but is not a
        // folder, ends with kFolderProblem.
        if (error || !fs::is_directory(folder, error)) {
            err << kName << ": cannot use " << options.to << " as the folder to copy into\n";
            return kFolderProblem;
        }
        to = folder.string();
    }
    // Only the link, the port and the verbosity come from this command's options; the other
    // transfer fields keep their defaults.
    STransferOptions transfer;
    transfer.command = ETransferCommand::SaveEcu;
    transfer.linkPath = options.linkPath;
    transfer.port = options.port;
    transfer.verbose = options.verbose;
    CCliEcu ecu(transfer, err, in, errIsTerminal);
    // Binds the library without connecting, since the ECU is not needed.
    if (const int rc = ecu.BindLink(); rc != session::kCliConnected) return rc;
    const ecu::SLinkFunctions& link = ecu.Interface().Link();
    // The delete function is required only when --delete asks for it.
    if (link.DownloadAllLogFilesOverSerial == nullptr ||
        (options.deleteAfter && link.DeleteAllLogFilesOverSerial == nullptr)) {
        err << kName << ": the link library cannot download log files\n";
        return session::kCliNoLinkLibrary;
    }
    common::CQtSettingsStore settings;
    // Built before DataFolder is called, so the folder read back below is the --to folder when one
    // was given.
    CDataFolderOverride folderOverride(settings, to);
    const fs::path folder = DataFolder(settings);
    // The box alone: no ECU connection test.
    if (link.Start == nullptr || !link.Start(1)) {
        err << kName << ": the interface box did not answer\n";
        return kNotConnected;
    }
    // With a file listed at 100 bytes before and 250 after, that file prints as copied; a file
    // with the same size and time does not.
    const auto before = Snapshot(folder);
    const bool copied = link.DownloadAllLogFilesOverSerial();
    int copiedCount = 0;
    for (const auto& [name, file] : Snapshot(folder)) {
        const auto old = before.find(name);
        // A file moved aside under a new name, such as NAME.bak1, is absent from the first
        // snapshot and so prints as well.
        if (old != before.end() && old->second == file) continue;
        out << "copied " << name << " (" << file.first << " bytes)\n";
        ++copiedCount;
    }
    out << copiedCount << " files copied to " << folder.string() << '\n';
    int rc = 0;
    // A download the library reports as incomplete skips the delete, even with --delete.
    if (!copied) {
        err << kName << ": not every recording on the box was copied; the box keeps them all\n";
        rc = kFailed;
    } else if (options.deleteAfter) {
        if (link.DeleteAllLogFilesOverSerial()) {
            out << "deleted the recordings from the box\n";
        } else {
            err << kName << ": the recordings could not be deleted from the box\n";
            rc = kFailed;
        }
    }
    if (link.Stop != nullptr) link.Stop();
    return rc;
}

// A parse error prints the message and the usage to standard error and returns the usage-error
// status; --help prints the usage to standard output and returns 0.
int RunDownloadLogsCommand(int argc, char** argv) {
    std::string error;
    const auto options = CDownloadLogsCommand::Parse(argc, argv, &error);
    if (!options) {
        std::cerr << kName << ": " << error << "\n\n" << CDownloadLogsCommand::Usage();
        return CDownloadLogsCommand::kUsageError;
    }
    if (options->help) {
        std::cout << CDownloadLogsCommand::Usage();
        return 0;
    }
    // errIsTerminal is true only when isatty reports standard error as a terminal.
    return CDownloadLogsCommand::Run(*options, std::cout, std::cerr, std::cin, ::isatty(STDERR_FILENO) == 1);
}

}  // namespace vantor::cli
