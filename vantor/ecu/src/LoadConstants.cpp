#include "vantor/ecu/LoadConstants.h"

#include <cmath>
#include <lua.hpp>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::ecu {

std::uint32_t SaveCalLengthOf(lua_State* L) {
    lua_getglobal(L, "SAVECALLENGTH");
    std::uint32_t length = kDefaultSaveCalLength;
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const double value = std::trunc(lua_tonumber(L, -1));
        if (!(value >= 0)) {
            length = 0;
        } else {
            length = value >= static_cast<double>(kMaxImageLength) ? kMaxImageLength
                                                                   : static_cast<std::uint32_t>(value);
        }
    }
    lua_pop(L, 1);
    return length;
}

std::uint32_t RunConstantsForLoad(CInterface& iface) {
    SScriptContext context{&iface, &iface.Settings(), &iface.Ui(), &iface.Host(), iface.ScriptFolder()};
    CScriptState state(context);
    state.RunConstants();
    return SaveCalLengthOf(state.L());
}

}  // namespace vantor::ecu
