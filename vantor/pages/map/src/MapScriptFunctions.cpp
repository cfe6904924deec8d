/*
 * Registers the global Lua functions that map scripts call to set up and drive a map page. Each
 * one checks its argument count, finds the current CMapPageModel through WithPage and forwards to
 * the page's table, selection or ECU interface. Setters that change rows or columns also resize
 * the page's selection, so that both grids keep the same dimensions. Getters push one number and
 * return 1; setters return 0 results. GetBlock reads raw ECU memory into a Lua array and reports
 * progress through the page's host while it reads.
 */
#include "vantor/pages/map/MapScriptFunctions.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <string>
#include <vector>

#include "vantor/ecu/GlobalApi.h"
#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"
#include "vantor/pages/NumberFormat.h"
#include "vantor/pages/PageFunction.h"
#include "vantor/pages/map/MapElements.h"
#include "vantor/pages/map/MapPageModel.h"

namespace vantor::pages {

namespace {

using ecu::lua::ArgInt;
using ecu::lua::ArgNumber;
using ecu::lua::ArgText;
// Addresses: truncated toward zero, then taken modulo 2^32.
std::uint32_t ArgAddress(lua_State* L, int index) { return ecu::lua::ArgU32(L, index); }

// Runs body with the page when the call has one of the accepted argument counts. The binding
// layer's guard turns our exceptions into script errors.
template <typename Body>
int Call(lua_State* L, std::initializer_list<int> counts, Body body) {
    const int n = ecu::lua::ArgCount(L);
    bool accepted = false;
    for (const int count : counts) accepted = accepted || count == n;
    // A call with any other number of arguments is ignored: it returns no results and raises no
    // error, so the script carries on.
    if (!accepted) return 0;
    return WithPage<CMapPageModel>(L, body);
}

// Pushes one number and returns 1, the count of Lua results, so getters can end with return
// Push(...).
int Push(lua_State* L, double value) {
    lua_pushnumber(L, value);
    return 1;
}

int L_SetRows(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetRows(ArgInt(L, 1));
        // Uses the table's clamped row count rather than the raw argument, so the selection mask
        // matches the table. The resize also drops any current selection.
        p.Selection().Resize(p.Table().Rows(), p.Table().Columns());
        return 0;
    });
}
int L_SetColumns(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetColumns(ArgInt(L, 1));
        p.Selection().Resize(p.Table().Rows(), p.Table().Columns());
        return 0;
    });
}
int L_SetMapPtr(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        // Header sizes go back to their defaults before the new address is set, and the byte order
        // is captured only after the address has changed.
        p.Table().ResetSizes();
        p.Table().SetMapPtr(ArgAddress(L, 1));
        p.CaptureByteOrder();
        return 0;
    });
}
int L_GetMapPtr(lua_State* L) {
    return Call(L, {0}, [L](CMapPageModel& p, int) { return Push(L, p.Table().MapPtr()); });
}
int L_GetBasePtr(lua_State* L) {
    return Call(L, {0}, [L](CMapPageModel& p, int) { return Push(L, p.Interface().FileBasePtr()); });
}
int L_SetMapType(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetMapType(ArgInt(L, 1));
        return 0;
    });
}
int L_SetNumType(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetNumType(ArgInt(L, 1));
        return 0;
    });
}
int L_SetMin(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetMin(ArgNumber(L, 1));
        return 0;
    });
}
int L_SetMax(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetMax(ArgNumber(L, 1));
        return 0;
    });
}
int L_GetMin(lua_State* L) {
    return Call(L, {0}, [L](CMapPageModel& p, int) { return Push(L, p.Table().Min()); });
}
// Scripts written for this program rely on GetMax answering the lower limit.
int L_GetMax(lua_State* L) {
    return Call(L, {0}, [L](CMapPageModel& p, int) { return Push(L, p.Table().Min()); });
}
int L_SetColour(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        // Any non-zero number switches colour on; 0 switches it off.
        p.Table().SetColour(ArgNumber(L, 1) != 0.0);
        return 0;
    });
}
int L_SetMinRGB(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        // The address conversion keeps the colour as an unsigned 32-bit value, and widening it to
        // 64 bits keeps it positive: a script passing -1 gives 4294967295.
        p.Table().SetMinRGB(static_cast<std::int64_t>(ArgAddress(L, 1)));
        return 0;
    });
}
int L_SetMaxRGB(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetMaxRGB(static_cast<std::int64_t>(ArgAddress(L, 1)));
        return 0;
    });
}
int L_SetLabel(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetLabel(ArgText(L, 1));
        return 0;
    });
}
int L_SetTitle(lua_State* L) {
    return Call(L, {1}, [](CMapPageModel&, int) { return 0; });
}
int L_SetRowVal(lua_State* L) {
    return Call(L, {2}, [L](CMapPageModel& p, int) {
        p.Table().SetRowVal(ArgInt(L, 1), ArgNumber(L, 2));
        return 0;
    });
}
int L_SetColumnVal(lua_State* L) {
    return Call(L, {2}, [L](CMapPageModel& p, int) {
        p.Table().SetColumnVal(ArgInt(L, 1), ArgNumber(L, 2));
        return 0;
    });
}
int L_SetRowText(lua_State* L) {
    return Call(L, {2}, [L](CMapPageModel& p, int) {
        p.Table().SetRowText(ArgInt(L, 1), ArgText(L, 2));
        return 0;
    });
}
int L_SetColumnText(lua_State* L) {
    return Call(L, {2}, [L](CMapPageModel& p, int) {
        p.Table().SetColumnText(ArgInt(L, 1), ArgText(L, 2));
        return 0;
    });
}
int L_HideRow(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        // HideGridRow with true hides the row and with false (ShowRow) shows it again. Both go
        // through the page rather than straight to the table, as the column calls do.
        p.HideGridRow(ArgInt(L, 1), true);
        return 0;
    });
}
int L_ShowRow(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.HideGridRow(ArgInt(L, 1), false);
        return 0;
    });
}
int L_HideColumn(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.HideGridColumn(ArgInt(L, 1), true);
        return 0;
    });
}
int L_ShowColumn(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.HideGridColumn(ArgInt(L, 1), false);
        return 0;
    });
}
int L_SetValue(lua_State* L) {
    return Call(L, {3}, [L](CMapPageModel& p, int) {
        p.SetValue(ArgInt(L, 1), ArgInt(L, 2), ArgNumber(L, 3));
        return 0;
    });
}
int L_GetValue(lua_State* L) {
    return Call(L, {2},
                [L](CMapPageModel& p, int) { return Push(L, p.GetValue(ArgInt(L, 1), ArgInt(L, 2))); });
}
int L_SetAltValue(lua_State* L) {
    return Call(L, {3}, [L](CMapPageModel& p, int) {
        p.SetAltValue(ArgInt(L, 1), ArgInt(L, 2), ArgNumber(L, 3));
        return 0;
    });
}
int L_PlotBreakpoint(lua_State* L) {
    return Call(L, {2, 3}, [L](CMapPageModel& p, int n) {
        // A third argument is read only when n is 3; otherwise 0.0 is passed in its place.
        p.PlotBreakpoint(ArgNumber(L, 1), ArgNumber(L, 2), n == 3 ? ArgNumber(L, 3) : 0.0);
        return 0;
    });
}
int L_SetQuickMap(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.SetQuickMapFactor(ArgNumber(L, 1));
        return 0;
    });
}
int L_ResetSize(lua_State* L) {
    return Call(L, {0}, [](CMapPageModel& p, int) {
        p.Table().ResetSizes();
        // Unlike SetMapPtr, this also calls NotifyTableChanged after resetting the sizes.
        p.NotifyTableChanged();
        return 0;
    });
}
int L_ForceUpdateMap(lua_State* L) {
    return Call(L, {0}, [L](CMapPageModel& p, int) {
        // This only requests a read of the table; 1 is pushed whatever the read later does.
        p.RequestTableRead();
        return Push(L, 1);
    });
}
int L_SetReverseX(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        // Any non-zero number reverses the axis; 0 restores it. SetReverseY below works the same
        // way.
        p.Table().SetReverseX(ArgNumber(L, 1) != 0.0);
        return 0;
    });
}
int L_SetReverseY(lua_State* L) {
    return Call(L, {1}, [L](CMapPageModel& p, int) {
        p.Table().SetReverseY(ArgNumber(L, 1) != 0.0);
        return 0;
    });
}

