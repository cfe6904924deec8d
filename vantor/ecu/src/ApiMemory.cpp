// Global script functions that read and write ECU memory and set up the access.
#include <vector>

#include "ApiSupport.h"
#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu::api {
namespace {

// Each script function checks this pointer for null and returns no result, so scripts run without
// an interface do nothing.
CInterface* Iface(lua_State* L) { return Ctx(L).iface; }

// Progress of a script block transfer: the main progress bar, with pending events let through.
ProgressFunction MainBarProgress(lua_State* L) {
    // With no host the function is empty, and the transfer runs without progress reports.
    IHostWindow* host = Ctx(L).host;
    if (host == nullptr) return {};
    // Each report clamps the count to INT32_MAX for the int progress bar, then pumps pending
    // messages. Other scripts can therefore run in the middle of a block transfer.
    return [host](std::uint32_t count) {
        host->SetProgressValue(static_cast<int>(std::min<std::uint32_t>(count, INT32_MAX)));
        host->PumpMessages();
    };
}

// Each reader takes exactly one argument, the address. The Get* names with unsigned results push
// the raw value, and their signed twins reinterpret the same bits.
int GetByteFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    return PushU32(L, Iface(L)->GetByte(U32Arg(L, 1)));
}

int GetCharFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    // The byte is read as int8, so 0xFF reaches the script as -1 and 0x7F as 127.
    return PushInt(L, static_cast<std::int8_t>(Iface(L)->GetByte(U32Arg(L, 1))));
}

int GetWordFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    return PushU32(L, Iface(L)->GetWord(U32Arg(L, 1)));
}

int GetShortFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    // The word is read as int16, so 0x8000 reaches the script as -32768.
    return PushInt(L, static_cast<std::int16_t>(Iface(L)->GetWord(U32Arg(L, 1))));
}

int GetDWordFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    return PushU32(L, Iface(L)->GetDWord(U32Arg(L, 1)));
}

int GetIntFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    // The dword is read as int32, so 0xFFFFFFFF reaches the script as -1.
    return PushInt(L, static_cast<std::int32_t>(Iface(L)->GetDWord(U32Arg(L, 1))));
}

// The second argument must be an array from the array library. Each element receives one byte
// (0..255), starting at the address, and nothing is returned to the script.
int GetBlockFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    std::size_t count = 0;
    // A value that is not an array, or an empty array, ends the call without any transfer.
    if (ArrayElements(L, 2, &count) == nullptr || count == 0) return 0;
    const std::uint32_t address = U32Arg(L, 1);
    // The progress bar counts one step per byte.
    if (Ctx(L).host != nullptr) Ctx(L).host->SetProgressRange(0, static_cast<int>(count));
    std::vector<std::uint8_t> bytes(count);
    const bool ok =
        Iface(L)->GetBlock(address, bytes.data(), static_cast<std::uint32_t>(count), MainBarProgress(L));
    // The progress callback may have run other scripts; look the array up again.
    std::size_t countNow = 0;
    // Pumping messages can run other scripts, so the pointer taken before the transfer is not
    // reused after it.
    std::int32_t* elements = ArrayElements(L, 2, &countNow);
    // A failed read leaves the array unchanged. The copy is bounded by both lengths, so it never
    // writes past the array found now.
    if (ok && elements != nullptr) {
        for (std::size_t i = 0; i < count && i < countNow; ++i) elements[i] = bytes[i];
    }
    return 0;
}

int SetByteFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    // The value is clamped to 0..255, so 300 writes 255.
    Iface(L)->SetByte(U32Arg(L, 1), static_cast<std::uint8_t>(lua::ArgClamped(L, 2, 0, 255)));
    return 0;
}

int SetCharFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    const std::int64_t value = lua::ArgClamped(L, 2, -127, 128);
    // The clamped value is stored as its low byte, so -1 writes 0xFF.
    Iface(L)->SetByte(U32Arg(L, 1), static_cast<std::uint8_t>(value & 0xFF));
    return 0;
}

int SetWordFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    // The value is clamped to 0..65535, so 70000 writes 65535.
    Iface(L)->SetWord(U32Arg(L, 1), static_cast<std::uint16_t>(lua::ArgClamped(L, 2, 0, 65535)));
    return 0;
}

int SetShortFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    const std::int64_t value = lua::ArgClamped(L, 2, -32767, 32768);
    // The clamped value is stored as its low 16 bits, so -2 writes 0xFFFE.
    Iface(L)->SetWord(U32Arg(L, 1), static_cast<std::uint16_t>(value & 0xFFFF));
    return 0;
}

// SetDWord and SetInt are the same function.
int SetDWordFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    // The value goes through the same 32-bit conversion as the address; it is not clamped.
    Iface(L)->SetDWord(U32Arg(L, 1), U32Arg(L, 2));
    return 0;
}

