#include "vantor/ecu/LuaBinding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <lua.hpp>

namespace vantor::ecu::lua {

namespace {

// Instructions between two count-hook calls while a call is within its bound.
constexpr int kHookEvery = 1000;

void* BoundedAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) {
    auto* counters = static_cast<SStateCounters*>(ud);
    if (newSize == 0) {
        std::free(ptr);
        counters->memoryUsed -= oldSize;
        return nullptr;
    }
    // Only growth inside a script run is refused: Lua requires shrinking to succeed, and the
    // program's own small pushes between calls must not fail outside a protected call.
    const std::size_t bound = counters->limits.memoryBytes;
    if (bound != 0 && counters->callDepth > 0 && newSize > oldSize &&
        counters->memoryUsed + (newSize - oldSize) > bound) {
        counters->memoryRefused = true;
        return nullptr;
    }
    void* result = std::realloc(ptr, newSize);
    if (result != nullptr) counters->memoryUsed = counters->memoryUsed - oldSize + newSize;
    return result;
}

SStateCounters* CountersOf(lua_State* L) {
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &BoundedAlloc) return nullptr;
    return static_cast<SStateCounters*>(ud);
}

void CountHook(lua_State* L, lua_Debug*) {
    SStateCounters* counters = CountersOf(L);
    if (counters == nullptr || counters->limits.instructionsPerCall <= 0) return;
    if (!counters->exhausted) {
        counters->instructionsRun += lua_gethookcount(L);
        if (counters->instructionsRun <= counters->limits.instructionsPerCall) {
            // A coroutine may still carry the every-instruction hook of an earlier overrun.
            if (lua_gethookcount(L) != kHookEvery) lua_sethook(L, &CountHook, LUA_MASKCOUNT, kHookEvery);
            return;
        }
        counters->exhausted = true;
    }
    // From now on every instruction fails, so a script cannot catch the error with pcall and
    // carry on: each protected level it unwinds to fails again at its next instruction.
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kInstructionLimitText);
}

// Work a library function does inside one call, counted against the call's instruction bound as
// that many instructions; past the bound it fails like the hook does.
void ChargeInstructions(lua_State* L, long long instructions) {
    SStateCounters* counters = CountersOf(L);
    if (counters == nullptr || counters->limits.instructionsPerCall <= 0 || instructions <= 0) return;
    if (!counters->exhausted) {
        counters->instructionsRun += instructions;
        if (counters->instructionsRun <= counters->limits.instructionsPerCall) return;
        counters->exhausted = true;
    }
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kInstructionLimitText);
}

// Lua's string.rep, with its repetitions charged to the bound (one instruction per 16): repeating
// an empty text two billion times takes seconds and allocates nothing, so neither bound saw it.
int BoundedRep(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    int count = luaL_checkint(L, 2);
    ChargeInstructions(L, count / 16);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    while (count-- > 0) luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

void SetHook(lua_State* L, const SStateCounters& counters) {
    const bool bounded = counters.limits.instructionsPerCall > 0;
    const lua_Hook hook = bounded ? &CountHook : nullptr;
    const int mask = bounded ? LUA_MASKCOUNT : 0;
    const int count = bounded ? (counters.exhausted ? 1 : kHookEvery) : 0;
    // Setting a hook restarts its countdown: a caller that keeps making short nested calls would
    // otherwise never be counted at all.
    if (lua_gethook(L) == hook && lua_gethookmask(L) == mask && lua_gethookcount(L) == count) return;
    lua_sethook(L, hook, mask, count);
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

const char kMessageHandlerKey = 0;

// Takes the message of a failed load or call off the stack.
void TakeError(lua_State* L, std::string* error, const std::string& fallback) {
    if (error != nullptr) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // The message is shown in the status line; its start holds the script's file and line.
        *error = text != nullptr ? std::string(text, std::min(length, kMaxShownTextBytes)) : fallback;
    }
    lua_pop(L, 1);
}

}  // namespace

