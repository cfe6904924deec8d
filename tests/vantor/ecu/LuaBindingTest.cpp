// The binding layer between the program and its Lua states: the number rule, the readers of
// globals, the guard of registered functions and the bounds of a state.
#include <limits>
#include <stdexcept>

#include "ScriptFixture.h"
#include "vantor/ecu/LuaBinding.h"

namespace vantor::ecu::test {
namespace {

namespace lb = vantor::ecu::lua;

TEST(VantorEcuLuaNumbers, OneRuleForEveryScriptNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct SCase {
        double value;
        std::uint32_t u32;
        int asInt;
    };
    const SCase cases[] = {
        {7.9, 7u, 7},
        {-7.9, 0xFFFFFFF9u, -7},
        {-1, 0xFFFFFFFFu, -1},
        {4294967296.0 + 5, 5u, std::numeric_limits<int>::max()},
        {1e30, 0u /* fmod of a huge even number */, std::numeric_limits<int>::max()},
        {-1e30, 0u, std::numeric_limits<int>::min()},
        {nan, 0u, 0},
        {inf, 0u, std::numeric_limits<int>::max()},
        {-inf, 0u, std::numeric_limits<int>::min()},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(lb::ToU32(c.value), c.u32) << c.value;
        EXPECT_EQ(lb::ToInt(c.value), c.asInt) << c.value;
    }
    EXPECT_EQ(lb::ToClamped(300, 0, 255), 255);
    EXPECT_EQ(lb::ToClamped(-5, 0, 255), 0);
    EXPECT_EQ(lb::ToClamped(nan, 1, 2), 1);
    EXPECT_EQ(lb::ToClamped(nan, -127, 128), 0);
    // Values taken from globals: outside the range they count as not given.
    EXPECT_EQ(lb::ToIntegerWithin(4096.9, 0, 4096), 4096);
    EXPECT_EQ(lb::ToIntegerWithin(4097, 0, 4096), std::nullopt);
    EXPECT_EQ(lb::ToIntegerWithin(-0.5, 0, 4096), 0);
    EXPECT_EQ(lb::ToIntegerWithin(-1, 0, 4096), std::nullopt);
    EXPECT_EQ(lb::ToIntegerWithin(nan, 0, 4096), std::nullopt);
}

using VantorEcuLuaBinding = CScriptFixture;

TEST_F(VantorEcuLuaBinding, GlobalsAreReadByTypeWithOneRangeRule) {
    ASSERT_EQ(Run("N = 20.7 BIG = 1e12 NEG = -1 S = 'text' NUMTEXT = '12' T = {} function F() end"), "");
    lua_State* L = state->L();
    EXPECT_EQ(lb::GlobalNumber(L, "N"), 20.7);
    EXPECT_EQ(lb::GlobalNumber(L, "NUMTEXT"), std::nullopt);  // a text is not a number
    EXPECT_EQ(lb::GlobalNumber(L, "MISSING"), std::nullopt);
    EXPECT_EQ(lb::GlobalInteger(L, "N", 0, 1024), 20);
    EXPECT_EQ(lb::GlobalInteger(L, "BIG", 0, 1024), std::nullopt);
    EXPECT_EQ(lb::GlobalInteger(L, "NEG", 0, 1024), std::nullopt);
    EXPECT_EQ(lb::GlobalU32(L, "NEG"), 0xFFFFFFFFu);
    EXPECT_EQ(lb::GlobalText(L, "S"), "text");
    EXPECT_EQ(lb::GlobalText(L, "N"), "20.7");
    EXPECT_EQ(lb::GlobalText(L, "T"), std::nullopt);
    EXPECT_TRUE(lb::GlobalIsFunction(L, "F"));
    EXPECT_FALSE(lb::GlobalIsFunction(L, "S"));
    EXPECT_EQ(lua_gettop(L), 0);
}

int ThrowingFunction(lua_State* L) {
    const std::string what = lb::ArgText(L, 1);
    if (what == "runtime") throw std::runtime_error("the table is full");
    if (what == "memory") throw std::bad_alloc();
    lua_pushinteger(L, 7);
    return 1;
}

TEST_F(VantorEcuLuaBinding, ExceptionsOfRegisteredFunctionsBecomeScriptErrors) {
    lua_register(state->L(), "Throwing", &lb::Guarded<&ThrowingFunction>);
    // A script error with the calling line, which the script may catch like any other.
    EXPECT_EQ(Run("x = Throwing('none')\nThrowing('runtime')"), "test:2: the table is full");
    EXPECT_EQ(Number("x"), 7);
    EXPECT_EQ(Run("ok, message = pcall(Throwing, 'memory') ok = tostring(ok)"), "");
    EXPECT_EQ(Text("ok"), "false");
    EXPECT_EQ(Text("message"), "not enough memory");
    // Lua's own errors pass through the guard untouched.
    EXPECT_EQ(Run("local a = array.new(1)\narray.get(a, 2)"),
              "test:2: bad argument #2 to 'get' (index out of range)");
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(VantorEcuLuaBinding, CallsReportFileAndLineAndLeaveTheStackClean) {
    ASSERT_EQ(Run("function Name() return 'Idle' end\nfunction Broken() local t = nil\nreturn t.x end\n"
                  "function Table() return {} end"),
              "");
    std::string error;
    EXPECT_EQ(lb::CallGlobalForText(state->L(), "Name", &error), "Idle");
    EXPECT_EQ(lb::CallGlobalForText(state->L(), "Broken", &error), std::nullopt);
    EXPECT_EQ(error, "test:3: attempt to index local 't' (a nil value)");
    EXPECT_EQ(lb::CallGlobalForText(state->L(), "Table", &error), std::nullopt);
    EXPECT_EQ(error, "Table did not return a text");
    lua_pushnumber(state->L(), 1);
    EXPECT_FALSE(lb::CallGlobal(state->L(), "Missing", 1, 0, &error));
    EXPECT_EQ(error, "Missing is not a function");
    EXPECT_EQ(lb::ScriptErrorText("Update", error), "Script error in Update: Missing is not a function");
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST(VantorEcuLuaLimits, DefaultsBoundEveryState) {
    const lb::SScriptLimits defaults;
    EXPECT_EQ(defaults.instructionsPerCall, 200'000'000);
    EXPECT_EQ(defaults.memoryBytes, 256u * 1024u * 1024u);
    EXPECT_EQ(SScriptContext().limits.instructionsPerCall, defaults.instructionsPerCall);
    EXPECT_EQ(SScriptContext().limits.memoryBytes, defaults.memoryBytes);
}

TEST_F(VantorEcuLuaBinding, StatesTakeTheirBoundsFromTheContext) {
    ctx.limits.instructionsPerCall = 20000;
    ctx.limits.memoryBytes = 4u * 1024u * 1024u;
    CScriptState bounded(ctx);
    std::string error;
    EXPECT_FALSE(bounded.RunString("while true do end", "=loop", &error));
    EXPECT_EQ(error, "loop:1: instruction limit reached");
    EXPECT_TRUE(bounded.LimitReached());
    bounded.SetInstructionLimit(0);
    EXPECT_FALSE(bounded.RunString("local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 64) .. i end",
                                   "=hog", &error));
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
    EXPECT_TRUE(bounded.LimitReached());
    // An ordinary error is no overrun, and the state is usable after both.
    EXPECT_FALSE(bounded.RunString("error('plain')", "=plain", &error));
    EXPECT_EQ(error, "plain:1: plain");
    EXPECT_FALSE(bounded.LimitReached());
    EXPECT_TRUE(bounded.RunString("y = string.rep('y', 100000)", "=after", &error)) << error;
}

TEST_F(VantorEcuLuaBinding, ScriptsCannotCatchTheirWayPastTheBound) {
    state->SetInstructionLimit(20000);
    EXPECT_NE(
        Run("while true do pcall(function() while true do end end) end").find("instruction limit reached"),
        std::string::npos);
    EXPECT_NE(Run("local co = coroutine.wrap(function() while true do end end)\n"
                  "while true do pcall(co) end")
                  .find("instruction limit reached"),
              std::string::npos);
    EXPECT_EQ(Run("n = 0 for i = 1, 1000 do n = n + i end"), "");
    EXPECT_EQ(Number("n"), 500500);
}

// A host function that lets events through (a progress callback, say) may run another call of the
// same state; that call has its own bound and is charged to the call around it.
int NestedCall(lua_State* L) {
    std::string error;
    lua_pushnumber(L, 1);
    if (!lb::CallGlobal(L, "Inner", 1, 0, &error)) lb::RaiseError(L, error);
    return 0;
}

TEST_F(VantorEcuLuaBinding, NestedCallsCannotHandTheCallAroundThemAFreshCount) {
    state->SetInstructionLimit(20000);
    lua_register(state->L(), "Nested", &lb::Guarded<&NestedCall>);
    for (const char* inner : {"function Inner(n) inner = inner + n end",
                              "function Inner(n) for i = 1, 1500 do end inner = inner + n end"}) {
        ASSERT_EQ(Run(std::string("inner = 0 ") + inner), "");
        // The outer call never ends by itself.
        const std::string error = Run("while true do Nested() end");
        EXPECT_NE(error.find("instruction limit reached"), std::string::npos) << inner << ": " << error;
        EXPECT_GT(Number("inner"), 0) << inner;
        EXPECT_EQ(Run("for k = 1, 2 do Nested() end"), "") << inner;
    }
    // A nested call past its own bound fails inside the call around it.
    ASSERT_EQ(Run("function Inner(n) while true do end end"), "");
    EXPECT_NE(Run("Nested()").find("instruction limit reached"), std::string::npos);
}

// The standard libraries hand a script ways around its bounds: a hook it can switch off, finalizers
// that run with hooks off, the registry and the environments of library objects, native code
// loading and ending the process. Each of these must end as a script error, and the state must
// stay usable afterwards.
TEST_F(VantorEcuLuaBinding, ScriptsCannotSwitchOffTheirBoundsOrReachTheProgram) {
    state->SetInstructionLimit(20000);
    const char* const escapes[] = {
        "debug.sethook() while true do end",
        "debug.sethook(function() end, '', 0) while true do end",
        "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
        "collectgarbage()",
        "getmetatable(array.new(1)).__gc = function() while true do end end collectgarbage()",
        "debug.getmetatable(array.new(1)).__gc = function() while true do end end collectgarbage()",
        "getmetatable(io.stdout).__gc = function() while true do end end",
        "debug.getregistry()['vantor.array'] = getmetatable(io.stdout) array.set(io.stdout, 100000, 5)",
        "debug.getfenv(io.stdout).__close = function() end io.stdout:close()",
        "debug.setupvalue(coroutine.wrap(function() end), 1, 5)",
        "package.loadlib('libc.so.6', 'abort')()",
        "os.exit(3)",
    };
    for (const char* escape : escapes) {
        EXPECT_NE(Run(escape), "") << escape;
        EXPECT_EQ(Run("collectgarbage() y = 1"), "") << escape;
    }
    // What error handlers use stays.
    EXPECT_EQ(Run("ok, trace = xpcall(function() error('deep') end, debug.traceback)"), "");
    EXPECT_NE(Text("trace").find("deep"), std::string::npos) << Text("trace");
    EXPECT_EQ(Run("info = debug.getinfo(1, 'l').currentline"), "");
    EXPECT_EQ(Number("info"), 1);
}

// A library function that loops inside itself runs no instruction: the repetitions of string.rep
// count against the bound, so that repeating an empty text billions of times cannot stall a call.
TEST_F(VantorEcuLuaBinding, RepetitionsOfStringRepCountAgainstTheBound) {
    state->SetInstructionLimit(20000);
    EXPECT_NE(Run("for i = 1, 1000 do string.rep('', 1e6) end").find("instruction limit reached"),
              std::string::npos);
    EXPECT_EQ(Run("s = ('ab'):rep(3) .. string.rep('c', 2) .. string.rep('d', 0) .. string.rep('e', -1)"),
              "");
    EXPECT_EQ(Text("s"), "abababcc");
    EXPECT_NE(Run("string.rep('x')").find("bad argument #2 to 'rep'"), std::string::npos);
}

}  // namespace
}  // namespace vantor::ecu::test
