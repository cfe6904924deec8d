/*
 * Turns the ecusim command line into an SProgramOptions and supplies the usage text.
 * ParseProgramOptions walks the arguments once and consumes a value after each option that takes
 * one. It checks each value with ParseNumber, PrintableText or the shared guard and fault parsers,
 * and it stops at the first bad argument with a message in error. After the loop it requires
 * --link unless help was asked for. It then settles the calibration: an explicit --cal must name a
 * regular file, and with neither --cal nor --no-cal the default is used only if it exists.
 */
#include "ProgramOptions.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "ecusim/EcuMap.h"
#include "ecusim/FaultOption.h"

namespace ecusim {

namespace {
// Accepts decimal, or hexadecimal after a 0x or 0X prefix, and needs the whole text to be digits:
// "0x40000" gives 262144, while "12abc", "-1", a bare "0x" and values above 2^64-1 give nullopt
// because from_chars stops early or reports an error.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// True only when every byte is printable ASCII (space to tilde), so control characters and every
// byte of a multi-byte UTF-8 character are refused.
bool PrintableText(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}
}  // namespace

// The default identity is spliced in from kDefaultIdentity, so the listed default follows that
// constant.
std::string ProgramHelp() {
    return R"(Usage: ecusim --link PATH [options]

Simulates the interface box and the example ECU behind it on a pseudo-terminal. The terminal's
device is published as the symbolic link PATH (a stale link is replaced; the link is removed on exit).
Once the link exists the program prints "ready PATH" on standard output. It serves until SIGINT or
SIGTERM. Output is paced at the serial bit rate (8N1, ten bit times per byte), and every command is
answered only after the time its bytes take on the line.

Options:
  --link PATH          symbolic link to publish (required)
  --baud N             serial bit rate for pacing (default 234000)
  --cal FILE           calibration image loaded into RAM at 0x40000 and its flash copy at 0x30000
                       (default: the example calibration when present; otherwise a blank image
                       holding the example title, an erased password and the software identity)
  --no-cal             start from the blank image even when the example calibration exists
  --base ADDR          ECU address of the RAM calibration (default 0x40000)
  --identity TEXT      the box's identity line (default ")" +
           std::string(kDefaultIdentity) + R"(", 31 characters)
  --echo-q             answer "q" with a line "q" before the identity
  --can-rate CODE      the box's CAN bit rate at start: 0 = 1 Mb/s, 1 = 500 kb/s, 2 = 250 kb/s (default 0)
  --ecu-can-rate CODE  the ECU answers only at this CAN bit rate (default: at any)
  --relay-always       relay ECU requests without waiting for "G"
  --fault SPEC         inject a fault; may be repeated. SPEC is KIND, KIND:N (the next N answers),
                       KIND:@K (answer number K, counted from 1) or KIND:all, where KIND is
                         drop    the answer is not sent
                         garble  the answer loses its last character and gets a non-hex character
                         late    the answer comes late: late:200ms, late:1s,@3, late:200ms,all
                         stall   the box answers nothing more until it receives 0x18
                         vanish  the box disappears: the port closes and the link is removed
                         reset   a 0x18 byte is sent in front of the answer
                         unplug  the box is unplugged instead of answering: the port closes and
                                 the link is removed; after a delay (default 1s; unplug:300ms,@3)
                                 a fresh pseudo-terminal is published at the same link, "ready PATH"
                                 is printed again, and the box starts over (it waits for "G"); the
                                 ECU keeps its memory
                       and vanish-after:N answers N commands, then vanishes.
                       Flash programming has faults of its own, counted like the others:
                         no-ack           the boot loader does not answer a programming header
                                          (counted over headers)
                         garble-frame     a programming data frame arrives damaged (counted
                                          over the frames of the programming run: @K)
                         vanish-at-frame  the box vanishes as a frame arrives (@K as above)
                       Reading log files has faults of its own:
                         cut-chunk        a data chunk loses its second half (counted over
                                          the chunks sent)
                         no-file-done     the end of a file ("f") gets no answer (counted
                                          over the "f" commands)
                         bad-file-done    the end of a file is answered "file error"
  --prog-guard HEX     the 16-digit value the boot loader expects before a programming header
                       (default: the ProgrammingGuard setting the link library reads, else
                       its built-in value)
  --log-files DIR      the box's log file storage: the files it lists, sends and deletes
                       ("ll", "lr", "m", "f", "c", "lda"), and where its logger writes a
                       recording of the values it logged each time it stops ("ST" ... "SP")
  --seed N             seed of the driving model and of garbling (default 1)
  --log-memory SECONDS the ECU's logger memory holds SECONDS of driving at start (its own channel
                       set; more than about 490 seconds wraps the ring). The logger memory is also
                       filled while the box's logger runs ("ST" to "SP")
  --verbose            log every command and answer on standard error
  --help               show this text

Ignition: the simulated ECU is powered at start. SIGUSR1 switches the ignition off (the ECU
answers nothing), SIGUSR2 switches it on: the ECU's boot loader announces itself with "05" lines,
waits 3 seconds for a programming guard and then starts the program in flash, which loads its
RAM calibration from the flash copy at 0x30000. Flash is 0x00000-0x3FFFF (calibration copy at
0x30000, 16384 bytes); a header outside it is refused.

Answers are counted over every command that gets an answer ("q", reads, "b", "a0", "c").
)";
}

