// The `array` library: a userdata holding n signed 32-bit elements, indices 1..n.
#include <cmath>
#include <cstring>

#include "ApiSupport.h"
#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu {
namespace {

// Registry key of the metatable that ToArray compares against to tell arrays apart from other
// userdata.
constexpr const char* kArrayMetatable = "vantor.array";
// Largest array a script may create (64 MiB of elements).
constexpr std::size_t kMaxArrayElements = 16u * 1024u * 1024u;

// Each array is one userdata block: this header followed directly by count int32 elements.
struct SArrayHeader {
    std::size_t count;
};

std::int32_t* Elements(SArrayHeader* header) {
    // The elements start at the first byte after the header.
    return reinterpret_cast<std::int32_t*>(reinterpret_cast<unsigned char*>(header) + sizeof(SArrayHeader));
}

SArrayHeader* ToArray(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    // Both metatables are pushed and then popped together, so the stack is left as it was found.
    if (p == nullptr || !lua_getmetatable(L, idx)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, kArrayMetatable);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same ? static_cast<SArrayHeader*>(p) : nullptr;
}

SArrayHeader* CheckArray(lua_State* L) {
    SArrayHeader* a = ToArray(L, 1);
    luaL_argcheck(L, a != nullptr, 1, "`array' expected");
    return a;
}

std::int32_t* CheckElement(lua_State* L) {
    SArrayHeader* a = CheckArray(L);
    // The index is truncated and must lie in 1..count. For example, 2.7 becomes 2, which is
    // element 1 in zero-based terms, and 0 is refused.
    const double index = std::trunc(luaL_checknumber(L, 2));
    luaL_argcheck(L, index >= 1 && index <= static_cast<double>(a->count), 2, "index out of range");
    return &Elements(a)[static_cast<std::size_t>(index) - 1];
}

int ArrayNew(lua_State* L) {
    const double n = std::trunc(luaL_checknumber(L, 1));
    // Sizes from 0 to kMaxArrayElements are allowed, so an empty array can be created.
    luaL_argcheck(L, n >= 0 && n <= static_cast<double>(kMaxArrayElements), 1, "invalid size");
    PushNewArray(L, static_cast<std::size_t>(n));
    return 1;
}

int ArraySet(lua_State* L) {
    std::int32_t* element = CheckElement(L);
    const std::uint32_t value = api::ToU32(luaL_checknumber(L, 3));
    // The bits are copied into a signed slot. A value of 0xFFFFFFFF is stored as -1 and read back
    // by get as 4294967295.
    std::memcpy(element, &value, sizeof value);
    return 0;
}

int ArrayGet(lua_State* L) {
    std::int32_t* element = CheckElement(L);
    std::uint32_t value = 0;
    std::memcpy(&value, element, sizeof value);
    return api::PushU32(L, value);
}

int ArraySize(lua_State* L) {
    SArrayHeader* a = CheckArray(L);
    lua_pushnumber(L, static_cast<lua_Number>(a->count));
    return 1;
}

const luaL_Reg kArrayFunctions[] = {
    {"new", &ArrayNew}, {"set", &ArraySet}, {"get", &ArrayGet}, {"size", &ArraySize}, {nullptr, nullptr},
};

}  // namespace

// Gives 0 and nullptr for anything that is not an array. The pointer points into the userdata and
// is valid only while that value stays alive.
std::int32_t* ArrayElements(lua_State* L, int idx, std::size_t* count) {
    SArrayHeader* a = ToArray(L, idx);
    if (count != nullptr) *count = a != nullptr ? a->count : 0;
    return a != nullptr ? Elements(a) : nullptr;
}

std::int32_t* PushNewArray(lua_State* L, std::size_t count) {
    const std::size_t bytes = sizeof(SArrayHeader) + count * sizeof(std::int32_t);
    auto* a = static_cast<SArrayHeader*>(lua_newuserdata(L, bytes));
    a->count = count;
    // New arrays start zeroed.
    std::memset(Elements(a), 0, count * sizeof(std::int32_t));
    luaL_getmetatable(L, kArrayMetatable);
    lua_setmetatable(L, -2);
    return Elements(a);
}

namespace api {
void RegisterArrayLibrary(lua_State* L) {
    luaL_newmetatable(L, kArrayMetatable);
    lua_pop(L, 1);
    lua::ProtectMetatable(L, kArrayMetatable);
    // luaL_register leaves the library table on the stack, so it is popped to keep the stack
    // balanced.
    luaL_register(L, "array", kArrayFunctions);
    lua_pop(L, 1);
}
}  // namespace api

}  // namespace vantor::ecu
