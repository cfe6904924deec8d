/*
 * Shared tools for generated page scripts: LuaQuoted turns text into a literal that Lua 5.1 reads
 * back byte for byte. ScriptCompiles parses a script in a throwaway state without running it.
 * WritePageScript writes only after that check passes, handing the replacement to the atomic write
 * helper.
 */
#include "vantor/live/GeneratedScript.h"

#include <cstdio>
#include <lua.hpp>
#include <memory>

#include "common/SafeFile.h"

namespace vantor::live {

std::string LuaQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
                if (byte < 0x20 || byte == 0x7f) {
                    // Lua 5.1 reads up to three decimal digits; always writing three keeps a
                    // following digit out of the escape.
                    char escaped[8];
                    // For example, byte 1 followed by '5' becomes \0015. A short \1 would be read
                    // together with the 5 as \15.
                    std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(byte));
                    out += escaped;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

bool ScriptCompiles(std::string_view script, std::string_view chunkName, std::string* error) {
    // A plain state with the standard allocator and no global API suffices, because loading only
    // compiles and never runs the code.
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    if (!state) {
        if (error) *error = "not enough memory to check the script";
        return false;
    }
    // A chunk name starting with '=' makes Lua show the rest as given, so messages read
    // "name:line:" instead of quoting source text.
    const std::string name = "=" + std::string(chunkName);
    if (luaL_loadbuffer(state.get(), script.data(), script.size(), name.c_str()) != 0) {
        if (error) {
            const char* message = lua_tostring(state.get(), -1);
            *error = message ? message : "the script does not load";
        }
        return false;
    }
    return true;
}

bool WritePageScript(const std::filesystem::path& path, std::string_view script, std::string* error) {
    std::string why;
    // The file name is the chunk name, so the reported position names the page script.
    if (!ScriptCompiles(script, path.filename().string(), &why)) {
        if (error) *error = "The generated script does not load, nothing was written: " + why;
        return false;
    }
    return common::WriteFileAtomically(path, script, error);
}

}  // namespace vantor::live
