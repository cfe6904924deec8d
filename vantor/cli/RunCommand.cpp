/*
 * Parses the tool's own command line and runs one Lua script with the script folder's constants,
 * either offline against a calibration image or online against the ECU. Parse turns argv into
 * SRunOptions and rejects option combinations that cannot work together. Run then builds settings,
 * interface, session host and session, connects when asked, loads the --cal image, runs
 * constants.lua and then the script in one script state, and saves the image when --save was
 * given. Two locals, the port override and the session closer, clean up on every return of Run.
 * Each outcome maps to one of CRunCommand's exit codes.
 */
#include "RunCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "CliSupport.h"
#include "ConsoleHost.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/session/CliConnect.h"
#include "vantor/session/EcuSession.h"
#include "vantor/session/SessionHostWindow.h"
#include "vantor/session/SessionView.h"

namespace vantor::cli {

// Run returns the connect step's code unchanged, so these asserts keep codes 4 and 5 equal to the
// session values and to the exit table in Usage.
static_assert(CRunCommand::kNoLinkLibrary == session::kCliNoLinkLibrary);
static_assert(CRunCommand::kConnectRefused == session::kCliConnectRefused);

namespace {

// Closes a session still open however Run leaves, so the link's port is released.
class CSessionCloser {
  public:
    explicit CSessionCloser(session::CEcuSession& session) : session_(session) {}
    // Copying is deleted so that exactly one closer calls Close for its session.
    CSessionCloser(const CSessionCloser&) = delete;
    CSessionCloser& operator=(const CSessionCloser&) = delete;
    // Runs on every return from Run, including a failed connect, a failed load and a script error.
    ~CSessionCloser() { session_.Close(); }

