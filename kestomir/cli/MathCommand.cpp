/*
 * Runs the math subcommands over the function and constant stores. The first argument picks
 * define, delete, list or constant. The loop gathers the options that verb allows and keeps the
 * rest as positional words, and each verb checks its words before the stores are opened. Text
 * crosses between the UTF-8 command line and the 8-bit stores through Stored and Shown. Usage
 * problems exit with 2, store or write failures with 1 and success with 0, and every message goes
 * to stderr.
 */
#include "MathCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/Latin1.h"
#include "kestomir/math/BuiltinFunctions.h"
#include "kestomir/math/ConstantStore.h"
#include "kestomir/math/FunctionStore.h"
#include "kestomir/math/SandBox.h"

namespace kestomir::cli {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage(const std::string& problem) {
    std::fprintf(stderr, "kestomir-cli math: %s\nSee kestomir-cli --help.\n", problem.c_str());
    return kExitUsage;
}

int Failure(const std::string& problem) {
    std::fprintf(stderr, "kestomir-cli math: %s\n", problem.c_str());
    return kExitFailed;
}

// out changes only on success, so a field keeps its earlier value when parsing fails. The whole
// text must be read, so "2,5" fails.
bool ParseDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// The stores hold 8-bit text; the command line is UTF-8. Text that is not UTF-8 is taken as typed.
std::string Stored(const std::string& utf8) { return common::Utf8ToLatin1(utf8).value_or(utf8); }
std::string Shown(const std::string& latin1) { return common::Latin1ToUtf8(latin1); }

// Formats with nine significant digits: 0.1 prints as "0.1" and 1e10 as "1e+10".
std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Each option is an optional, so an option given with an empty value differs from one left out.
// constant is the only flag without a value.
struct SOptions {
    std::vector<std::string> positional;
    std::optional<std::string> config, low, top, decimals, unit, comment;
    bool constant = false;
};

}  // namespace

namespace {
const char* const kMathUsage =
    "math      The math function store (MATHFUNC.DAT/.IDX) and constant store (MATHCONS.DAT/.IDX).\n"
    "            math define NAME EXPRESSION [--low L] [--top T] [--decimals N] [--unit U]\n"
    "                        [--comment C]\n"
    "                           stores the function @NAME (replacing one of that name); defaults: low 0,\n"
    "                           top 100, 2 decimals, no unit, no comment. NAME is a letter followed by\n"
    "                           letters and digits, at most 20 characters, and not XXXDeleted.\n"
    "            math delete NAME [--constant]   deletes a function (or the constant NAME)\n"
    "            math list                       \"function<TAB>NAME<TAB>EXPRESSION<TAB>LOW<TAB>TOP<TAB>\n"
    "                                            DECIMALS<TAB>UNIT<TAB>COMMENT\" per function, then\n"
    "                                            \"constant<TAB>NAME<TAB>VALUE<TAB>COMMENT\" per constant\n"
    "            math constant NAME VALUE [--comment C]   stores a constant (replacing its value)\n"
    "            --config DIR   the folder of the store files (default $XDG_CONFIG_HOME/Kestomir/Config,\n"
    "                           or ~/.config/Kestomir/Config); missing files are created on writing\n"
    "          EXPRESSION: numbers, + - * / and parentheses, @FUNCTION, constants and channel long names\n"
    "          (\"LONG NAME\" in double quotes when it has spaces), and the built-in functions\n"
    "          DERIVE INTEGRAL SQRT POW SIN ARCSIN TAN ARCTAN COS ARCCOS LOG LN SMOOTH MIN MAX, e.g.\n"
    "          POW( #c:channel, #f:exponential ) (#c a channel, #f a number).\n";
}  // namespace

// XDG_CONFIG_HOME counts only when it starts with '/'; otherwise HOME is used. With HOME unset or
// empty, the folder is relative to the working directory: ./.config/Kestomir/Config.
std::filesystem::path DefaultConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "Kestomir" / "Config";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && home[0] ? home : ".") / ".config" / "Kestomir" / "Config";
}

void PrintMathUsage(std::FILE* to) {
    std::fputs(kMathUsage, to);
    // The language's rules, indented under the command.
    std::string notes = "          ";
    // Ten spaces go before the first line and after every newline that has more text behind it. So
    // "A\nB\n" becomes two indented lines, with no trailing spaces after the last newline.
    for (const char* c = math::kLanguageNotes; *c; ++c) {
        notes += *c;
        if (*c == '\n' && c[1]) notes += "          ";
    }
    std::fputs(notes.c_str(), to);
}

