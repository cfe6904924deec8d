#pragma once
// Helpers shared by the global script functions (internal to the library). Argument reading, the
// number rule and the guard come from the binding layer.
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::ecu::api {

using lua::Guarded;
using lua::ToClamped;
using lua::ToU32;

inline std::uint32_t U32Arg(lua_State* L, int index) { return lua::ArgU32(L, index); }
inline int IntArg(lua_State* L, int index) { return lua::ArgInt(L, index); }
inline std::string TextArg(lua_State* L, int index) { return lua::ArgText(L, index); }
inline int Args(lua_State* L) { return lua::ArgCount(L); }

inline SScriptContext& Ctx(lua_State* L) { return CScriptState::Context(L); }

inline int PushU32(lua_State* L, std::uint32_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
}

inline int PushInt(lua_State* L, std::int64_t value) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
    return 1;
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