  private:
    session::CEcuSession& session_;
};

}  // namespace

// The exit table at the end of this text matches CRunCommand's constants 0 to 6, and the text is
// shown for --help and after every usage error.
const char* CRunCommand::Usage() {
    return "usage: vantor-cli --scripts DIR [--cal FILE] --run SCRIPT [--save FILE] [--verbose]\n"
           "                  [--max-instructions N]\n"
           "       vantor-cli --online [--link FILE] [--port PATH] [--password TEXT]\n"
           "                  [--accept-id-mismatch] --scripts DIR --run SCRIPT [--verbose]\n"
           "       vantor-cli check-scripts ...   (checks the page scripts of a folder)\n"
           "       vantor-cli map ...             (shows and edits a map page headless)\n"
           "       vantor-cli program ...         (programs a calibration or firmware into the ECU)\n"
           "       vantor-cli save-ecu ...        (saves the ECU's calibration to a file)\n"
           "       vantor-cli compare-ecu ...     (compares a file with the ECU's calibration)\n"
           "       vantor-cli download-logs ...   (copies the interface box's recordings)\n"
           "       vantor-cli gauge-script ...    (writes a gauges page script from the gauge catalog)\n"
           "       vantor-cli scope-script ...    (writes a custom scope page script from a catalog)\n"
           "       vantor-cli --help\n"
           "\n"
           "Runs SCRIPT in a script state as a page gets it: the standard Lua libraries, the\n"
           "global script API and the constants.lua of DIR; offline against a calibration\n"
           "image, or online against the ECU.\n"
           "\n"
           "  --scripts DIR   the script folder (its constants.lua describes the ECU)\n"
           "  --cal FILE      calibration image to load first, as the program's Open does:\n"
           "                  padded with zeros to SAVECALLENGTH of constants.lua (16384\n"
           "                  when it does not set one)\n"
           "  --run SCRIPT    the Lua script to run; what it prints goes to standard output\n"
           "  --save FILE     after a successful run, write the calibration to FILE: the\n"
           "                  image from the file base pointer on, as --cal was read\n"
           "                  (replaced atomically; FILE may be the --cal file itself)\n"
           "  --verbose       show status texts (\"Loaded ...\", messages) on standard error\n"
           "  --max-instructions N\n"
           "                  Lua instructions that the run of constants.lua and the run of\n"
           "                  SCRIPT may each take before they stop with \"instruction limit\n"
           "                  reached\" (default 200000000, as for a page's scripts; 0 = no\n"
           "                  bound, for long batch scripts)\n"
           "\n"
           "Online (for production-line scripts):\n"
           "  --online        connect to the ECU first, as the program's connect command\n"
           "                  does (title, software identity, password, CALTABLE), run the\n"
           "                  script against the ECU's memory, then disconnect. Not with\n"
           "                  --cal or --save: connecting drops the calibration image.\n"
           "  --link FILE     the link library to bind (default: the DLLName setting)\n"
           "  --port PATH     the serial port of the interface box for this run, used\n"
           "                  instead of the COMPort setting (which is left as it was)\n"
           "  --password TEXT answers the ECU's password dialog; without it an ECU that\n"
           "                  holds a password is refused, as Cancel would refuse it.\n"
           "                  Never printed or logged\n"
           "  --accept-id-mismatch\n"
           "                  go on when the ECU's software identity does not match the\n"
           "                  script folder's; without it the connection is refused, as\n"
           "                  No would refuse it\n"
           "\n"
           "Message boxes of the script go to standard error; questions take their default\n"
           "answer and file dialogs are cancelled. Settings are the program's own (the link\n"
           "library reads its port, COMPort, from them unless --port is given).\n"
           "\n"
           "Exit status: 0 success, 1 script error (the Lua message on standard error),\n"
           "2 usage error, 3 a file could not be loaded or saved, 4 no link library (none\n"
           "given or set, or it cannot be loaded), 5 the connection failed or was refused,\n"
           "6 the ECU went offline while the script ran.\n";
}

// argv starts after the program name. Options are handled left to right, and --help returns at
// once without the later required-option checks: "--help --bogus" gives help, but "--bogus --help"
// fails with unknown option.
std::optional<SRunOptions> CRunCommand::Parse(int argc, char** argv, std::string* error) {
    SRunOptions options;
    // Stores the message only when the caller passed a place for it; the result is always nullopt.
    auto fail = [error](const std::string& message) -> std::optional<SRunOptions> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    // Set when --link or --port appears, so that the offline check below can reject them.
    bool linkGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        // The switches take no value, and giving one twice has the same effect as giving it once.
        bool* flag = option == "--verbose"              ? &options.verbose
                     : option == "--online"             ? &options.online
                     : option == "--accept-id-mismatch" ? &options.acceptIdMismatch
                                                        : nullptr;
        if (flag != nullptr) {
            *flag = true;
            continue;
        }
        if (option == "--max-instructions") {
            if (i + 1 >= argc) return fail(option + " needs a value");
            const std::string text = argv[++i];
            long long value = -1;
            // from_chars must consume the whole text, and the value must not be negative. "12x",
            // "-5", an empty text and a number too big for long long all fail. For example, "0" is
            // accepted and means no bound.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || value < 0)
                return fail(option + " needs a whole number of 0 or more, not \"" + text + "\"");
            options.maxInstructions = value;
            continue;
        }
        if (option == "--password") {
            if (!TakeSecretValue(argc, argv, i, options.password)) return fail(option + " needs a value");
            continue;
        }
        // A repeated value option keeps its last value. Because an empty value is rejected below,
        // an empty string in SRunOptions always means the option was not given.
        std::string* target = option == "--scripts" ? &options.scriptFolder
                              : option == "--cal"   ? &options.calFile
                              : option == "--run"   ? &options.script
                              : option == "--save"  ? &options.saveFile
                              : option == "--link"  ? &options.linkPath
                              : option == "--port"  ? &options.port
                                                    : nullptr;
        if (target == nullptr) return fail("unknown option \"" + option + "\"");
        if (i + 1 >= argc) return fail(option + " needs a value");
        *target = argv[++i];
        if (target->empty()) return fail(option + " needs a value");
        // The pointer comparison tells which option was just filled.
        if (target == &options.linkPath || target == &options.port) linkGiven = true;
    }
    if (options.scriptFolder.empty()) return fail("--scripts is required");
    if (options.script.empty()) return fail("--run is required");
    // --password is tested for presence, not content, so any given password counts as an
    // online-only option.
    if (options.online) {
        if (!options.calFile.empty())
            return fail("--online cannot be used with --cal: connecting drops the calibration image");
        if (!options.saveFile.empty())
            return fail("--online cannot be used with --save: online there is no image to save");
    } else {
        if (linkGiven || options.password || options.acceptIdMismatch)
            return fail("--link, --port, --password and --accept-id-mismatch need --online");
    }
    // This check runs after the online checks, so an offline --save without --cal reaches it, and
    // an online --save is already rejected above.
    if (!options.saveFile.empty() && options.calFile.empty()) return fail("--save needs --cal");
    return options;
}

