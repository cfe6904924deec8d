#pragma once
// The global script API: the `array` library, the global functions (in their fixed order) and
// the constants, registered into a Lua state. CScriptState does this for every new state;
// this header is for code that needs the pieces (names, array access) directly.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct lua_State;

namespace vantor::ecu {

struct SScriptContext;

// Stores ctx in the registry of L and registers array, the global functions and the
// constants, then the link library's RegisterLUAFunctions when it is bound.
void RegisterGlobalApi(lua_State* L, SScriptContext& ctx);

// The names of the global functions, in registration order.
const std::vector<std::string_view>& GlobalFunctionNames();

// The elements of the `array` value at index idx, or nullptr (count 0) when it is not one.
std::int32_t* ArrayElements(lua_State* L, int idx, std::size_t* count);
// Pushes a new array of count zero elements and returns its elements.
std::int32_t* PushNewArray(lua_State* L, std::size_t count);

}  // namespace vantor::ecu
