#pragma once
// What the two programming commands read from the script folder's constants.lua, and how a file
// name says which kind of file it is.
#include <cstdint>
#include <optional>
#include <string>

struct lua_State;

namespace vantor::programming {

// Flash address used when constants.lua gives none.
inline constexpr std::uint32_t kDefaultProgramAddress = 0x70000;
// Bytes saved from the ECU when constants.lua has no ECUCALLENGTH.
inline constexpr std::uint32_t kDefaultEcuCalLength = 0x4000;

struct SProgrammingConstants {
    bool loadCalRam = false;                    // LOADCALRAM is the boolean true
    std::optional<std::uint32_t> progCalStart;  // PROGCALSTART
    std::optional<std::uint32_t> progFwStart;   // PROGFWSTART
    // LOADCALRAMSTART: where a calibration goes in RAM when LOADCALRAM asks for it (script
    // address); without it the fixed default address.
    std::optional<std::uint32_t> loadCalRamStart;
    std::optional<std::uint32_t> calTable;  // CALTABLE
    bool hasEcuCalLength = false;           // ECUCALLENGTH is a function
};

// Reads the globals of a state that has run constants.lua.
SProgrammingConstants ReadProgrammingConstants(lua_State* L);

// Calls ECUCALLENGTH: its number when it is a function that returns one within 1..maxLength,
// else the default (a script error is reported in error).
std::uint32_t EcuCalLength(lua_State* L, std::uint32_t maxLength, std::string* error);

// A firmware file is one whose name ends in ".bin", in any letter case; everything else
// (including "x.bin.cal") is a calibration.
bool IsFirmwareFile(const std::string& path);

}  // namespace vantor::programming