int CRunCommand::Run(const SRunOptions& options, std::ostream& err) {
    // The folder is checked before anything is built, and a bad folder counts as a usage error.
    if (const std::string problem = ScriptFolderProblem(options.scriptFolder); !problem.empty()) {
        err << "vantor-cli: " << problem << '\n';
        return kUsageError;
    }
    common::CQtSettingsStore settings;
    common::CConsoleInteraction ui;
    // Without --verbose the host gets no stream, so status texts are dropped.
    CConsoleHost host(options.verbose ? &err : nullptr);
    // Memory access asks the session whether it is online; offline runs simply never connect.
    session::CSessionHostWindow sessionHost(host);
    ecu::CInterface iface(settings, ui, sessionHost);
    iface.SetScriptFolder(options.scriptFolder);
    session::CRecordingSessionView view;
    session::CEcuSession ecuSession(iface, view);
    // The session is attached after it is built, so the interface's online queries through
    // sessionHost reach it.
    sessionHost.AttachSession(&ecuSession);
    // The port override outlives the session: the closer's Stop still talks to the box.
    const session::CComPortOverride port(settings, options.online ? options.port : std::string());
    // Declared after the port override, so the closer is destroyed first and Close still runs with
    // the override in place.
    const CSessionCloser closer(ecuSession);

    if (options.online) {
        // Returns kCliConnected or the process exit code itself. On failure the reason has already
        // been written to err.
        const int rc = session::ConnectForCli(
            ecuSession, {options.linkPath, options.password, options.acceptIdMismatch, options.port}, err);
        if (rc != session::kCliConnected) return rc;  // the reason is on err already
        if (options.verbose) err << view.Title() << '\n';
    }

    // Parse only allows --cal offline, so an image is loaded only when no connection was made.
    if (!options.calFile.empty() && !LoadCalibration(iface, options.calFile, "vantor-cli", err))
        return kFileError;

    ecu::SScriptContext ctx{&iface, &settings, &ui, &sessionHost, options.scriptFolder};
    // The same bound applies separately to the constants.lua run and to the script run.
    ctx.limits.instructionsPerCall = options.maxInstructions;
    ecu::CScriptState state(ctx);
    std::string error;
    // Errors of constants.lua are ignored as everywhere; one that never ends stops the run.
    if (!state.RunConstants(&error) && state.LimitReached()) {
        err << ecu::lua::ScriptErrorText("constants.lua", error) << '\n';
        return kScriptError;
    }
    // Clearing the text means the script's error is reported on its own, without anything left by
    // an ignored constants.lua failure.
    error.clear();
    const bool ok = state.RunFile(options.script, &error);
    // Flushing here makes the script's printed output appear before any error text on standard
    // error.
    std::fflush(stdout);
    if (!ok) {
        err << error << '\n';
        return kScriptError;
    }
    // Only checked after the script succeeded, because a script error already returned code 1.
    if (options.online && !ecuSession.IsOnline()) {
        // A failed read or the script's Disconnect dropped the session: what the script did
        // after that never reached the ECU.
        err << "vantor-cli: the ECU went offline while the script ran\n";
        return kWentOffline;
    }
    // By Parse's rules a save file implies an offline run with a loaded --cal image.
    if (!options.saveFile.empty()) {
        if (!SaveCalibration(iface, options.saveFile, "vantor-cli", err)) return kFileError;
        if (options.verbose) err << "Saved " << options.saveFile << '\n';
    }
    return kOk;
}

}  // namespace vantor::cli
