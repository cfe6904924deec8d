// The gauge functions of a gauges page's Lua state. Each acts on the page its state belongs to;
// a call with another argument count than its own does nothing and returns nothing, and an index
// outside 0-31 is ignored (slots that NewGauge has not created yet are accepted).
#include <lua.hpp>

#include "vantor/live/gauges/GaugesPageModel.h"
#include "vantor/pages/PageFunction.h"

namespace vantor::live {

namespace {

using ecu::lua::ArgInt;
using ecu::lua::ArgNumber;
using ecu::lua::ArgText;

// body(gauge) for the gauge the first argument names, when the call has exactly `count` arguments.
template <typename Body>
int OnGauge(lua_State* L, int count, Body&& body) {
    return pages::WithPage<CGaugesPageModel>(L, [L, count, &body](CGaugesPageModel& page, int n) {
        if (n != count) return 0;
        if (CGauge* gauge = page.Gauges().Gauge(ArgInt(L, 1))) body(*gauge);
        return 0;
    });
}

int L_NewGauge(lua_State* L) {
    return pages::WithPage<CGaugesPageModel>(L, [L](CGaugesPageModel& page, int n) {
        if (n != 0) return 0;
        lua_pushinteger(L, page.Gauges().NewGauge());
        return 1;
    });
}

int L_SetName(lua_State* L) {
    return OnGauge(L, 2, [L](CGauge& g) { g.Look().name = ArgText(L, 2); });
}

int L_SetUnit(lua_State* L) {
    return OnGauge(L, 2, [L](CGauge& g) { g.Look().unit = ArgText(L, 2); });
}

int L_SetRange(lua_State* L) {
    return OnGauge(L, 3, [L](CGauge& g) { g.SetRange(ArgNumber(L, 2), ArgNumber(L, 3)); });
}

int L_SetRanges(lua_State* L) {
    return pages::WithPage<CGaugesPageModel>(L, [L](CGaugesPageModel& page, int n) {
        if (n != 5 && n != 7) return 0;
        CGauge* gauge = page.Gauges().Gauge(ArgInt(L, 1));
        if (gauge == nullptr) return 0;
        SGaugeLook& look = gauge->Look();
        if (n == 5) {
            look.red = {ArgNumber(L, 2), ArgNumber(L, 3)};
            look.yellow = {ArgNumber(L, 4), ArgNumber(L, 5)};
        } else {
            look.green = {ArgNumber(L, 2), ArgNumber(L, 3)};
            look.yellow = {ArgNumber(L, 4), ArgNumber(L, 5)};
            look.red = {ArgNumber(L, 6), ArgNumber(L, 7)};
        }
        return 0;
    });
}

int L_SetValueDecimals(lua_State* L) {
    return OnGauge(L, 2, [L](CGauge& g) { g.Look().valueDecimals = ArgInt(L, 2); });
}

int L_SetRangeDecimals(lua_State* L) {
    return OnGauge(L, 2, [L](CGauge& g) { g.Look().rangeDecimals = ArgInt(L, 2); });
}

int L_SetColours(lua_State* L) {
    // Eleven numbers, accepted and ignored: the dial keeps its own colours.
    return pages::WithPage<CGaugesPageModel>(L, [](CGaugesPageModel&, int) { return 0; });
}

int L_UpdateNeedle(lua_State* L) {
    return pages::WithPage<CGaugesPageModel>(L, [L](CGaugesPageModel& page, int n) {
        if (n != 2) return 0;
        page.Gauges().SetPending(ArgInt(L, 1), static_cast<float>(ArgNumber(L, 2)));
        return 0;
    });
}

}  // namespace

void CGaugesPageModel::RegisterPageFunctions(lua_State* L) {
    RegisterControlFunctions(L);
    static const luaL_Reg kFunctions[] = {
        {"NewGauge", L_NewGauge},
        {"SetName", L_SetName},
        {"SetRange", L_SetRange},
        {"SetRanges", L_SetRanges},
        {"SetValueDecimals", L_SetValueDecimals},
        {"SetRangeDecimals", L_SetRangeDecimals},
        {"SetColours", L_SetColours},
        {"SetUnit", L_SetUnit},
        {"UpdateNeedle", L_UpdateNeedle},
        {nullptr, nullptr},
    };
    for (const luaL_Reg* f = kFunctions; f->name != nullptr; ++f) lua_register(L, f->name, f->func);
}

}  // namespace vantor::live
