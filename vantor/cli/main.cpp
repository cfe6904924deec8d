// vantor-cli: the headless tool for batch work on calibrations. Its own command runs a script;
// the subcommands "check-scripts" and "map" live in their own files and are built in when present.
#include <cstring>
#include <iostream>
#include <string>

#include "RunCommand.h"
#include "common/NumericLocale.h"

#ifdef VANTOR_CLI_HAVE_CHECK_SCRIPTS
int RunCheckScripts(int argc, char** argv);
#endif
#ifdef VANTOR_CLI_HAVE_MAP
int RunMapCommand(int argc, char** argv);
#endif

namespace {

[[maybe_unused]] int NotAvailable(const char* command) {
    std::cerr << "vantor-cli: \"" << command << "\" is not available in this build\n";
    return vantor::cli::CRunCommand::kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    common::UseCNumericLocale();
    if (argc >= 2 && std::strcmp(argv[1], "check-scripts") == 0) {
#ifdef VANTOR_CLI_HAVE_CHECK_SCRIPTS
        return RunCheckScripts(argc - 1, argv + 1);
#else
        return NotAvailable(argv[1]);
#endif
    }
    if (argc >= 2 && std::strcmp(argv[1], "map") == 0) {
#ifdef VANTOR_CLI_HAVE_MAP
        return RunMapCommand(argc - 1, argv + 1);
#else
        return NotAvailable(argv[1]);
#endif
    }
    std::string error;
    const auto options = vantor::cli::CRunCommand::Parse(argc - 1, argv + 1, &error);
    if (!options) {
        std::cerr << "vantor-cli: " << error << "\n\n" << vantor::cli::CRunCommand::Usage();
        return vantor::cli::CRunCommand::kUsageError;
    }
    if (options->help || argc < 2) {
        std::cout << vantor::cli::CRunCommand::Usage();
        return 0;
    }
    return vantor::cli::CRunCommand::Run(*options, std::cerr);
}