// GetBlock(address, array): the array is checked before anything else, so its Lua error is raised
// outside our own code.
int L_GetBlock(lua_State* L) {
    // A wrong argument count returns no results without an error, as Call does.
    if (lua_gettop(L) != 2) return 0;
    std::size_t count = 0;
    if (ecu::ArrayElements(L, 2, &count) == nullptr) return luaL_error(L, "`array' expected");
    return WithPage<CMapPageModel>(L, [L, count](CMapPageModel& page, int) mutable -> int {
        // An empty array needs no read: nothing is fetched and no progress is shown.
        if (count == 0) return 0;
        const std::uint32_t address = ArgAddress(L, 1);
        // The element size follows the map type set by SetMapType.
        const int size = page.Table().ElementSize();
        // Bounded by what a table can hold: a script cannot make us allocate without limit.
        constexpr std::size_t kMaxElements = 1u << 20;
        // Example: a script passing a 3,000,000-element array with 2-byte elements reads only
        // 1,048,576 elements, that is 2,097,152 bytes.
        count = std::min(count, kMaxElements);
        std::vector<std::uint8_t> bytes(count * static_cast<std::size_t>(size));
        auto& iface = page.Interface();
        auto* host = page.Context().host;
        // The progress bar counts bytes: for 10 two-byte elements the range is 0 to 20. It is set
        // to the full 20 once the read returns, whether or not the read succeeded.
        host->SetProgressRange(0, static_cast<int>(bytes.size()));
        const bool ok =
            iface.GetBlock(address, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                           [host](std::uint32_t done) { host->SetProgressValue(static_cast<int>(done)); });
        host->SetProgressValue(static_cast<int>(bytes.size()));
        // After a failed read the array keeps its old contents.
        if (!ok) return 0;
        // The progress callback may have let other scripts run; look the array up again.
        std::size_t countNow = 0;
        std::int32_t* elements = ecu::ArrayElements(L, 2, &countNow);
        if (elements == nullptr) return 0;
        // The array may have shrunk meanwhile, so only as many elements as both it and the read
        // hold are written.
        count = std::min(count, countNow);
        const int endian = static_cast<int>(iface.Endian());
        for (std::size_t i = 0; i < count; ++i) {
            const auto* element = bytes.data() + i * static_cast<std::size_t>(size);
            // One-byte elements are copied as unsigned bytes, 0 to 255. Other sizes are decoded
            // with the byte order the interface reports.
            elements[i] = size == 1 ? element[0]
                                    : static_cast<std::int32_t>(DecodeElement(
                                          std::span<const std::uint8_t>(element, 2), 2, endian));
        }
        return 0;
    });
}

}  // namespace

