/*
 * Builds and owns one Lua state whose allocator and hook read counters_, so the destructor closes
 * L_ before counters_ goes away. Libraries and the global API are set up inside lua_cpcall, so an
 * error raised while setting up is caught and turned into std::bad_alloc rather than escaping
 * unprotected. Each run first loads its chunk and then calls it protected, and the bounds apply to
 * both steps. The instruction bound is pushed to the hook as soon as it is set, while the memory
 * bound takes effect at the allocator's next growth.
 */
#include "vantor/ecu/ScriptState.h"

#include <filesystem>
#include <lua.hpp>
#include <new>

#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu {
namespace {

struct SSetup {
    SScriptContext* ctx;
};

// lua_cpcall passes its pointer as the single light-userdata argument at index 1.
int SetupState(lua_State* L) {
    auto* setup = static_cast<SSetup*>(lua_touserdata(L, 1));
    lua::OpenStandardLibraries(L);
    RegisterGlobalApi(L, *setup->ctx);
    return 0;
}

}  // namespace

CScriptState::CScriptState(SScriptContext& ctx) {
    counters_.limits = ctx.limits;
    L_ = lua::NewBoundedState(counters_);
    if (L_ == nullptr) throw std::bad_alloc();
    SSetup setup{&ctx};
    // Every nonzero status is reported as bad_alloc, whatever the error was.
    if (lua_cpcall(L_, &SetupState, &setup) != 0) {
        lua_close(L_);
        L_ = nullptr;
        throw std::bad_alloc();
    }
}

CScriptState::~CScriptState() {
    if (L_ != nullptr) lua_close(L_);
}

void CScriptState::SetInstructionLimit(long long limit) {
    // A negative limit becomes 0, which the hook setup treats as no bound and removes the count
    // hook.
    counters_.limits.instructionsPerCall = limit < 0 ? 0 : limit;
    lua::ApplyLimits(L_);
}

// No reapply is needed, because the allocator reads memoryBytes on every growth; 0 means
// unbounded.
void CScriptState::SetMemoryLimit(std::size_t bytes) { counters_.limits.memoryBytes = bytes; }

bool CScriptState::LimitReached() const { return lua::LimitReached(L_); }

bool CScriptState::RunFile(const std::string& path, std::string* error) {
    if (!lua::LoadFile(L_, path, error)) return false;
    return lua::ProtectedCall(L_, 0, 0, error);
}

bool CScriptState::RunString(const std::string& text, const std::string& chunkName, std::string* error) {
    if (!lua::LoadText(L_, text, chunkName, error)) return false;
    return lua::ProtectedCall(L_, 0, 0, error);
}

bool CScriptState::RunConstants(std::string* error) {
    SScriptContext& ctx = Context(L_);
    // A missing folder or a missing constants.lua is not an error: nothing runs and true is
    // returned.
    if (ctx.scriptFolder.empty()) return true;
    const std::filesystem::path path = std::filesystem::path(ctx.scriptFolder) / "constants.lua";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    return RunFile(path.string(), error);
}

bool CScriptState::HasFunction(const char* name) const { return lua::GlobalIsFunction(L_, name); }

bool CScriptState::CallFunction(const char* name, int nargs, int nresults, std::string* error) {
    return lua::CallGlobal(L_, name, nargs, nresults, error);
}

}  // namespace vantor::ecu
