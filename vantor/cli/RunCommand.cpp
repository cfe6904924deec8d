#include "RunCommand.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <span>

#include "ConsoleHost.h"
#include "common/SafeFile.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/CInterface.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::cli {

const char* CRunCommand::Usage() {
    return "usage: vantor-cli --scripts DIR [--cal FILE] --run SCRIPT [--save FILE] [--verbose]\n"
           "       vantor-cli check-scripts ...   (checks the page scripts of a folder)\n"
           "       vantor-cli map ...             (shows and edits a map page headless)\n"
           "       vantor-cli --help\n"
           "\n"
           "Runs SCRIPT, offline, in a script state as a page gets it: the standard Lua\n"
           "libraries, the global script API and the constants.lua of DIR.\n"
           "\n"
           "  --scripts DIR   the script folder (its constants.lua describes the ECU)\n"
           "  --cal FILE      calibration image to load first, as the program's Open does:\n"
           "                  padded with zeros to SAVECALLENGTH of constants.lua (16384\n"
           "                  when it does not set one)\n"
           "  --run SCRIPT    the Lua script to run; what it prints goes to standard output\n"
           "  --save FILE     after a successful run, write the whole image to FILE\n"
           "                  (replaced atomically; FILE may be the --cal file itself)\n"
           "  --verbose       show status texts (\"Loaded ...\", messages) on standard error\n"
           "\n"
           "Message boxes of the script go to standard error; questions take their default\n"
           "answer and file dialogs are cancelled. Settings are the program's own.\n"
           "\n"
           "Exit status: 0 success, 1 script error (the Lua message on standard error),\n"
           "2 usage error, 3 a file could not be loaded or saved.\n";
}

std::optional<SRunOptions> CRunCommand::Parse(int argc, char** argv, std::string* error) {
    SRunOptions options;
    auto fail = [error](const std::string& message) -> std::optional<SRunOptions> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        std::string* target = option == "--scripts" ? &options.scriptFolder
                              : option == "--cal"   ? &options.calFile
                              : option == "--run"   ? &options.script
                              : option == "--save"  ? &options.saveFile
                                                    : nullptr;
        if (target == nullptr) return fail("unknown option \"" + option + "\"");
        if (i + 1 >= argc) return fail(option + " needs a value");
        *target = argv[++i];
        if (target->empty()) return fail(option + " needs a value");
    }
    if (options.scriptFolder.empty()) return fail("--scripts is required");
    if (options.script.empty()) return fail("--run is required");
    if (!options.saveFile.empty() && options.calFile.empty()) return fail("--save needs --cal");
    return options;
}

int CRunCommand::Run(const SRunOptions& options, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.scriptFolder, ec)) {
        err << "vantor-cli: script folder \"" << options.scriptFolder << "\" does not exist\n";
        return kUsageError;
    }
    common::CQtSettingsStore settings;
    common::CConsoleInteraction ui;
    CConsoleHost host(options.verbose ? &err : nullptr);
    ecu::CInterface iface(settings, ui, host);
    iface.SetScriptFolder(options.scriptFolder);

    if (!options.calFile.empty() && !iface.LoadImage(options.calFile)) {
        err << "vantor-cli: cannot load calibration \"" << options.calFile << "\"\n";
        return kFileError;
    }

    ecu::SScriptContext ctx{&iface, &settings, &ui, &host, options.scriptFolder};
    ecu::CScriptState state(ctx);
    state.RunConstants();
    std::string error;
    const bool ok = state.RunFile(options.script, &error);
    std::fflush(stdout);
    if (!ok) {
        err << error << '\n';
        return kScriptError;
    }
    if (!options.saveFile.empty()) {
        std::string saveError;
        if (!iface.HasImage() ||
            !common::WriteFileAtomically(
                options.saveFile, std::span<const std::uint8_t>(iface.ImageData(), iface.ImageLength()),
                &saveError)) {
            err << "vantor-cli: cannot save \"" << options.saveFile << "\"" << (saveError.empty() ? "" : ": ")
                << saveError << '\n';
            return kFileError;
        }
        if (options.verbose) err << "Saved " << options.saveFile << '\n';
    }
    return kOk;
}

}  // namespace vantor::cli
