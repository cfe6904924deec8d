#include "vantor/ecu/LoadConstants.h"

#include <lua.hpp>

#include "vantor/ecu/HostWindow.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::ecu {

std::uint32_t SaveCalLengthOf(lua_State* L) {
    const std::optional<double> value = lua::GlobalNumber(L, "SAVECALLENGTH");
    if (!value) return kDefaultSaveCalLength;
    return static_cast<std::uint32_t>(lua::ToClamped(*value, 0, kMaxImageLength));
}

std::uint32_t RunConstantsForLoad(CInterface& iface, std::string* scriptError,
                                  const lua::SScriptLimits& limits) {
    SScriptContext context{&iface, &iface.Settings(), &iface.Ui(), &iface.Host(), iface.ScriptFolder()};
    context.limits = limits;
    CScriptState state(context);
    std::string error;
    // Ordinary errors are ignored as on every run of constants.lua; one stopped at the bound would
    // otherwise have frozen the load, so it is shown as the script error it is.
    if (!state.RunConstants(&error) && state.LimitReached()) {
        const std::string text = lua::ScriptErrorText("constants.lua", error);
        iface.Host().SetStatusText(text);
        if (scriptError != nullptr) *scriptError = text;
    }
    return SaveCalLengthOf(state.L());
}

}  // namespace vantor::ecu
