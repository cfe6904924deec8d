#pragma once
// The subcommands that move calibrations between files and the ECU: "program" (a file into the
// ECU's flash, or with --ram into its RAM, as the program's "Program ECU from File" does),
// "save-ecu" (the ECU's calibration to a file) and "compare-ecu" (a file against the ECU). They
// share the script folder, the connection options of --online and the terminal's windows.
#include <iosfwd>
#include <optional>
#include <string>

namespace vantor::cli {

enum class ETransferCommand { Program, SaveEcu, CompareEcu };

struct STransferOptions {
    ETransferCommand command = ETransferCommand::Program;
    bool help = false;
    std::string scriptFolder;
    std::string file;
    bool ram = false;  // program only
    std::string linkPath;
    std::string port;
    std::optional<std::string> password;
    bool acceptIdMismatch = false;
    bool verbose = false;
};

class CEcuTransferCommand {
  public:
    // Exit codes besides 0: 1 the job failed (programming failed, the ECU differs from the file),
    // 2 usage, 3 a file that cannot be read or written or a comparison that could not be made,
    // 4 no link library, 5 not connected.
    static constexpr int kFailed = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kFileProblem = 3;

    // argv[0] is the subcommand's name.
    static std::optional<STransferOptions> Parse(ETransferCommand command, int argc, char** argv,
                                                 std::string* error);
    static std::string Usage(ETransferCommand command);
    static int Run(const STransferOptions& options, std::ostream& out, std::ostream& err, std::istream& in,
                   bool errIsTerminal);
};

// Entry points for main(): parse, help, run with the process's streams.
int RunTransferCommand(ETransferCommand command, int argc, char** argv);

}  // namespace vantor::cli