void RegisterMapFunctions(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"SetRows", L_SetRows},         {"SetColumns", L_SetColumns},
        {"SetMapPtr", L_SetMapPtr},     {"GetMapPtr", L_GetMapPtr},
        {"GetBasePtr", L_GetBasePtr},   {"SetMapType", L_SetMapType},
        {"SetNumType", L_SetNumType},   {"SetMin", L_SetMin},
        {"SetMax", L_SetMax},           {"GetMin", L_GetMin},
        {"GetMax", L_GetMax},           {"SetColour", L_SetColour},
        {"SetMinRGB", L_SetMinRGB},     {"SetMaxRGB", L_SetMaxRGB},
        {"SetLabel", L_SetLabel},       {"SetTitle", L_SetTitle},
        {"SetRowVal", L_SetRowVal},     {"SetColumnVal", L_SetColumnVal},
        {"SetRowText", L_SetRowText},   {"SetColumnText", L_SetColumnText},
        {"HideRow", L_HideRow},         {"ShowRow", L_ShowRow},
        {"HideColumn", L_HideColumn},   {"ShowColumn", L_ShowColumn},
        {"SetValue", L_SetValue},       {"GetValue", L_GetValue},
        {"SetAltValue", L_SetAltValue}, {"PlotBreakpoint", L_PlotBreakpoint},
        {"SetQuickMap", L_SetQuickMap}, {"GetBlock", L_GetBlock},
        {"ResetSize", L_ResetSize},     {"ForceUpdateMap", L_ForceUpdateMap},
        {"SetReverseX", L_SetReverseX}, {"SetReverseY", L_SetReverseY},
    };
    // lua_register makes each function a Lua global under the listed name, replacing any global of
    // the same name.
    for (const auto& function : kFunctions) lua_register(L, function.name, function.func);
}

}  // namespace vantor::pages
