#include "vantor/session/SessionConstants.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>

namespace vantor::session {

namespace {

std::optional<double> GlobalNumber(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    std::optional<double> value;
    if (lua_type(L, -1) == LUA_TNUMBER) value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

bool GlobalIsFunction(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const bool isFunction = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return isFunction;
}

// Area lengths come from a script: outside 0..kMaxAreaLength they keep their default.
void ReadLength(lua_State* L, const char* name, std::uint32_t& target) {
    const std::optional<double> value = GlobalNumber(L, name);
    if (!value || !std::isfinite(*value)) return;
    const double whole = std::trunc(*value);
    if (whole < 0 || whole > kMaxAreaLength) return;
    target = static_cast<std::uint32_t>(whole);
}

void ReadAddress(lua_State* L, const char* name, std::uint32_t& target) {
    if (const std::optional<double> value = GlobalNumber(L, name)) target = ScriptNumberToU32(*value);
}

}  // namespace

std::uint32_t ScriptNumberToU32(double value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(value);
    const double wrapped = std::fmod(whole, 4294967296.0);  // keeps the sign of whole
    const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
    return static_cast<std::uint32_t>(positive);
}

SSessionConstants ReadSessionConstants(lua_State* L) {
    SSessionConstants c;
    ReadLength(L, "TITLELENGTH", c.titleLength);
    ReadAddress(L, "TITLEOFFSET", c.titleOffset);
    if (const std::optional<double> value = GlobalNumber(L, "PASSWORD")) c.password = *value != 0;
    ReadLength(L, "PASSWORDLENGTH", c.passwordLength);
    ReadAddress(L, "PASSWORDOFFSET", c.passwordOffset);
    if (const std::optional<double> value = GlobalNumber(L, "CALTABLE"))
        c.calTable = ScriptNumberToU32(*value);
    c.hasGetEcuSoftwareId = GlobalIsFunction(L, "GetECUSoftwareID");
    c.hasGetScriptsSoftwareId = GlobalIsFunction(L, "GetScriptsSoftwareID");
    c.hasSaveEcu = GlobalIsFunction(L, "SaveECU");
    return c;
}

std::string AreaText(const std::uint8_t* bytes, std::size_t length) {
    if (bytes == nullptr) return {};
    const void* zero = std::memchr(bytes, 0, length);
    const std::size_t used =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) : length;
    return std::string(reinterpret_cast<const char*>(bytes), used);
}

std::string TitleField(const std::string& title) {
    constexpr std::size_t kWidth = 32;
    if (title.size() >= kWidth) return title;
    return std::string(kWidth - title.size(), ' ') + title;
}

}  // namespace vantor::session
