#include "vantor/ecu/ScriptState.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <lua.hpp>
#include <new>

#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu {
namespace {

// Registry keys: addresses of these objects are unique within the process.
const char kLimitsKey = 0;

constexpr int kHookEvery = 1000;  // instructions between two count-hook calls

void* LimitedAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) {
    auto* limits = static_cast<CScriptState::SLimits*>(ud);
    if (newSize == 0) {
        std::free(ptr);
        limits->memoryUsed -= oldSize;
        return nullptr;
    }
    if (limits->memoryLimit != 0 && newSize > oldSize &&
        limits->memoryUsed + (newSize - oldSize) > limits->memoryLimit) {
        return nullptr;
    }
    void* result = std::realloc(ptr, newSize);
    if (result != nullptr) limits->memoryUsed = limits->memoryUsed - oldSize + newSize;
    return result;
}

CScriptState::SLimits* LimitsOf(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kLimitsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* limits = static_cast<CScriptState::SLimits*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return limits;
}

void CountHook(lua_State* L, lua_Debug*) {
    CScriptState::SLimits* limits = LimitsOf(L);
    if (limits == nullptr || limits->instructionLimit <= 0) return;
    limits->instructionsRun += kHookEvery;
    if (limits->instructionsRun > limits->instructionLimit) luaL_error(L, "instruction limit reached");
}

// True when text already starts with "source:line:".
bool HasPosition(const char* text, std::size_t length) {
    const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
    if (colon == nullptr) return false;
    const char* p = colon + 1;
    const char* end = text + length;
    if (p >= end || *p < '0' || *p > '9') return false;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p < end && *p == ':';
}

// Message handler: errors raised inside C functions carry no position; give them the line of
// the script that made the call, so every message reads "file:line: text".
int MessageHandler(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        lua_pushstring(L, "(error object is not a string)");
        return 1;
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    if (HasPosition(text, length)) {
        lua_settop(L, 1);
        return 1;
    }
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar) != 0; ++level) {
        if (lua_getinfo(L, "Sl", &ar) != 0 && ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            lua_pushvalue(L, 1);
            lua_concat(L, 2);
            return 1;
        }
    }
    lua_settop(L, 1);
    return 1;
}

struct SSetup {
    SScriptContext* ctx;
};

int SetupState(lua_State* L) {
    auto* setup = static_cast<SSetup*>(lua_touserdata(L, 1));
    luaL_openlibs(L);
    RegisterGlobalApi(L, *setup->ctx);
    return 0;
}

}  // namespace

CScriptState::CScriptState(SScriptContext& ctx) {
    L_ = lua_newstate(&LimitedAlloc, &limits_);
    if (L_ == nullptr) throw std::bad_alloc();
    lua_pushlightuserdata(L_, const_cast<char*>(&kLimitsKey));
    lua_pushlightuserdata(L_, &limits_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    SSetup setup{&ctx};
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
    limits_.instructionLimit = limit;
    limits_.instructionsRun = 0;
    if (limit > 0)
        lua_sethook(L_, &CountHook, LUA_MASKCOUNT, kHookEvery);
    else
        lua_sethook(L_, nullptr, 0, 0);
}

void CScriptState::SetMemoryLimit(std::size_t bytes) { limits_.memoryLimit = bytes; }

bool CScriptState::ProtectedCall(int nargs, int nresults, std::string* error) {
    const int base = lua_gettop(L_) - nargs;  // index of the function
    lua_pushcfunction(L_, &MessageHandler);
    lua_insert(L_, base);
    const int status = lua_pcall(L_, nargs, nresults, base);
    lua_remove(L_, base);
    if (status == 0) return true;
    if (error != nullptr) {
        const char* text = lua_tostring(L_, -1);
        *error = text != nullptr ? text : "unknown error";
    }
    lua_pop(L_, 1);
    return false;
}

bool CScriptState::RunFile(const std::string& path, std::string* error) {
    if (luaL_loadfile(L_, path.c_str()) != 0) {
        if (error != nullptr) {
            const char* text = lua_tostring(L_, -1);
            *error = text != nullptr ? text : "cannot load " + path;
        }
        lua_pop(L_, 1);
        return false;
    }
    return ProtectedCall(0, 0, error);
}

bool CScriptState::RunString(const std::string& text, const std::string& chunkName, std::string* error) {
    if (luaL_loadbuffer(L_, text.data(), text.size(), chunkName.c_str()) != 0) {
        if (error != nullptr) {
            const char* message = lua_tostring(L_, -1);
            *error = message != nullptr ? message : "cannot load " + chunkName;
        }
        lua_pop(L_, 1);
        return false;
    }
    return ProtectedCall(0, 0, error);
}

void CScriptState::RunConstants() {
    SScriptContext& ctx = Context(L_);
    if (ctx.scriptFolder.empty()) return;
    const std::filesystem::path path = std::filesystem::path(ctx.scriptFolder) / "constants.lua";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    RunFile(path.string(), nullptr);
}

bool CScriptState::HasFunction(const char* name) const {
    lua_getglobal(L_, name);
    const bool isFunction = lua_isfunction(L_, -1);
    lua_pop(L_, 1);
    return isFunction;
}

bool CScriptState::CallFunction(const char* name, int nargs, int nresults, std::string* error) {
    lua_getglobal(L_, name);
    if (!lua_isfunction(L_, -1)) {
        lua_pop(L_, 1 + nargs);
        if (error != nullptr) *error = std::string(name) + " is not a function";
        return false;
    }
    lua_insert(L_, -(nargs + 1));
    return ProtectedCall(nargs, nresults, error);
}

}  // namespace vantor::ecu
