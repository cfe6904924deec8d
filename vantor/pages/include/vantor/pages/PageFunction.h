#pragma once
// The frame of every page function registered with a page state: the page of the right kind the
// state belongs to, the argument count, and the binding layer's guard around the body.
#include "vantor/ecu/LuaBinding.h"
#include "vantor/pages/PageModel.h"

namespace vantor::pages {

// Runs body(page, argument count) when the state belongs to a page of kind Model; returns 0
// (no results) otherwise. A C++ exception in body becomes a script error.
template <typename Model, typename Body>
int WithPage(lua_State* L, Body&& body) {
    return ecu::lua::Guard(L, [L, &body]() -> int {
        auto* page = dynamic_cast<Model*>(CPageModel::FromState(L));
        if (page == nullptr) return 0;
        return body(*page, ecu::lua::ArgCount(L));
    });
}

}  // namespace vantor::pages
