#pragma once
// The entry points of the ECU link library, bound by name at run time. Every slot may be
// empty: each caller tests its slot and falls back to the documented behaviour of a missing
// name. The library keeps its own serial port; buffers passed in belong to the caller and
// live for the call only.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

struct lua_State;

namespace vantor::ecu {

extern "C" {
// Called by the library as bytes (or frames) are transferred.
typedef void (*LinkProgressFn)(unsigned int count);

typedef void (*LinkClearFn)();
typedef bool (*LinkStartFn)(std::uint8_t flag);
typedef bool (*LinkStopFn)();
typedef std::uint8_t (*LinkGetByteFn)(std::uint32_t address);
typedef std::uint16_t (*LinkGetWordFn)(std::uint32_t address);
typedef std::uint32_t (*LinkGetDWordFn)(std::uint32_t address);
typedef std::uint32_t (*LinkGetSTOffsetFn)();
typedef std::uint32_t (*LinkGetRAMStartFn)(std::uint16_t index);
typedef std::uint32_t (*LinkGetStaticTableFn)(std::uint16_t index);
typedef bool (*LinkSetByteFn)(std::uint32_t address, std::uint8_t value);
typedef bool (*LinkSetWordFn)(std::uint32_t address, std::uint16_t value);
typedef bool (*LinkSetDWordFn)(std::uint32_t address, std::uint32_t value);
typedef bool (*LinkGetBlockFn)(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                               LinkProgressFn progress);
typedef bool (*LinkSetBlockFn)(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                               LinkProgressFn progress);
typedef bool (*LinkProgBlockFn)(std::uint32_t address, const std::uint8_t* data, std::uint32_t length,
                                LinkProgressFn progress);
typedef bool (*LinkProgFlashMemFn)(const std::uint8_t* items, std::uint32_t count, LinkProgressFn progress);
typedef bool (*LinkStartLoggingFn)();
typedef bool (*LinkStopLoggingFn)();
typedef bool (*LinkGetCANBaudFn)(char* buffer);  // at least 6 characters
typedef bool (*LinkSetCANBaudFn)(std::uint8_t code);
typedef void (*LinkSendDataFn)();  // looked up, never called
typedef std::int32_t (*LinkReceiveDataFn)(std::uint8_t selector, std::uint8_t count);
typedef std::int32_t (*LinkReceiveLoggerDataFn)(std::uint8_t query);
typedef bool (*LinkDownloadAllLogFilesOverSerialFn)();
typedef bool (*LinkDeleteAllLogFilesOverSerialFn)();
typedef std::uint16_t (*LinkGetADCFn)(std::uint8_t channel);
typedef void (*LinkEndianFn)(std::uint8_t flag);
typedef void (*LinkRegisterLUAFunctionsFn)(lua_State* L);
typedef void (*LinkSetErrorFn)(std::int32_t code);
typedef std::int32_t (*LinkGetErrorFn)();
typedef void (*LinkSetVerifyFn)(std::uint8_t flag);
}

// One slot per exported name, in the order the names are looked up.
struct SLinkFunctions {
    LinkClearFn Clear = nullptr;
    LinkStartFn Start = nullptr;
    LinkStopFn Stop = nullptr;
    LinkGetByteFn GetByte = nullptr;
    LinkGetWordFn GetWord = nullptr;
    LinkGetDWordFn GetDWord = nullptr;
    LinkGetSTOffsetFn GetSTOffset = nullptr;
    LinkGetRAMStartFn GetRAMStart = nullptr;
    LinkGetStaticTableFn GetStaticTable = nullptr;
    LinkSetByteFn SetByte = nullptr;
    LinkSetWordFn SetWord = nullptr;
    LinkSetDWordFn SetDWord = nullptr;
    LinkGetBlockFn GetBlock = nullptr;
    LinkSetBlockFn SetBlock = nullptr;
    LinkProgBlockFn ProgBlock = nullptr;
    LinkProgFlashMemFn ProgFlashMem = nullptr;
    LinkStartLoggingFn StartLogging = nullptr;
    LinkStopLoggingFn StopLogging = nullptr;
    LinkGetCANBaudFn GetCANBaud = nullptr;
    LinkSetCANBaudFn SetCANBaud = nullptr;
    LinkSendDataFn SendData = nullptr;
    LinkReceiveDataFn ReceiveData = nullptr;
    LinkReceiveLoggerDataFn ReceiveLoggerData = nullptr;
    LinkDownloadAllLogFilesOverSerialFn DownloadAllLogFilesOverSerial = nullptr;
    LinkDeleteAllLogFilesOverSerialFn DeleteAllLogFilesOverSerial = nullptr;
    LinkGetADCFn GetADC = nullptr;
    LinkEndianFn Endian = nullptr;
    LinkRegisterLUAFunctionsFn RegisterLUAFunctions = nullptr;
    LinkSetErrorFn SetError = nullptr;
    LinkGetErrorFn GetError = nullptr;
    LinkSetVerifyFn SetVerify = nullptr;
};

inline constexpr std::size_t kLinkFunctionCount = 31;

// The exported names, in lookup order (the order of the members above).
inline constexpr std::array<std::string_view, kLinkFunctionCount> kLinkFunctionNames = {
    "Clear",
    "Start",
    "Stop",
    "GetByte",
    "GetWord",
    "GetDWord",
    "GetSTOffset",
    "GetRAMStart",
    "GetStaticTable",
    "SetByte",
    "SetWord",
    "SetDWord",
    "GetBlock",
    "SetBlock",
    "ProgBlock",
    "ProgFlashMem",
    "StartLogging",
    "StopLogging",
    "GetCANBaud",
    "SetCANBaud",
    "SendData",
    "ReceiveData",
    "ReceiveLoggerData",
    "DownloadAllLogFilesOverSerial",
    "DeleteAllLogFilesOverSerial",
    "GetADC",
    "Endian",
    "RegisterLUAFunctions",
    "SetError",
    "GetError",
    "SetVerify",
};

// Stores address (may be null) in the slot named name. False when no slot has that name.
bool AssignLinkFunction(SLinkFunctions& functions, std::string_view name, void* address);

// Looks up every name in order through lookup (e.g. a dlsym wrapper) and fills the slots;
// a name the lookup answers null for leaves its slot empty.
SLinkFunctions BindLinkFunctions(const std::function<void*(const char* name)>& lookup);

// Number of slots that hold an entry point.
std::size_t CountBoundLinkFunctions(const SLinkFunctions& functions);

}  // namespace vantor::ecu
