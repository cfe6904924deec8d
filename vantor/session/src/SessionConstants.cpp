/*
 * Reads the session's settings from script globals, keeping the defaults for globals that are
 * missing or out of range. It also turns raw area bytes into text: the bytes up to the first zero,
 * and a title right-aligned in a field 32 wide.
 */
#include "vantor/session/SessionConstants.h"

#include <cstring>

#include "vantor/ecu/LuaBinding.h"

namespace vantor::session {

using ecu::lua::GlobalInteger;
using ecu::lua::GlobalIsFunction;
using ecu::lua::GlobalNumber;
using ecu::lua::GlobalU32;

SSessionConstants ReadSessionConstants(lua_State* L) {
    SSessionConstants c;
    // Area lengths come from a script: outside 0..kMaxAreaLength they keep their default.
    c.titleLength = static_cast<std::uint32_t>(
        GlobalInteger(L, "TITLELENGTH", 0, kMaxAreaLength).value_or(c.titleLength));
    c.titleOffset = GlobalU32(L, "TITLEOFFSET").value_or(c.titleOffset);
    // PASSWORD changes the default only when it is a number, and any nonzero value turns the
    // password check on.
    if (const std::optional<double> value = GlobalNumber(L, "PASSWORD")) c.password = *value != 0;
    c.passwordLength = static_cast<std::uint32_t>(
        GlobalInteger(L, "PASSWORDLENGTH", 0, kMaxAreaLength).value_or(c.passwordLength));
    c.passwordOffset = GlobalU32(L, "PASSWORDOFFSET").value_or(c.passwordOffset);
    // Stays empty when GlobalU32 gives no value, so no calibration table is assumed.
    c.calTable = GlobalU32(L, "CALTABLE");
    c.hasGetEcuSoftwareId = GlobalIsFunction(L, "GetECUSoftwareID");
    c.hasGetScriptsSoftwareId = GlobalIsFunction(L, "GetScriptsSoftwareID");
    c.hasSaveEcu = GlobalIsFunction(L, "SaveECU");
    return c;
}

std::string AreaText(const std::uint8_t* bytes, std::size_t length) {
    if (bytes == nullptr) return {};
    // With no zero byte the whole length is used; for example, bytes "AB\0C" with length 4 give
    // "AB".
    const void* zero = std::memchr(bytes, 0, length);
    const std::size_t used =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) : length;
    return std::string(reinterpret_cast<const char*>(bytes), used);
}

std::string TitleField(const std::string& title) {
    constexpr std::size_t kWidth = 32;
    // For example, "ECU7" gets 28 spaces in front, while 32 or more characters come back
    // unchanged.
    if (title.size() >= kWidth) return title;
    return std::string(kWidth - title.size(), ' ') + title;
}

}  // namespace vantor::session
