#pragma once
// What the gauge and scope page generators share: texts pasted between quotes in a Lua script and
// the write that replaces a page script only with one that loads.
#include <filesystem>
#include <string>
#include <string_view>

namespace vantor::live {

// The text as a Lua string literal with its double quotes: quotes, backslashes, line ends and other
// control bytes are escaped, so a page named `Fuel "hot"` still gives a script that loads.
std::string LuaQuoted(std::string_view text);

// Compiles the script (without running it) under the given chunk name. On failure returns false
// and Lua's message.
bool ScriptCompiles(std::string_view script, std::string_view chunkName, std::string* error = nullptr);

// Replaces the page script at path with script, atomically, only when it compiles. On failure the
// old script is untouched and error says why.
bool WritePageScript(const std::filesystem::path& path, std::string_view script,
                     std::string* error = nullptr);

}  // namespace vantor::live
