#pragma once
// vantor-cli download-logs: copies the recordings the interface box keeps on its own storage into
// the log analysis program's data folder (or --to DIR) through the link library, as the script
// function DownloadAllLogFilesOverSerial does, and with --delete removes them from the box once
// every one has arrived whole.
#include <iosfwd>
#include <optional>
#include <string>

namespace vantor::cli {

struct SDownloadLogsOptions {
    bool help = false;
    bool deleteAfter = false;
    std::string to;
    std::string linkPath;
    std::string port;
    bool verbose = false;
};

class CDownloadLogsCommand {
  public:
    // Exit codes besides 0: 1 not every file was copied (or the delete failed), 2 usage, 3 --to
    // cannot be used, 4 no link library, 5 the interface box did not answer.
    static constexpr int kFailed = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kFolderProblem = 3;
    static constexpr int kNotConnected = 5;

    // argv[0] is the subcommand's name.
    static std::optional<SDownloadLogsOptions> Parse(int argc, char** argv, std::string* error);
    static std::string Usage();
    static int Run(const SDownloadLogsOptions& options, std::ostream& out, std::ostream& err,
                   std::istream& in, bool errIsTerminal);
};

int RunDownloadLogsCommand(int argc, char** argv);

}  // namespace vantor::cli