// Options apply in order, so a later one overrides an earlier one: --cal FILE --no-cal ends with
// no calibration path, and --no-cal --cal FILE ends with FILE. Every --fault goes to
// ApplyFaultOption with the same options.faults, and fields in options that no argument sets keep
// their values from entry.
bool ParseProgramOptions(const std::vector<std::string>& arguments, const std::string& defaultCalibration,
                         SProgramOptions& options, std::string& error) {
    // Set by --cal and by --no-cal, it stops the default calibration from being applied after the
    // loop, so --no-cal leaves the path empty.
    bool calibrationGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Takes the next argument as the value and moves i past it, so the loop does not read it
        // again as an option; the next argument is taken even when it starts with --, and at the
        // end of the list the call fails with an error.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = option + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        // --help only sets a flag and parsing goes on, so a bad option anywhere on the line still
        // fails.
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option == "--verbose" || option == "-v") {
            options.verbose = true;
        } else if (option == "--echo-q") {
            options.box.echoIdentity = true;
        } else if (option == "--relay-always") {
            options.box.requireGo = false;
        } else if (option == "--no-cal") {
            calibrationGiven = true;
            options.box.calibrationPath.clear();
        } else if (option == "--link") {
            if (!value(options.linkPath)) return false;
        } else if (option == "--cal") {
            if (!value(options.box.calibrationPath)) return false;
            calibrationGiven = true;
        } else if (option == "--identity") {
            if (!value(text)) return false;
            // For example, an identity of 65 characters, or one holding a tab or a non-ASCII byte,
            // is refused.
            if (text.empty() || text.size() > 64 || !PrintableText(text)) {
                error = "--identity takes 1 to 64 printable characters";
                return false;
            }
            options.box.identity = text;
        } else if (option == "--baud") {
            if (!value(text)) return false;
            const auto baud = ParseNumber(text);
            // The bounds are 50 to 10000000 inclusive, checked on the 64-bit value before it is
            // narrowed to 32 bits.
            if (!baud || *baud < 50 || *baud > 10000000) {
                error = "--baud takes a bit rate from 50 to 10000000";
                return false;
            }
            options.box.serialBaud = static_cast<std::uint32_t>(*baud);
        } else if (option == "--base") {
            if (!value(text)) return false;
            const auto base = ParseNumber(text);
            // The whole calibration must fit below kMemorySize: 0x7C000 + 0x4000 = 0x80000 is
            // accepted, and 0x7C001 is refused.
            if (!base || *base + kCalibrationSize > kMemorySize) {
                error = "--base must leave room for the calibration below 0x80000";
                return false;
            }
            options.box.baseAddress = static_cast<std::uint32_t>(*base);
        } else if (option == "--can-rate" || option == "--ecu-can-rate") {
            if (!value(text)) return false;
            const auto code = ParseNumber(text);
            // Both options share this parse, and the conditional expression below picks the field
            // that receives the code.
            if (!code || *code > 2) {
                error = option + " takes 0, 1 or 2";
                return false;
            }
            (option == "--can-rate" ? options.box.canBitRateCode : options.box.ecuCanBitRateCode) =
                static_cast<int>(*code);
        } else if (option == "--log-files") {
            if (!value(options.box.logFilesPath)) return false;
            std::error_code folder;
            // The folder must exist at parse time; with the error_code overload a failed check
            // throws nothing and counts as "not a folder".
            if (options.box.logFilesPath.empty() ||
                !std::filesystem::is_directory(options.box.logFilesPath, folder)) {
                error = "--log-files takes an existing folder";
                return false;
            }
        } else if (option == "--seed") {
            if (!value(text)) return false;
            const auto seed = ParseNumber(text);
            // Limited to UINT32_MAX so that the cast below keeps every accepted seed unchanged.
            if (!seed || *seed > UINT32_MAX) {
                error = "--seed takes a number up to 4294967295";
                return false;
            }
            options.box.seed = static_cast<std::uint32_t>(*seed);
        } else if (option == "--log-memory") {
            if (!value(text)) return false;
            const auto seconds = ParseNumber(text);
            // Only whole seconds, since ParseNumber reads integers; the value is stored as a
            // double.
            if (!seconds || *seconds > 3600) {
                error = "--log-memory takes 0 to 3600 seconds";
                return false;
            }
            options.box.loggerPrefillSeconds = static_cast<double>(*seconds);
        } else if (option == "--prog-guard") {
            if (!value(text)) return false;
            // Replaces the guard that options.box held on entry; the accepted format is up to
            // ParseProgrammingGuard.
            const auto guard = common::ParseProgrammingGuard(text);
            if (!guard) {
                error = "--prog-guard takes 16 hexadecimal digits";
                return false;
            }
            options.box.programmingGuard = *guard;
        } else if (option == "--fault") {
            if (!value(text)) return false;
            // ApplyFaultOption returns empty text when the spec is accepted, and anything else
            // becomes this function's error.
            error = ApplyFaultOption(text, options.faults);
            if (!error.empty()) return false;
        } else {
            // Any other argument stops parsing, including a stray value with no option before it.
            error = "unknown option " + option;
            return false;
        }
    }
    // With --help the checks below are skipped, so --help alone succeeds without --link.
    if (options.help) return true;
    if (options.linkPath.empty()) {
        error = "--link PATH is required";
        return false;
    }
    // An explicit --cal is checked here, after the loop, since a later --no-cal may have cleared
    // it; an empty path needs no file.
    if (calibrationGiven && !options.box.calibrationPath.empty()) {
        std::error_code exists;
        if (!std::filesystem::is_regular_file(options.box.calibrationPath, exists)) {
            error = "cannot read calibration " + options.box.calibrationPath;
            return false;
        }
    }
    // Without --cal or --no-cal, the default is taken only when it is a regular file; otherwise
    // calibrationPath keeps its value from entry.
    if (!calibrationGiven && !defaultCalibration.empty()) {
        std::error_code exists;
        if (std::filesystem::is_regular_file(defaultCalibration, exists))
            options.box.calibrationPath = defaultCalibration;
    }
    return true;
}

}  // namespace ecusim
