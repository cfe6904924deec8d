/*
 * Parses, describes and dispatches the three transfer subcommands, and builds the CCliEcu that
 * each of them works through. RunTransferCommand parses argv into STransferOptions. It prints the
 * usage on a parse error (exit 2) or on --help (exit 0), and otherwise calls Run with the
 * process's streams. Run checks the script folder first, then builds one CCliEcu and hands it to
 * RunProgram, RunSaveEcu or RunCompareEcu. CCliEcu offers two ways in: BindLink only loads the
 * link library, while ConnectOnline connects through session::ConnectForCli with the connection
 * options. The session is closed when the CCliEcu is destroyed.
 */
#include "EcuTransferCommand.h"

#include <unistd.h>

#include <iostream>

#include "CliEcu.h"
#include "CliSupport.h"
#include "vantor/session/LinkLibraryLoader.h"

namespace vantor::cli {

namespace {

// Gives the word used in messages; CompareEcu, and any value outside the first two, falls to
// "compare-ecu" through the default.
const char* Name(ETransferCommand command) {
    switch (command) {
        case ETransferCommand::Program:
            return "program";
        case ETransferCommand::SaveEcu:
            return "save-ecu";
        default:
            return "compare-ecu";
    }
}

}  // namespace

// These initializers refer to one another: iface_ uses settings_, ui_ and sessionHost_, and
// session_ uses iface_. The members they name must therefore be declared earlier in the class.
// ui_'s last argument is true only for the program command, and host_ gets the error stream only
// with --verbose.
CCliEcu::CCliEcu(const STransferOptions& options, std::ostream& err, std::istream& in, bool errIsTerminal)
    : options_(options),
      err_(err),
      ui_(err, in, errIsTerminal, options.command == ETransferCommand::Program),
      host_(options.verbose ? &err : nullptr),
      sessionHost_(host_),
      iface_(settings_, ui_, sessionHost_),
      session_(iface_, view_),
      port_(settings_, options.port) {
    // sessionHost_ is built before session_, so it can only be given the session here, once
    // session_ exists.
    sessionHost_.AttachSession(&session_);
    iface_.SetScriptFolder(options.scriptFolder);
}

// Because Run keeps the CCliEcu on its stack, every return path of the Run* functions ends with
// the session closed.
CCliEcu::~CCliEcu() { session_.Close(); }

// Loads the link library without connecting. --link wins; otherwise the DLL name setting is read
// from the settings store. When both are empty, or the library does not load, the result is
// kCliNoLinkLibrary with a message on err; a successful load gives kCliConnected.
int CCliEcu::BindLink() {
    std::string path = options_.linkPath;
    if (path.empty()) path = settings_.ReadText(common::kVantorKey, session::kDllNameValue);
    if (path.empty()) {
        err_ << "no link library: give --link FILE or set " << session::kDllNameValue << '\n';
        return session::kCliNoLinkLibrary;
    }
    const session::SLinkLoadResult loaded = session::LoadLinkLibraryFile(iface_, path);
    if (!loaded.loaded) {
        err_ << "cannot load the link library " << path << ": " << loaded.error << '\n';
        return session::kCliNoLinkLibrary;
    }
    return session::kCliConnected;
}

// The exit code is whatever ConnectForCli returns, passed back unchanged, with the link path,
// password, id-mismatch flag and port taken from the options.
int CCliEcu::ConnectOnline() {
    return session::ConnectForCli(
        session_, {options_.linkPath, options_.password, options_.acceptIdMismatch, options_.port}, err_);
}

// The connection block is shared: each case places it between its own description and its
// exit-status paragraph.
std::string CEcuTransferCommand::Usage(ETransferCommand command) {
    const std::string connection =
        "Connection (as --online of the run command):\n"
        "  --link FILE          the link library to bind (default: the DLLName setting)\n"
        "  --port PATH          the serial port of the interface box for this run (default: COMPort)\n"
        "  --password TEXT      answers the ECU's password dialog; without it an ECU that holds a\n"
        "                       password is refused\n"
        "  --accept-id-mismatch goes on when the ECU's software identity does not match the scripts\n"
        "  --verbose            status texts on standard error\n";
    switch (command) {
        case ETransferCommand::Program:
            return "Usage: vantor-cli program --scripts DIR FILE [--ram] [connection options]\n\n"
                   "Programs FILE into the ECU's flash as \"Program ECU from File\" does: a name ending in\n"
                   "\".bin\" (any case) is firmware and goes to PROGFWSTART, anything else is a calibration\n"
                   "and goes to PROGCALSTART (constants.lua of DIR; 0x70000 when not given); with "
                   "LOADCALRAM\n"
                   "true, or with --ram, a calibration is written into the ECU's RAM instead (at\n"
                   "LOADCALRAMSTART, default 0x70000). The prompts appear on standard error: switch the\n"
                   "ignition off and press Enter, then switch it on when asked. The progress is a bar on\n"
                   "standard error. After programming the session is started again against the new "
                   "program.\n\n" +
                   connection +
                   "\nExit status: 0 programmed (and connected again), 1 programming failed, 2 usage, 3 "
                   "FILE\n"
                   "cannot be read, 4 no link library, 5 not connected.\n";
        case ETransferCommand::SaveEcu:
            return "Usage: vantor-cli save-ecu --scripts DIR FILE [connection options]\n\n"
                   "Connects and saves the ECU's calibration (ECUCALLENGTH bytes of constants.lua, 16384\n"
                   "without it, from CALTABLE) to FILE, as the online \"Save Cal to File As...\" does;\n"
                   "\".cal\" is appended when the name lacks it. The file is replaced atomically and left\n"
                   "alone when the read fails.\n\n" +
                   connection +
                   "\nExit status: 0 saved, 1 the read or the write failed, 2 usage, 3 FILE cannot be\n"
                   "written there, 4 no link library, 5 not connected.\n";
        default:
            return "Usage: vantor-cli compare-ecu --scripts DIR FILE [connection options]\n\n"
                   "Connects and compares FILE with the ECU's calibration (ECUCALLENGTH bytes from\n"
                   "CALTABLE); bytes of the file beyond that length are not examined. Prints \"same\" or\n"
                   "\"different\" on standard output.\n\n" +
                   connection +
                   "\nExit status: 0 same, 1 different, 2 usage, 3 could not compare (the file is missing\n"
                   "or too short, or the ECU could not be read), 4 no link library, 5 not connected.\n";
    }
}

std::optional<STransferOptions> CEcuTransferCommand::Parse(ETransferCommand command, int argc, char** argv,
                                                           std::string* error) {
    STransferOptions options;
    options.command = command;
    // fail writes the message only when error is non-null, and always yields nullopt.
    auto fail = [error](const std::string& message) -> std::optional<STransferOptions> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // --help returns at once with what was read so far. So "program --help" succeeds without
        // --scripts or FILE, and the arguments after it are never examined.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (option == "--accept-id-mismatch") {
            options.acceptIdMismatch = true;
            continue;
        }
        if (option == "--ram") {
            // --ram is refused for save-ecu and compare-ecu rather than ignored.
            if (command != ETransferCommand::Program) return fail("--ram belongs to the program command");
            options.ram = true;
            continue;
        }
        if (option == "--password") {
            // The password goes through TakeSecretValue instead of the plain value path below; a
            // false return is reported as a missing value.
            if (!TakeSecretValue(argc, argv, i, options.password)) return fail(option + " needs a value");
            continue;
        }
        // The three plain-valued options share one path by pointing at the field to fill, so a
        // repeated option overwrites the earlier value.
        std::string* target = option == "--scripts" ? &options.scriptFolder
                              : option == "--link"  ? &options.linkPath
                              : option == "--port"  ? &options.port
                                                    : nullptr;
        if (target != nullptr) {
            // A missing or empty next argument is a usage error. A next argument starting with
            // "--" is still taken: "--port --verbose" sets the port to "--verbose".
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return fail(option + " needs a value");
            *target = argv[++i];
            continue;
        }
        // Any other word starting with "--" is unknown. Everything else is FILE, and a second such
        // word is refused.
        if (option.starts_with("--")) return fail("unknown option \"" + option + "\"");
        if (!options.file.empty())
            return fail("one FILE only (\"" + options.file + "\" and \"" + option + "\")");
        options.file = option;
    }
    // The required checks run only after the whole loop, so --scripts is reported before FILE when
    // both are missing.
    if (options.scriptFolder.empty()) return fail("--scripts is required");
    if (options.file.empty()) return fail("FILE is required");
    return options;
}

