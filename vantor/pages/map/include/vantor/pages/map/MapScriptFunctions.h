#pragma once
// The map page's own function table, registered into a map page's state after the global API and
// the control functions (so same-named global functions are replaced).
struct lua_State;

namespace vantor::pages {

void RegisterMapFunctions(lua_State* L);

}  // namespace vantor::pages
