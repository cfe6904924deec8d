#pragma once
// One Lua state as every script of the program gets it: the standard libraries, the `array`
// library, the global script API and its constants (and the link library's own functions
// when it offers them). Pages add their own function tables after construction and before
// RunConstants(), then run their page script.
#include <cstddef>
#include <string>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"

struct lua_State;

namespace vantor::ecu {

// What the global functions act on; kept in the Lua registry of each state (never in globals).
// Must outlive every state created with it.
struct SScriptContext {
    CInterface* iface = nullptr;
    common::ISettingsStore* settings = nullptr;
    common::IUserInteraction* ui = nullptr;
    IHostWindow* host = nullptr;
    std::string scriptFolder;
};

class CScriptState {
  public:
    explicit CScriptState(SScriptContext& ctx);
    ~CScriptState();
    CScriptState(const CScriptState&) = delete;
    CScriptState& operator=(const CScriptState&) = delete;

    lua_State* L() const { return L_; }

    // Loads and runs a file protected. On failure error (when given) holds the Lua message
    // ("file:line: text" for run-time errors).
    bool RunFile(const std::string& path, std::string* error);
    // Loads and runs a text protected; chunkName names it in messages.
    bool RunString(const std::string& text, const std::string& chunkName, std::string* error);
    // constants.lua of the context's script folder; missing file and errors are ignored.
    void RunConstants();
    // True when the global name holds a function.
    bool HasFunction(const char* name) const;
    // Calls the global function name with the nargs arguments the caller pushed, leaving
    // nresults results on the stack on success. On failure nothing is left on the stack and
    // error holds "file:line: text". A missing function is a failure ("... is not a function").
    bool CallFunction(const char* name, int nargs, int nresults, std::string* error);

    // Limits the number of virtual-machine instructions every later call may run
    // (0 = unlimited); a script that runs past it fails with "instruction limit reached".
    void SetInstructionLimit(long long limit);
    // Limits the memory the state may hold (0 = unlimited); allocations past it fail as
    // "not enough memory" script errors.
    void SetMemoryLimit(std::size_t bytes);

    // The context of the state L was created by.
    static SScriptContext& Context(lua_State* L);

    struct SLimits {
        std::size_t memoryLimit = 0;
        std::size_t memoryUsed = 0;
        long long instructionLimit = 0;
        long long instructionsRun = 0;
    };

  private:
    bool ProtectedCall(int nargs, int nresults, std::string* error);
    SLimits limits_;
    lua_State* L_ = nullptr;
};

}  // namespace vantor::ecu
