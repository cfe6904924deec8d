#pragma once
// What loading a calibration file needs from the script folder's constants.lua.
#include <cstdint>
#include <string>

struct lua_State;

#include "vantor/ecu/LuaBinding.h"

namespace vantor::ecu {

class CInterface;

// Runs constants.lua of the interface's script folder in a fresh script state, as opening a
// calibration file does before it reads the file (the script may set the byte order or the file
// base pointer the load then uses), and returns its SAVECALLENGTH. Errors in the script are
// ignored: what it set before the error stands, SAVECALLENGTH defaults to kDefaultSaveCalLength.
// A run stopped at the script bounds is a script error: shown in the status text and, when
// scriptError is given, handed back there.
std::uint32_t RunConstantsForLoad(CInterface& iface, std::string* scriptError = nullptr,
                                  const lua::SScriptLimits& limits = lua::SScriptLimits());

// SAVECALLENGTH of a state that has run constants.lua: kDefaultSaveCalLength when it is not a
// number, 0 when negative, at most kMaxImageLength.
std::uint32_t SaveCalLengthOf(lua_State* L);

}  // namespace vantor::ecu
