#pragma once
// vantor-cli's own command: run one script against a calibration image, offline, with the
// script folder's constants, and optionally save the image.
#include <iosfwd>
#include <optional>
#include <string>

namespace vantor::cli {

struct SRunOptions {
    std::string scriptFolder;
    std::string calFile;  // empty: no image
    std::string script;
    std::string saveFile;  // empty: nothing saved
    bool verbose = false;
    bool help = false;
};

class CRunCommand {
  public:
    // Parses the arguments after the program name. On a usage error returns nullopt with a
    // message in error.
    static std::optional<SRunOptions> Parse(int argc, char** argv, std::string* error);
    static const char* Usage();

    // Runs; returns the process exit code. Script output goes to standard output.
    static int Run(const SRunOptions& options, std::ostream& err);

    static constexpr int kOk = 0;
    static constexpr int kScriptError = 1;
    static constexpr int kUsageError = 2;
    static constexpr int kFileError = 3;
};

}  // namespace vantor::cli