int CEcuTransferCommand::Run(const STransferOptions& options, std::ostream& out, std::ostream& err,
                             std::istream& in, bool errIsTerminal) {
    const std::string name = std::string("vantor-cli ") + Name(options.command);
    // The folder is checked before CCliEcu is built, so a bad folder is a usage error (2) and the
    // link library is never touched.
    if (const std::string problem = ScriptFolderProblem(options.scriptFolder); !problem.empty()) {
        err << name << ": " << problem << '\n';
        return kUsageError;
    }
    CCliEcu ecu(options, err, in, errIsTerminal);
    switch (options.command) {
        case ETransferCommand::Program:
            return RunProgram(ecu, options, out, err);
        case ETransferCommand::SaveEcu:
            return RunSaveEcu(ecu, options, out, err);
        default:
            return RunCompareEcu(ecu, options, out, err);
    }
}

int RunTransferCommand(ETransferCommand command, int argc, char** argv) {
    std::string error;
    const auto options = CEcuTransferCommand::Parse(command, argc, argv, &error);
    if (!options) {
        std::cerr << "vantor-cli " << Name(command) << ": " << error << "\n\n"
                  << CEcuTransferCommand::Usage(command);
        return CEcuTransferCommand::kUsageError;
    }
    if (options->help) {
        std::cout << CEcuTransferCommand::Usage(command);
        return 0;
    }
    // errIsTerminal is true only when standard error is a terminal; it is handed through Run to
    // CCliEcu's UI.
    return CEcuTransferCommand::Run(*options, std::cout, std::cerr, std::cin, ::isatty(STDERR_FILENO) == 1);
}

}  // namespace vantor::cli
