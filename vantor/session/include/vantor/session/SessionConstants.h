#pragma once
// The globals of constants.lua that connecting, the title read and SaveECU rely on.
#include <cstdint>
#include <optional>
#include <string>

struct lua_State;

namespace vantor::session {

// Longest title or password area read; a larger (or negative) length counts as not given.
inline constexpr std::uint32_t kMaxAreaLength = 4096;

struct SSessionConstants {
    std::uint32_t titleLength = 32;
    std::uint32_t titleOffset = 0;
    bool password = false;
    std::uint32_t passwordLength = 16;
    std::uint32_t passwordOffset = 0;
    std::optional<std::uint32_t> calTable;
    bool hasGetEcuSoftwareId = false;
    bool hasGetScriptsSoftwareId = false;
    bool hasSaveEcu = false;
};

// Reads the globals of L; a global that is not a number keeps its default.
SSessionConstants ReadSessionConstants(lua_State* L);

// The text of a zero-padded area: the bytes up to the first zero.
std::string AreaText(const std::uint8_t* bytes, std::size_t length);

// A title right-aligned in a field of 32 characters (longer titles are kept whole).
std::string TitleField(const std::string& title);

}  // namespace vantor::session
