// A stand-in link library exporting only Start, Stop, GetByte and (unless built with
// MINIMAL_LINK_NO_BLOCK) GetBlock, with a fixed memory image: a title at 0, a password at 0x20
// and a software identity at 0x30. It has no write entry points, so writes cannot reach it.
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kMemorySize = 0x10000;

std::uint8_t MemoryByte(std::uint32_t address) {
    static const char kTitle[] = "MINIMAL TEST LINK";
    static const char kPassword[] = "opensesame";
    static const char kIdentity[] = "MIN-0001";
    if (address < 0x20) return address < sizeof kTitle - 1 ? static_cast<std::uint8_t>(kTitle[address]) : 0;
    if (address < 0x30) {
        const std::uint32_t i = address - 0x20;
        return i < sizeof kPassword - 1 ? static_cast<std::uint8_t>(kPassword[i]) : 0;
    }
    if (address < 0x40) {
        const std::uint32_t i = address - 0x30;
        return i < sizeof kIdentity - 1 ? static_cast<std::uint8_t>(kIdentity[i]) : 0;
    }
    return static_cast<std::uint8_t>((address * 7u) & 0xFFu);
}

bool g_started = false;

}  // namespace

#define LINK_EXPORT extern "C" __attribute__((visibility("default")))

LINK_EXPORT bool Start(std::uint8_t /*flag*/) {
    g_started = true;
    return true;
}

LINK_EXPORT bool Stop() {
    g_started = false;
    return true;
}

LINK_EXPORT std::uint8_t GetByte(std::uint32_t address) {
    return g_started && address < kMemorySize ? MemoryByte(address) : 0;
}

#ifndef MINIMAL_LINK_NO_BLOCK
LINK_EXPORT bool GetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                          void (*progress)(unsigned int)) {
    if (!g_started || destination == nullptr || address > kMemorySize || length > kMemorySize - address)
        return false;
    for (std::uint32_t i = 0; i < length; ++i) destination[i] = MemoryByte(address + i);
    if (progress != nullptr) progress(length);
    return true;
}
#endif
