#pragma once
// vantor-cli's own command: run one script with the script folder's constants, either offline
// against a calibration image (optionally saved afterwards) or online against the ECU through
// the link library.
#include <iosfwd>
#include <optional>
#include <string>

#include "vantor/ecu/LuaBinding.h"

namespace vantor::cli {

struct SRunOptions {
    std::string scriptFolder;
    std::string calFile;  // empty: no image
    std::string script;
    std::string saveFile;  // empty: nothing saved
    bool verbose = false;
    bool help = false;
    // Online: connect as the program's connect command does before the script runs.
    bool online = false;
    std::string linkPath;                 // empty: the DLLName setting
    std::string port;                     // empty: the COMPort setting
    std::optional<std::string> password;  // answers the ECU's password dialog; never shown
    bool acceptIdMismatch = false;        // answers Yes to the identity warning
    // Instructions one run of constants.lua or of the script may take (0 = no bound).
    long long maxInstructions = ecu::lua::SScriptLimits{}.instructionsPerCall;
};

class CRunCommand {
  public:
    // Parses the arguments after the program name. On a usage error returns nullopt with a
    // message in error. The text of --password is blanked in argv once copied, so process
    // listings do not keep showing it.
    static std::optional<SRunOptions> Parse(int argc, char** argv, std::string* error);
    static const char* Usage();

    // Runs; returns the process exit code. Script output goes to standard output.
    static int Run(const SRunOptions& options, std::ostream& err);

    static constexpr int kOk = 0;
    static constexpr int kScriptError = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kFileError = 3;
    // The connect step's own codes (see vantor/session/CliConnect.h).
    static constexpr int kNoLinkLibrary = 4;
    static constexpr int kConnectRefused = 5;
    static constexpr int kWentOffline = 6;
};

}  // namespace vantor::cli
