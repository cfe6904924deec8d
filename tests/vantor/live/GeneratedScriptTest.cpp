/*
 * Checks that LuaQuoted makes a one-line Lua string literal that Lua reads back as exactly the
 * original bytes. Checks that WritePageScript replaces a page script only when the new text loads
 * as Lua; otherwise it keeps the old file and names it in the error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <sstream>

#include "vantor/live/GeneratedScript.h"

namespace vantor::live {
namespace {

// Runs `return <literal>` in Lua and gives back the string it evaluates to.
std::string EvaluateLiteral(const std::string& literal) {
    // Each literal is evaluated in a new Lua state, which the unique_ptr closes on every return.
    std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    const std::string chunk = "return " + literal;
    if (luaL_loadbuffer(L.get(), chunk.data(), chunk.size(), "=t") != 0 || lua_pcall(L.get(), 0, 1, 0) != 0)
        return "<error: " + std::string(lua_tostring(L.get(), -1)) + ">";
    size_t n = 0;
    const char* s = lua_tolstring(L.get(), -1, &n);
    return std::string(s, n);
}

TEST(GeneratedScript, QuotedTextsReadBackAsTheSameBytes) {
    // The texts cover quotes, backslashes, CR LF, an embedded NUL, control characters, a byte
    // above 127 and the empty string. For each one, the literal must contain no newline.
    const std::vector<std::string> texts = {
        "Fuel",
        "Fuel \"hot\"",
        "back\\slash",
        "two\r\nlines",
        std::string("nul\0byte", 8),
        "bell\a7",
        "tab\there",
        "Latin-1 \xe9",
        "",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const std::string literal = LuaQuoted(text);
        EXPECT_EQ(literal.find('\n'), std::string::npos);
        EXPECT_EQ(EvaluateLiteral(literal), text);
    }
}

TEST(GeneratedScript, ReplacesThePageScriptOnlyWithOneThatLoads) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("genscript-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "Custom.lua";
    std::ofstream(path) << "function Name() return \"old\" end\n";

    std::string error;
    // An unterminated string fails to load, so the call fails, the error names Custom.lua, and the
    // old text is still in the file.
    EXPECT_FALSE(WritePageScript(path, "function Name() return \"broken end\n", &error));
    EXPECT_NE(error.find("Custom.lua"), std::string::npos) << error;
    std::stringstream kept;
    kept << std::ifstream(path).rdbuf();
    EXPECT_EQ(kept.str(), "function Name() return \"old\" end\n");

    // Reading the file in binary shows the CR LF line ends and the tab are written byte for byte.
    const std::string good = "function Name()\r\n\treturn " + LuaQuoted("Fuel \"hot\"") + "\r\nend\r\n";
    EXPECT_TRUE(WritePageScript(path, good, &error)) << error;
    std::stringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), good);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantor::live
