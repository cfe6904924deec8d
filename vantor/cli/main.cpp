// vantor-cli: the headless tool for batch work on calibrations. Its own command runs a script;
// the subcommands live in their own files.
#include <cstring>
#include <iostream>
#include <string>

#include "DownloadLogsCommand.h"
#include "EcuTransferCommand.h"
#include "RunCommand.h"
#include "common/NumericLocale.h"

// Each of these gets argv starting at its own subcommand name.
int RunCheckScripts(int argc, char** argv);
int RunMapCommand(int argc, char** argv);
int RunGaugeScriptCommand(int argc, char** argv);
int RunCompareCommand(int argc, char** argv);
int RunCheckUpdateCommand(int argc, char** argv);
int RunScopeScriptCommand(int argc, char** argv);

int main(int argc, char** argv) {
    // Set before any command runs, so every command parses and prints numbers under the C numeric
    // locale.
    common::UseCNumericLocale();
    // The first argument must equal a subcommand name exactly. The subcommand then sees argc and
    // argv from its own name on.
    if (argc >= 2 && std::strcmp(argv[1], "check-scripts") == 0) return RunCheckScripts(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "map") == 0) return RunMapCommand(argc - 1, argv + 1);
    using vantor::cli::ETransferCommand;
    if (argc >= 2 && std::strcmp(argv[1], "program") == 0)
        return vantor::cli::RunTransferCommand(ETransferCommand::Program, argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "save-ecu") == 0)
        return vantor::cli::RunTransferCommand(ETransferCommand::SaveEcu, argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "compare-ecu") == 0)
        return vantor::cli::RunTransferCommand(ETransferCommand::CompareEcu, argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "download-logs") == 0)
        return vantor::cli::RunDownloadLogsCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "gauge-script") == 0)
        return RunGaugeScriptCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "compare") == 0) return RunCompareCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "check-update") == 0)
        return RunCheckUpdateCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "scope-script") == 0)
        return RunScopeScriptCommand(argc - 1, argv + 1);
    // Any other first argument, and also no argument at all, goes to the script-running command's
    // parser.
    std::string error;
    const auto options = vantor::cli::CRunCommand::Parse(argc - 1, argv + 1, &error);
    if (!options) {
        std::cerr << "vantor-cli: " << error << "\n\n" << vantor::cli::CRunCommand::Usage();
        return vantor::cli::CRunCommand::kUsageError;
    }
    // --help prints the usage to standard output and exits 0, whatever other options were given
    // before it.
    if (options->help || argc < 2) {
        std::cout << vantor::cli::CRunCommand::Usage();
        return 0;
    }
    return vantor::cli::CRunCommand::Run(*options, std::cerr);
}
