#pragma once
// The one binding layer between the suite and its Lua states. Everything that crosses between C++
// and a script goes through here:
//   - the bounds of a state (instructions per call, memory) and the state that enforces them;
//   - the call guard: every call from the program into a script (page callbacks, catalog
//     functions, conversions, constants.lua, batch scripts) starts its instruction count from
//     zero, runs protected with a message handler that gives the script's file and line, and
//     leaves nothing on the stack when it fails;
//   - the readers of arguments, results and globals, with one rule for turning a script number
//     into an integer;
//   - the guard for functions registered with Lua, which turns a C++ exception into a script error.
// Lua is the C++ build: a Lua error unwinds as a C++ exception, so registered functions validate
// and copy their arguments first and keep no state that a script error could leave half-done.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>

struct lua_State;

namespace vantor::ecu::lua {

// The bounds of every script state the suite creates, with their defaults. 0 means no bound.
struct SScriptLimits {
    // Virtual-machine instructions one call from the program into a script may run. Enough for
    // any page callback or set-up many times over; a loop that never ends stops within seconds.
    long long instructionsPerCall = 200'000'000;
    // Bytes one state may hold; a refused allocation is Lua's "not enough memory" error.
    std::size_t memoryBytes = 256u * 1024u * 1024u;
};

// The message a script gets when a call runs past its instruction bound.
inline constexpr const char* kInstructionLimitText = "instruction limit reached";

// ---------------------------------------------------------------------------------------------
// Script numbers to integers. The one rule: truncation toward zero; NaN reads as 0.
// Addresses and 32-bit values are then taken modulo 2^32 (infinities read 0); everything else
// saturates at the ends of its range.

std::uint32_t ToU32(double value);
std::int64_t ToClamped(double value, std::int64_t low, std::int64_t high);
int ToInt(double value);
// For values the program takes from a script's globals: the truncated value when it lies in
// [low, high], nothing otherwise (the caller keeps its default).
std::optional<std::int64_t> ToIntegerWithin(double value, std::int64_t low, std::int64_t high);

// ---------------------------------------------------------------------------------------------
// Reading values. Texts are strings, and numbers as Lua writes them; anything else is no text.

std::optional<std::string> ToText(lua_State* L, int index);
// A number, or a text Lua turns into one (" 12.5", "0x10"), as Lua 5.1 reads any numeric argument;
// anything else is no number. For what a script answers where the program expects a number.
std::optional<double> ToNumber(lua_State* L, int index);

// The most of a script's text the program shows in a window (status line, message box, help view,
// a script error's message): a window laid out with megabytes of text would freeze the program
// outside any bound of the script.
inline constexpr std::size_t kMaxShownTextBytes = 64u * 1024u;

// Function arguments (1-based). A missing or non-numeric argument reads as 0, a non-text one as "".
int ArgCount(lua_State* L);
double ArgNumber(lua_State* L, int index);
int ArgInt(lua_State* L, int index);
std::uint32_t ArgU32(lua_State* L, int index);
std::int64_t ArgClamped(lua_State* L, int index, std::int64_t low, std::int64_t high);
std::string ArgText(lua_State* L, int index);
// ArgText kept to its first kMaxShownTextBytes, for texts the program shows.
std::string ArgShownText(lua_State* L, int index);
std::optional<std::string> ArgTextIfAny(lua_State* L, int index);

// Globals. A global of another type than asked for reads as nothing.
std::optional<double> GlobalNumber(lua_State* L, const char* name);
std::optional<std::int64_t> GlobalInteger(lua_State* L, const char* name, std::int64_t low,
                                          std::int64_t high);
std::optional<std::uint32_t> GlobalU32(lua_State* L, const char* name);
std::optional<std::string> GlobalText(lua_State* L, const char* name);
bool GlobalIsFunction(lua_State* L, const char* name);

// ---------------------------------------------------------------------------------------------
// Calls from the program into a script.

// Calls the function below the nargs arguments on the stack. The call's instruction count starts
// from zero (a call nested in another, through a host function that lets events through, has its
// own bound and is then charged to the call around it). On success nresults results are left; on
// failure nothing is left and error (when given) holds "file:line: text".
bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error);
// The same for hot paths (a conversion per cell) that keep the message handler on the stack
// themselves: PushCallHandler first, then the function and its arguments; handler is the handler's
// absolute index and stays on the stack after the call, which the caller pops.
void PushCallHandler(lua_State* L);
bool CallWithHandler(lua_State* L, int nargs, int nresults, int handler, std::string* error);
// The global function name with the nargs arguments the caller pushed. A missing function is a
// failure ("<name> is not a function") and pops the arguments.
bool CallGlobal(lua_State* L, const char* name, int nargs, int nresults, std::string* error);
// Calls a global function without arguments that returns one text (strings and numbers count).
std::optional<std::string> CallGlobalForText(lua_State* L, const char* name, std::string* error);
// True when the last call on this state stopped at one of its bounds (instructions or memory).
bool LimitReached(lua_State* L);

