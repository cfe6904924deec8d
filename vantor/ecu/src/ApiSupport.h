#pragma once
// Helpers shared by the global script functions (internal to the library).
#include <cmath>
#include <cstdint>
#include <exception>
#include <lua.hpp>
#include <string>

#include "vantor/ecu/ScriptState.h"

namespace vantor::ecu::api {

// Truncation toward zero, then modulo 2^32 (addresses and 32-bit values). Non-numbers read 0.
inline std::uint32_t ToU32(double value) {
    if (!std::isfinite(value)) return 0;
    double m = std::fmod(std::trunc(value), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
}

// Truncation toward zero, clamped to [low, high] (values the functions clamp).
inline std::int64_t ToClamped(double value, std::int64_t low, std::int64_t high) {
    if (std::isnan(value)) return low < 0 && high > 0 ? 0 : low;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(low)) return low;
    if (t >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(t);
}

inline std::uint32_t U32Arg(lua_State* L, int index) { return ToU32(lua_tonumber(L, index)); }

inline int IntArg(lua_State* L, int index) {
    return static_cast<int>(ToClamped(lua_tonumber(L, index), INT32_MIN, INT32_MAX));
}

// Text of an argument: strings and numbers as Lua converts them, anything else empty.
inline std::string TextArg(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                           ? lua_tolstring(L, index, &length)
                           : nullptr;
    return text != nullptr ? std::string(text, length) : std::string();
}

inline int Args(lua_State* L) { return lua_gettop(L); }

inline SScriptContext& Ctx(lua_State* L) { return CScriptState::Context(L); }

inline int PushU32(lua_State* L, std::uint32_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

inline int PushInt(lua_State* L, std::int64_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

// Runs a function body; an exception of ours becomes a script error instead of unwinding
// through the interpreter. Lua's own errors are not std::exceptions and pass untouched.
template <int (*Body)(lua_State*)>
int Guarded(lua_State* L) {
    std::string message;
    try {
        return Body(L);
    } catch (const std::exception& e) {
        message = e.what();
    }
    return luaL_error(L, "%s", message.c_str());
}

// Registration of each group of functions (one function per group file).
struct SApiFunction {
    const char* name;
    lua_CFunction function;
};
const SApiFunction* MemoryFunctions(std::size_t* count);
const SApiFunction* HostFunctions(std::size_t* count);
const SApiFunction* TransferFunctions(std::size_t* count);
const SApiFunction* LoggerFunctions(std::size_t* count);
void RegisterArrayLibrary(lua_State* L);

}  // namespace vantor::ecu::api
