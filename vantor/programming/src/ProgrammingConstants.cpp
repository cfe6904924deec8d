/*
 * Reads the programming globals from the Lua state of a constants.lua run, and answers two
 * questions about files. One is how long the ECU's calibration is, taken from the script's
 * ECUCALLENGTH function within a bound the caller gives. The other is whether a path names a
 * firmware image by its .bin suffix. Unset number globals come back empty, so callers choose their
 * own defaults.
 */
#include "vantor/programming/ProgrammingConstants.h"

#include <cctype>
#include <cmath>

extern "C" {
#include <lua.h>
}

#include "vantor/ecu/LuaBinding.h"

namespace vantor::programming {

SProgrammingConstants ReadProgrammingConstants(lua_State* L) {
    SProgrammingConstants c;
    lua_getglobal(L, "LOADCALRAM");
    // Only a real boolean true turns it on; a number or string such as 1 leaves it false. The pop
    // balances lua_getglobal.
    c.loadCalRam = lua_isboolean(L, -1) && lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    c.progCalStart = ecu::lua::GlobalU32(L, "PROGCALSTART");
    c.progFwStart = ecu::lua::GlobalU32(L, "PROGFWSTART");
    c.loadCalRamStart = ecu::lua::GlobalU32(L, "LOADCALRAMSTART");
    c.calTable = ecu::lua::GlobalU32(L, "CALTABLE");
    c.hasEcuCalLength = ecu::lua::GlobalIsFunction(L, "ECUCALLENGTH");
    return c;
}

std::uint32_t EcuCalLength(lua_State* L, std::uint32_t maxLength, std::string* error) {
    // No function, or a call that does not succeed, gives kDefaultEcuCalLength.
    if (!ecu::lua::GlobalIsFunction(L, "ECUCALLENGTH")) return kDefaultEcuCalLength;
    if (!ecu::lua::CallGlobal(L, "ECUCALLENGTH", 0, 1, error)) return kDefaultEcuCalLength;
    std::uint32_t length = kDefaultEcuCalLength;
    // A non-number result, or a value outside 1..maxLength such as 0, NaN or maxLength+1, keeps
    // the default; a fraction such as 2.5 is truncated to 2.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const double value = lua_tonumber(L, -1);
        // A length the ECU cannot have is the script's mistake, not a reason to read gigabytes.
        if (std::isfinite(value) && value >= 1 && value <= maxLength)
            length = static_cast<std::uint32_t>(value);
    }
    // Pops the one result, whichever branch ran, so the stack is as it was before the call.
    lua_pop(L, 1);
    return length;
}

bool IsFirmwareFile(const std::string& path) {
    static constexpr char kSuffix[] = ".bin";
    constexpr std::size_t n = sizeof(kSuffix) - 1;
    // Compares the last four characters without regard to case: "CAL.BIN" matches, while
    // "a.bin.cal" and "bin" do not.
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(path[path.size() - n + i]);
        if (std::tolower(c) != kSuffix[i]) return false;
    }
    return true;
}

}  // namespace vantor::programming
