// Registration of the global script API: array library, the global functions in their fixed
// order, the constants, then the link library's own functions.
#include "vantor/ecu/GlobalApi.h"

#include <stdexcept>
#include <string>

#include "ApiSupport.h"

namespace vantor::ecu {
namespace {

// Only the address of this variable is used, as a unique registry key for the script context; its
// value plays no part.
const char kContextKey = 0;

// Scripts get their functions registered in this order. Every name must exist in one of the
// groups, or RegisterGlobalApi throws.
const std::vector<std::string_view> kFunctionOrder = {
    "GetByte",
    "GetChar",
    "GetWord",
    "GetShort",
    "GetDWord",
    "GetInt",
    "GetBlock",
    "GetCANBaud",
    "SetCANBaud",
    "Disconnect",
    "ReceiveData",
    "ReceiveLoggerData",
    "DownloadAllLogFilesOverSerial",
    "DeleteAllLogFilesOverSerial",
    "GetADC",
    "GetRegStr",
    "GetRegVal",
    "SetRegStr",
    "SetRegVal",
    "LoadCAL",
    "LoadCALRAM",
    "SaveCAL",
    "CompareCAL",
    "DownloadLog",
    "SetByte",
    "SetChar",
    "SetWord",
    "SetShort",
    "SetDWord",
    "SetInt",
    "SetBlock",
    "GetSTOffset",
    "GetRAMStart",
    "GetStaticTable",
    "ProgBlock",
    "SetMemSize",
    "SetEndian",
    "SetBasePtr",
    "SetFileBasePtr",
    "SetVerify",
    "GetVerify",
    "GetError",
    "SetLogFolder",
    "GetLogFolder",
    "AddMemoryRange",
    "ClearMemoryRanges",
    "MessageBox",
    "Message",
    "ModalBox",
    "ModalBoxTimed",
    "ModalBoxTitle",
    "ModalBoxText",
    "ProgressRange",
    "ProgressValue",
    "Interpolate",
    "SetTracerParams",
    "SetTracerBkpts",
    "LabJackAvailable",
    "SetPageHelpText",
    "ResetLoggerConf",
    "SetLoggerHeader",
    "AddLoggerChannel",
    "ConfigureLogger",
    "SelectLoggerChannels",
    "StartLogging",
    "StopLogging",
};

struct SConstant {
    const char* name;
    int value;
};

// Each group of constants is its own enumeration, so the same value appears in several groups.
// MEMORY_RW is 24, which is MEMORY_READ (8) plus MEMORY_WRITE (16).
const SConstant kConstants[] = {
    {"NT_REAL", 0},
    {"NT_INTEGER", 1},
    {"NT_DOUBLE", 2},
    {"NT_HEX", 3},
    {"NT_BINARY", 4},
    {"NT_DEC1", 5},
    {"NT_DEC2", 6},
    {"NT_DEC3", 7},
    {"VN_BUTTON", 0},
    {"VN_RADIO", 1},
    {"VN_CHECK", 2},
    {"DEVUZUD_NO_ERROR", 0},
    {"DEVUZUD_FAILED_CONNECT", 1},
    {"DEVUZUD_FAILED_READ", 2},
    {"DEVUZUD_FAILED_WRITE", 3},
    {"DEVUZUD_FAILED_PROGRAM", 4},
    {"DEVUZUD_FAILED_BOUNDS", 5},
    {"DEVUZUD_FAILED_NOT_CONNECTED", 6},
    {"DEVUZUD_VERIFY_OFF", 7},
    {"BYTE", 0},
    {"WORD", 1},
    {"DWORD", 2},
    {"INTEL", 0},
    {"MOTOROLA", 1},
    {"MEMORY_READONLY", 2},
    {"MEMORY_READ", 8},
    {"MEMORY_WRITE", 16},
    {"MEMORY_RW", 24},
};

// Searches the memory, host, transfer and logger groups in that order and returns the first
// handler with the name.
lua_CFunction FindFunction(std::string_view name) {
    using Group = const api::SApiFunction* (*)(std::size_t*);
    for (Group group :
         {&api::MemoryFunctions, &api::HostFunctions, &api::TransferFunctions, &api::LoggerFunctions}) {
        std::size_t count = 0;
        const api::SApiFunction* functions = group(&count);
        for (std::size_t i = 0; i < count; ++i) {
            if (name == functions[i].name) return functions[i].function;
        }
    }
    return nullptr;
}

}  // namespace

void RegisterGlobalApi(lua_State* L, SScriptContext& ctx) {
    // The context is stored before anything else, because the handlers look it up through
    // CScriptState::Context.
    lua_pushlightuserdata(L, const_cast<char*>(&kContextKey));
    lua_pushlightuserdata(L, &ctx);
    lua_rawset(L, LUA_REGISTRYINDEX);

    api::RegisterArrayLibrary(L);
    for (std::string_view name : kFunctionOrder) {
        lua_CFunction function = FindFunction(name);
        // A name in the order list with no handler is treated as a program error and stops
        // registration.
        if (function == nullptr)
            throw std::logic_error("global script function missing: " + std::string(name));
        lua_register(L, std::string(name).c_str(), function);
    }
    for (const SConstant& constant : kConstants) {
        lua_pushnumber(L, constant.value);
        lua_setglobal(L, constant.name);
    }
    // The link library registers last, so a function it gives the same name as a global above
    // replaces that global.
    if (ctx.iface != nullptr && ctx.iface->Link().RegisterLUAFunctions)
        ctx.iface->Link().RegisterLUAFunctions(L);
}

// Returns the same list that sets the registration order.
const std::vector<std::string_view>& GlobalFunctionNames() { return kFunctionOrder; }

SScriptContext& CScriptState::Context(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kContextKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* ctx = static_cast<SScriptContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // A state that never went through RegisterGlobalApi has no context; any handler that runs on
    // it throws here.
    if (ctx == nullptr) throw std::logic_error("script state has no context");
    return *ctx;
}

}  // namespace vantor::ecu