// Each array element is written as its low byte, so 0x1FF gives 0xFF and 256 gives 0. An empty
// array still calls SetBlock, with a length of zero.
int SetBlockFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    std::size_t count = 0;
    const std::int32_t* elements = ArrayElements(L, 2, &count);
    if (elements == nullptr) return 0;
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(elements[i] & 0xFF);
    Iface(L)->SetBlock(U32Arg(L, 1), bytes.data(), static_cast<std::uint32_t>(count), MainBarProgress(L));
    return 0;
}

int GetSTOffsetFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    return PushU32(L, Iface(L)->GetSTOffset());
}

int GetRAMStartFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    // The argument is cut to 16 bits before the call, so 0x10005 is passed as 5.
    return PushU32(L, Iface(L)->GetRAMStart(static_cast<std::uint16_t>(U32Arg(L, 1) & 0xFFFF)));
}

int GetStaticTableFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    return PushU32(L, Iface(L)->GetStaticTable(static_cast<std::uint16_t>(U32Arg(L, 1) & 0xFFFF)));
}

int SetMemSizeFn(lua_State* L) {
    // One or more arguments are accepted; only the first is used.
    if (Args(L) < 1 || Iface(L) == nullptr) return 0;
    Iface(L)->SetMemSize(U32Arg(L, 1));
    return 0;
}

int SetEndianFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    Iface(L)->SetEndian(U32Arg(L, 1));
    return 0;
}

int SetBasePtrFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    Iface(L)->SetBasePtr(U32Arg(L, 1));
    return 0;
}

int SetFileBasePtrFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    Iface(L)->SetFileBasePtr(U32Arg(L, 1));
    return 0;
}

int SetVerifyFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    // Any nonzero value turns verification on.
    Iface(L)->SetVerify(U32Arg(L, 1) != 0);
    return 0;
}

int GetVerifyFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    // The flag reaches the script as the number 1 or 0, not as a boolean.
    return PushInt(L, Iface(L)->GetVerify() ? 1 : 0);
}

int GetErrorFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    return PushInt(L, Iface(L)->GetError());
}

int AddMemoryRangeFn(lua_State* L) {
    if (Args(L) != 3 || Iface(L) == nullptr) return 0;
    // The three arguments are passed in order as unsigned 32-bit values.
    Iface(L)->AddMemoryRange(U32Arg(L, 1), U32Arg(L, 2), U32Arg(L, 3));
    return 0;
}

int ClearMemoryRangesFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    Iface(L)->ClearMemoryRanges();
    return 0;
}

// Script names are mapped to handlers, each wrapped in Guarded. GlobalApi registers them by
// searching these names, so a name that is renamed here must also be renamed in its order list.
const SApiFunction kFunctions[] = {
    {"GetByte", &Guarded<GetByteFn>},
    {"GetChar", &Guarded<GetCharFn>},
    {"GetWord", &Guarded<GetWordFn>},
    {"GetShort", &Guarded<GetShortFn>},
    {"GetDWord", &Guarded<GetDWordFn>},
    {"GetInt", &Guarded<GetIntFn>},
    {"GetBlock", &Guarded<GetBlockFn>},
    {"SetByte", &Guarded<SetByteFn>},
    {"SetChar", &Guarded<SetCharFn>},
    {"SetWord", &Guarded<SetWordFn>},
    {"SetShort", &Guarded<SetShortFn>},
    {"SetDWord", &Guarded<SetDWordFn>},
    {"SetInt", &Guarded<SetDWordFn>},
    {"SetBlock", &Guarded<SetBlockFn>},
    {"GetSTOffset", &Guarded<GetSTOffsetFn>},
    {"GetRAMStart", &Guarded<GetRAMStartFn>},
    {"GetStaticTable", &Guarded<GetStaticTableFn>},
    {"SetMemSize", &Guarded<SetMemSizeFn>},
    {"SetEndian", &Guarded<SetEndianFn>},
    {"SetBasePtr", &Guarded<SetBasePtrFn>},
    {"SetFileBasePtr", &Guarded<SetFileBasePtrFn>},
    {"SetVerify", &Guarded<SetVerifyFn>},
    {"GetVerify", &Guarded<GetVerifyFn>},
    {"GetError", &Guarded<GetErrorFn>},
    {"AddMemoryRange", &Guarded<AddMemoryRangeFn>},
    {"ClearMemoryRanges", &Guarded<ClearMemoryRangesFn>},
};

}  // namespace

// Writes the entry count and returns the static table, which lives for the whole program.
const SApiFunction* MemoryFunctions(std::size_t* count) {
    *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace vantor::ecu::api
