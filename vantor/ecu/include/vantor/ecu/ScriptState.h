#pragma once
// One Lua state as every script of the program gets it: the standard libraries, the `array`
// library, the global script API and its constants (and the link library's own functions
// when it offers them). Pages add their own function tables after construction and before
// RunConstants(), then run their page script.
#include <cstddef>
#include <string>
#include <utility>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"

struct lua_State;

namespace vantor::ecu {

// What the global functions act on; kept in the Lua registry of each state (never in globals).
// Must outlive every state created with it.
struct SScriptContext {
    SScriptContext() = default;
    SScriptContext(CInterface* iface_, common::ISettingsStore* settings_, common::IUserInteraction* ui_,
                   IHostWindow* host_, std::string scriptFolder_)
        : iface(iface_), settings(settings_), ui(ui_), host(host_), scriptFolder(std::move(scriptFolder_)) {}

    CInterface* iface = nullptr;
    common::ISettingsStore* settings = nullptr;
    common::IUserInteraction* ui = nullptr;
    IHostWindow* host = nullptr;
    std::string scriptFolder;
    // The bounds of every state made with this context.
    lua::SScriptLimits limits;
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
    // constants.lua of the context's script folder. True when it ran or there is none; on failure
    // error (when given) holds the message. Callers go on either way (what ran before the error
    // stays set) and report the failure where they report script errors.
    bool RunConstants(std::string* error = nullptr);
    // True when the global name holds a function.
    bool HasFunction(const char* name) const;
    // Calls the global function name with the nargs arguments the caller pushed, leaving
    // nresults results on the stack on success. On failure nothing is left on the stack and
    // error holds "file:line: text". A missing function is a failure ("... is not a function").
    bool CallFunction(const char* name, int nargs, int nresults, std::string* error);

    // Limits the number of virtual-machine instructions each later call may run (0 = unlimited);
    // a call that runs past it fails with "instruction limit reached". The count starts again at
    // every call.
    void SetInstructionLimit(long long limit);
    // Limits the memory the state may hold (0 = unlimited); allocations past it fail as
    // "not enough memory" script errors.
    void SetMemoryLimit(std::size_t bytes);
    // True when the last load or call stopped at one of the bounds.
    bool LimitReached() const;

    // The context of the state L was created by.
    static SScriptContext& Context(lua_State* L);

  private:
    lua::SStateCounters counters_;
    lua_State* L_ = nullptr;
};

}  // namespace vantor::ecu