// What the program shows for a failed call: "Script error in <where>: <message>".
std::string ScriptErrorText(const std::string& where, const std::string& message);

// ---------------------------------------------------------------------------------------------
// A state with bounds. Created by CScriptState; other code reaches its counters through the state.

struct SStateCounters {
    SScriptLimits limits;
    std::size_t memoryUsed = 0;
    long long instructionsRun = 0;  // of the call that runs now
    int callDepth = 0;              // memory is bounded while a script runs
    bool exhausted = false;         // the call that runs now is past its instruction bound
    bool memoryRefused = false;     // an allocation of the call that runs now was refused
    bool lastRunStopped = false;    // the last call or load failed at a bound
};

// One run of script code on a state: its instructions count from zero against the bound; a run
// nested in another (a host function that lets events through may run a callback of the same
// state) is then charged to the run around it, so that no run escapes its bound through nested
// ones. ProtectedCall opens one per call; a command that makes many small calls (a conversion per
// cell) opens one for all of them and calls with CallInRun, so the bound holds per command. The
// state must outlive the run.
class CScriptRun {
  public:
    explicit CScriptRun(lua_State* L);
    ~CScriptRun();
    CScriptRun(const CScriptRun&) = delete;
    CScriptRun& operator=(const CScriptRun&) = delete;
    void SetFailed(bool failed) { failed_ = failed; }

  private:
    lua_State* L_;
    SStateCounters* counters_;
    SStateCounters saved_;
    bool failed_ = false;
};
// A call inside an open CScriptRun, with the handler already on the stack (see CallWithHandler).
bool CallInRun(lua_State* L, int nargs, int nresults, int handler, std::string* error);

// Opens Lua's standard libraries into a new state, without the parts that would let a script
// switch off its bounds or reach the program behind the interpreter: hooks, the registry,
// metatables and environments of library objects (and finalizers, which run with hooks off),
// native module loading, and ending the process. What error handlers use stays (debug.traceback,
// debug.getinfo, debug.getlocal, debug.getupvalue); os.exit raises a script error; the repetitions
// of string.rep count against the instruction bound.
void OpenStandardLibraries(lua_State* L);
// Gives the metatable named name in the registry a __metatable field, so that scripts see no
// metatable of that kind's values and cannot change it (a finalizer of theirs would run unbounded).
void ProtectMetatable(lua_State* L, const char* name);

// A new state whose allocations and instructions counters bounds. Null when even that fails.
lua_State* NewBoundedState(SStateCounters& counters);
// Applies counters.limits to a state made by NewBoundedState (after a change of the limits).
void ApplyLimits(lua_State* L);
// Loads a file or text as a function on the stack, under the memory bound. On failure nothing is
// pushed and error holds Lua's message.
bool LoadFile(lua_State* L, const std::string& path, std::string* error);
bool LoadText(lua_State* L, const std::string& text, const std::string& chunkName, std::string* error);

// ---------------------------------------------------------------------------------------------
// Functions registered with Lua.

// Raises a script error with this text (Lua adds the calling script's position). Does not return.
[[noreturn]] void RaiseError(lua_State* L, const std::string& text);

// Runs body() for a registered function: a C++ exception becomes a script error with its text,
// so it never unwinds through the interpreter as a foreign exception and is never lost. Lua's own
// errors are not std::exceptions and pass through untouched.
template <typename Body>
int Guard(lua_State* L, Body&& body) {
    std::string message;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        message = "not enough memory";
    } catch (const std::exception& e) {
        message = e.what();
    }
    RaiseError(L, message);
}

template <int (*Body)(lua_State*)>
int Guarded(lua_State* L) {
    return Guard(L, [L] { return Body(L); });
}

}  // namespace vantor::ecu::lua