// Lua 5.1 allocates a new closure for every lua_pushcfunction, which on hot paths (a conversion
// per cell) costs more than the call itself; the registry keeps the one handler.
void PushCallHandler(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kMessageHandlerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, &MessageHandler);
    lua_pushlightuserdata(L, const_cast<char*>(&kMessageHandlerKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

CScriptRun::CScriptRun(lua_State* L) : L_(L), counters_(CountersOf(L)) {
    if (counters_ == nullptr) return;
    saved_ = *counters_;
    counters_->instructionsRun = 0;
    counters_->exhausted = false;
    counters_->memoryRefused = false;
    ++counters_->callDepth;
    SetHook(L_, *counters_);
}

CScriptRun::~CScriptRun() {
    if (counters_ == nullptr) return;
    counters_->lastRunStopped = failed_ && (counters_->exhausted || counters_->memoryRefused);
    counters_->instructionsRun = saved_.instructionsRun + counters_->instructionsRun;
    // The hook may always fire inside the nested runs, so the run around them is checked here.
    const long long bound = counters_->limits.instructionsPerCall;
    counters_->exhausted =
        saved_.exhausted || (saved_.callDepth > 0 && bound > 0 && counters_->instructionsRun > bound);
    counters_->memoryRefused = saved_.memoryRefused;
    --counters_->callDepth;
    SetHook(L_, *counters_);
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::uint32_t ToU32(double value) {
    if (!std::isfinite(value)) return 0;
    double m = std::fmod(std::trunc(value), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

std::int64_t ToClamped(double value, std::int64_t low, std::int64_t high) {
    if (std::isnan(value)) value = 0;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(low)) return low;
    if (t >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(t);
}

int ToInt(double value) {
    return static_cast<int>(
        ToClamped(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<std::int64_t> ToIntegerWithin(double value, std::int64_t low, std::int64_t high) {
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    if (t < static_cast<double>(low) || t > static_cast<double>(high)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

// ---------------------------------------------------------------------------------------------
// Reading values

std::optional<std::string> ToText(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::nullopt;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (text == nullptr) return std::nullopt;
    return std::string(text, length);
}

std::optional<double> ToNumber(lua_State* L, int index) {
    if (lua_isnumber(L, index) == 0) return std::nullopt;
    return lua_tonumber(L, index);
}

int ArgCount(lua_State* L) { return lua_gettop(L); }

double ArgNumber(lua_State* L, int index) { return lua_tonumber(L, index); }

int ArgInt(lua_State* L, int index) { return ToInt(lua_tonumber(L, index)); }

std::uint32_t ArgU32(lua_State* L, int index) { return ToU32(lua_tonumber(L, index)); }

std::int64_t ArgClamped(lua_State* L, int index, std::int64_t low, std::int64_t high) {
    return ToClamped(lua_tonumber(L, index), low, high);
}

std::string ArgText(lua_State* L, int index) { return ToText(L, index).value_or(std::string()); }

std::string ArgShownText(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER) return {};
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? std::string(text, std::min(length, kMaxShownTextBytes)) : std::string();
}

std::optional<std::string> ArgTextIfAny(lua_State* L, int index) { return ToText(L, index); }

std::optional<double> GlobalNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    std::optional<double> value;
    if (lua_type(L, -1) == LUA_TNUMBER) value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::optional<std::int64_t> GlobalInteger(lua_State* L, const char* name, std::int64_t low,
                                          std::int64_t high) {
    const std::optional<double> value = GlobalNumber(L, name);
    if (!value) return std::nullopt;
    return ToIntegerWithin(*value, low, high);
}

std::optional<std::uint32_t> GlobalU32(lua_State* L, const char* name) {
    const std::optional<double> value = GlobalNumber(L, name);
    if (!value) return std::nullopt;
    return ToU32(*value);
}

std::optional<std::string> GlobalText(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    std::optional<std::string> text = ToText(L, -1);
    lua_pop(L, 1);
    return text;
}

bool GlobalIsFunction(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const bool isFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return isFunction;
}

// ---------------------------------------------------------------------------------------------
// Calls

bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string* error) {
    const int base = lua_gettop(L) - nargs;  // index of the function
    PushCallHandler(L);
    lua_insert(L, base);
    const bool ok = CallWithHandler(L, nargs, nresults, base, error);
    lua_remove(L, base);
    return ok;
}

bool CallWithHandler(lua_State* L, int nargs, int nresults, int handler, std::string* error) {
    bool ok = false;
    {
        CScriptRun run(L);
        ok = CallInRun(L, nargs, nresults, handler, error);
        run.SetFailed(!ok);
    }
    // Lua 5.1 collects no garbage when an allocation fails: give back what the failed call left
    // unreachable, or the state stays too full for the next call.
    if (!ok && LimitReached(L)) lua_gc(L, LUA_GCCOLLECT, 0);
    return ok;
}

bool CallInRun(lua_State* L, int nargs, int nresults, int handler, std::string* error) {
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status == 0) return true;
    TakeError(L, error, status == LUA_ERRMEM ? "not enough memory" : "unknown error");
    return false;
}

bool CallGlobal(lua_State* L, const char* name, int nargs, int nresults, std::string* error) {
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1 + nargs);
        if (error != nullptr) *error = std::string(name) + " is not a function";
        return false;
    }
    lua_insert(L, -(nargs + 1));
    return ProtectedCall(L, nargs, nresults, error);
}

std::optional<std::string> CallGlobalForText(lua_State* L, const char* name, std::string* error) {
    if (!CallGlobal(L, name, 0, 1, error)) return std::nullopt;
    std::optional<std::string> text = ToText(L, -1);
    lua_pop(L, 1);
    if (!text && error != nullptr) *error = std::string(name) + " did not return a text";
    return text;
}

bool LimitReached(lua_State* L) {
    const SStateCounters* counters = CountersOf(L);
    return counters != nullptr && counters->lastRunStopped;
}

std::string ScriptErrorText(const std::string& where, const std::string& message) {
    return "Script error in " + where + ": " + message;
}

// ---------------------------------------------------------------------------------------------
// Bounded states

namespace {

int RefuseExit(lua_State* L) { return luaL_error(L, "os.exit is not available to scripts"); }

void ClearFields(lua_State* L, const char* table, std::initializer_list<const char*> names) {
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        for (const char* name : names) {
            lua_pushnil(L);
            lua_setfield(L, -2, name);
        }
    }
    lua_pop(L, 1);
}

}  // namespace

void ProtectMetatable(lua_State* L, const char* name) {
    luaL_getmetatable(L, name);
    if (lua_istable(L, -1)) {
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_pop(L, 1);
}

void OpenStandardLibraries(lua_State* L) {
    luaL_openlibs(L);
    // Hooks are the instruction bound; the registry holds the program's own pointers; metatables
    // and environments of userdata lead to finalizers (run with hooks off) and to the library's
    // own C entry points; setting upvalues or locals of C functions breaks what they rely on.
    // debug.debug would wait on the program's standard input.
    ClearFields(L, "debug",
                {"debug", "sethook", "getregistry", "getmetatable", "setmetatable", "getfenv", "setfenv",
                 "setlocal", "setupvalue"});
    // Native code comes in through loadlib and the C searchers of require; Lua modules still load.
    ClearFields(L, "package", {"loadlib"});
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            for (int slot : {4, 3}) {
                lua_pushnil(L);
                lua_rawseti(L, -2, slot);
            }
        }
        lua_pop(L, 1);
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "cpath");
    }
    lua_pop(L, 1);
    // An undocumented way to make userdata with a metatable of the script's choosing.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    ProtectMetatable(L, LUA_FILEHANDLE);
    lua_getglobal(L, "string");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &BoundedRep);
        lua_setfield(L, -2, "rep");
    }
    lua_pop(L, 1);
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &RefuseExit);
        lua_setfield(L, -2, "exit");
    }
    lua_pop(L, 1);
}

lua_State* NewBoundedState(SStateCounters& counters) {
    lua_State* L = lua_newstate(&BoundedAlloc, &counters);
    if (L != nullptr) SetHook(L, counters);
    return L;
}

void ApplyLimits(lua_State* L) {
    if (SStateCounters* counters = CountersOf(L)) SetHook(L, *counters);
}

bool LoadFile(lua_State* L, const std::string& path, std::string* error) {
    int status = 0;
    {
        CScriptRun run(L);
        status = luaL_loadfile(L, path.c_str());
        run.SetFailed(status != 0);
    }
    if (status == 0) return true;
    TakeError(L, error, "cannot load " + path);
    return false;
}

bool LoadText(lua_State* L, const std::string& text, const std::string& chunkName, std::string* error) {
    int status = 0;
    {
        CScriptRun run(L);
        status = luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
        run.SetFailed(status != 0);
    }
    if (status == 0) return true;
    TakeError(L, error, "cannot load " + chunkName);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Registered functions

void RaiseError(lua_State* L, const std::string& text) {
    luaL_error(L, "%s", text.c_str());
    std::abort();  // luaL_error does not return
}

}  // namespace vantor::ecu::lua