int MathCommand(const std::vector<std::string>& args) {
    // args[0] is the verb, and a leading dash there means no verb was given.
    if (args.empty() || args[0].compare(0, 1, "-") == 0)
        return Usage("math needs define, delete, list or constant");
    const std::string& verb = args[0];
    SOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // slot points at the option that takes the next word as its value. Flags and positional
        // words continue before any value is read.
        std::optional<std::string>* slot = nullptr;
        if (a == "--config")
            slot = &o.config;
        else if (a == "--low" && verb == "define")
            slot = &o.low;
        else if (a == "--top" && verb == "define")
            slot = &o.top;
        else if (a == "--decimals" && verb == "define")
            slot = &o.decimals;
        else if (a == "--unit" && verb == "define")
            slot = &o.unit;
        else if (a == "--comment" && (verb == "define" || verb == "constant"))
            slot = &o.comment;
        else if (a == "--constant" && verb == "delete") {
            o.constant = true;
            continue;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            return Usage("unknown option " + a + " for math " + verb);
        } else {
            o.positional.push_back(a);
            continue;
        }
        // The value is taken as is, even when it begins with dashes, so --low -40 works. A
        // repeated option keeps the last value.
        if (i + 1 >= args.size()) return Usage(a + " needs a value");
        *slot = args[++i];
    }
    // The folder is fixed here, but the stores are opened only after each verb's own checks pass,
    // so a usage error never touches the store files.
    const std::filesystem::path folder = o.config ? std::filesystem::path(*o.config) : DefaultConfigFolder();
    math::CMathFunctionStore functions;
    math::CMathConstantStore constants;
    std::string error;
    // Constants are opened only when the functions opened. error then holds the message of
    // whichever Open failed.
    const auto open = [&]() { return functions.Open(folder, &error) && constants.Open(folder, &error); };

    if (verb == "list") {
        if (!o.positional.empty()) return Usage("math list takes no arguments");
        if (!open()) return Failure(error);
        std::string out;
        // Every line is built into out first and written once, with each text field converted back
        // to UTF-8 and the fields separated by tabs.
        for (const math::SMathFunction& f : functions.List())
            out += "function\t" + Shown(f.name) + "\t" + Shown(f.expression) + "\t" + Number(f.lowLimit) +
                   "\t" + Number(f.topLimit) + "\t" + std::to_string(f.decimals) + "\t" + Shown(f.unit) +
                   "\t" + Shown(f.comment) + "\n";
        for (const math::SMathConstant& c : constants.List())
            out += "constant\t" + Shown(c.name) + "\t" + Number(c.value) + "\t" + Shown(c.comment) + "\n";
        if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
            return Failure("Cannot write the list");
        return kExitOk;
    }
    if (verb == "define") {
        if (o.positional.size() != 2) return Usage("math define needs NAME and EXPRESSION");
        math::SMathFunction f;
        f.name = Stored(o.positional[0]);
        f.expression = Stored(o.positional[1]);
        if (o.low && !ParseDouble(*o.low, f.lowLimit)) return Usage("--low needs a number");
        if (o.top && !ParseDouble(*o.top, f.topLimit)) return Usage("--top needs a number");
        if (o.decimals) {
            double d = 0;
            // The range test runs before the cast, so the cast only sees 0 to 9. "3" and "3.0"
            // give 3, while "2.5" and "10" fail.
            if (!ParseDouble(*o.decimals, d) || d < 0 || d > 9 || d != static_cast<int>(d))
                return Usage("--decimals needs a whole number from 0 to 9");
            f.decimals = static_cast<int>(d);
        }
        if (o.unit) f.unit = Stored(*o.unit);
        if (o.comment) f.comment = Stored(*o.comment);
        if (!open()) return Failure(error);
        // Define receives the names of both stores through CMathNames, which is built only after
        // both stores are open.
        const math::CMathNames names(functions, constants);
        if (!functions.Define(f, names, &error)) return Failure(error);
        return kExitOk;
    }
    if (verb == "delete") {
        if (o.positional.size() != 1) return Usage("math delete needs NAME");
        if (!open()) return Failure(error);
        const std::string name = Stored(o.positional[0]);
        // --constant chooses the constant store; without it the name is removed from the function
        // store. A failed removal leaves its message in error.
        const bool done = o.constant ? constants.Remove(name, &error) : functions.Remove(name, &error);
        return done ? kExitOk : Failure(error);
    }
    if (verb == "constant") {
        if (o.positional.size() != 2) return Usage("math constant needs NAME and VALUE");
        math::SMathConstant c;
        c.name = Stored(o.positional[0]);
        // VALUE is the second positional word and must read fully as a number.
        if (!ParseDouble(o.positional[1], c.value)) return Usage("math constant needs a number as VALUE");
        if (o.comment) c.comment = Stored(*o.comment);
        if (!open()) return Failure(error);
        if (!constants.Define(c, &error)) return Failure(error);
        return kExitOk;
    }
    // An unknown verb is reported only after the options are read, so an option starting with "--"
    // under it is reported first as unknown.
    return Usage("unknown math command " + verb);
}

}  // namespace kestomir::cli
