#pragma once
#include <cmath>
#include <lua.hpp>
#include <memory>

#include "EcuFixture.h"
#include "vantor/ecu/GlobalApi.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::ecu::test {

// A script state over the fixture's CInterface, settings, dialogs and main window.
class CScriptFixture : public CEcuFixture {
  protected:
    CScriptFixture() {
        ctx.iface = &iface;
        ctx.settings = &settings;
        ctx.ui = &ui;
        ctx.host = &host;
        ctx.scriptFolder = folder.string();
        state = std::make_unique<CScriptState>(ctx);
    }

    // Runs script text; returns the error message or "" on success.
    std::string Run(const std::string& text) {
        std::string error;
        if (!state->RunString(text, "=test", &error)) return error.empty() ? "failed" : error;
        return {};
    }
    // The value of a global after running text (nil reads as NaN).
    double Number(const std::string& global) {
        lua_getglobal(state->L(), global.c_str());
        const double value = lua_isnumber(state->L(), -1) ? lua_tonumber(state->L(), -1) : std::nan("");
        lua_pop(state->L(), 1);
        return value;
    }
    std::string TypeOf(const std::string& global) {
        lua_getglobal(state->L(), global.c_str());
        const std::string name = lua_typename(state->L(), lua_type(state->L(), -1));
        lua_pop(state->L(), 1);
        return name;
    }
    std::string Text(const std::string& global) {
        lua_getglobal(state->L(), global.c_str());
        std::size_t n = 0;
        const char* s = lua_tolstring(state->L(), -1, &n);
        std::string text = s != nullptr ? std::string(s, n) : std::string("<nil>");
        lua_pop(state->L(), 1);
        return text;
    }
    // Evaluates one expression and returns the number it gives.
    double Eval(const std::string& expression) {
        const std::string error = Run("__r = " + expression);
        EXPECT_EQ(error, "") << expression;
        return Number("__r");
    }

    SScriptContext ctx;
    std::unique_ptr<CScriptState> state;
};

}  // namespace vantor::ecu::test
