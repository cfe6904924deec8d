/*
 * Holds the simulated ECU's byte-addressed memory with two kinds of access. Read* and Write* serve
 * commands, with bounds checks and write rules. Poke* and SetLive* serve the simulator itself and
 * check only bounds. Multi-byte values are big-endian. Writes go byte by byte through StoreByte,
 * which refuses flash and the live values, and turns the save command in the save register into a
 * copy of the RAM calibration to its flash copy.
 */
#include "ecusim/EcuMemory.h"

#include <algorithm>
#include <cstring>

namespace ecusim {

namespace {
// The live values are the ECU's own outputs; the control registers at the end of that page are not.
constexpr std::uint32_t kLiveReadOnlyEnd = kControlRegisters;
}  // namespace

CEcuMemory::CEcuMemory() : bytes_(new std::uint8_t[kMemorySize]) {
    // One memset rather than a per-byte loop: boxes are made per test and per fuzz input.
    std::memset(bytes_.get(), 0, kMemorySize);
}

bool CEcuMemory::Contains(std::uint32_t address, std::uint32_t length) const {
    // Widened to 64 bits so address + length cannot wrap. For example, address 0xFFFFFFFF with
    // length 2 gives 0x100000001, which fails the test instead of wrapping to 1.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + length;
    return end <= kMemorySize;
}

std::optional<std::uint8_t> CEcuMemory::ReadByte(std::uint32_t address) const {
    if (!Contains(address, 1)) return std::nullopt;
    return bytes_[address];
}

std::optional<std::uint16_t> CEcuMemory::ReadWord(std::uint32_t address) const {
    if (!Contains(address, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((bytes_[address] << 8) | bytes_[address + 1]);
}

std::optional<std::uint32_t> CEcuMemory::ReadDWord(std::uint32_t address) const {
    if (!Contains(address, 4)) return std::nullopt;
    return (static_cast<std::uint32_t>(bytes_[address]) << 24) |
           (static_cast<std::uint32_t>(bytes_[address + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes_[address + 2]) << 8) | bytes_[address + 3];
}

bool CEcuMemory::ReadBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length) const {
    if (!Contains(address, length)) return false;
    // A zero length at an in-range address succeeds without touching destination.
    if (length != 0) std::memcpy(destination, bytes_.get() + address, length);
    return true;
}

bool CEcuMemory::Writable(std::uint32_t address) const {
    // Every address below the end of flash is refused, whatever lies before kFlashStart.
    if (address < kFlashStart + kFlashSize) return false;
    // Only the live values up to the control registers are read-only; the control registers that
    // follow them accept writes.
    if (address >= kLiveValues && address < kLiveReadOnlyEnd) return false;
    return true;
}

void CEcuMemory::StoreByte(std::uint32_t address, std::uint8_t value) {
    // Refused bytes are dropped silently, and the Write* callers still return true because they
    // check only bounds.
    if (!Writable(address)) return;
    // The save command itself is never stored; after the copy the register reads 0. Any other
    // value is stored as written.
    if (address == kSaveRegister && value == kSaveCommand) {
        // The ECU keeps its RAM calibration: copied into the flash copy, then the register clears.
        std::memcpy(bytes_.get() + kFlashCalibrationCopy, bytes_.get() + kRamCalibration, kCalibrationSize);
        ++saveCount_;
        bytes_[address] = 0;
        return;
    }
    bytes_[address] = value;
}

bool CEcuMemory::WriteByte(std::uint32_t address, std::uint8_t value) {
    if (!Contains(address, 1)) return false;
    StoreByte(address, value);
    return true;
}

bool CEcuMemory::WriteWord(std::uint32_t address, std::uint16_t value) {
    if (!Contains(address, 2)) return false;
    // Each byte is checked on its own, so a word straddling kControlRegisters - 1 and
    // kControlRegisters stores only its second byte.
    StoreByte(address, static_cast<std::uint8_t>(value >> 8));
    StoreByte(address + 1, static_cast<std::uint8_t>(value));
    return true;
}

bool CEcuMemory::WriteDWord(std::uint32_t address, std::uint32_t value) {
    if (!Contains(address, 4)) return false;
    for (int i = 0; i < 4; ++i)
        StoreByte(address + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(value >> (24 - 8 * i)));
    return true;
}

bool CEcuMemory::WriteBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length) {
    if (!Contains(address, length)) return false;
    // When the block writes the save command to the save register, the flash copy is taken at that
    // point, before the bytes after it are stored.
    for (std::uint32_t i = 0; i < length; ++i) StoreByte(address + i, source[i]);
    return true;
}

void CEcuMemory::Poke(std::uint32_t address, const std::uint8_t* source, std::uint32_t length) {
    // Out-of-range or empty pokes are dropped without reporting an error.
    if (!Contains(address, length) || length == 0) return;
    std::memcpy(bytes_.get() + address, source, length);
}

void CEcuMemory::PokeByte(std::uint32_t address, std::uint8_t value) { Poke(address, &value, 1); }

void CEcuMemory::PokeWord(std::uint32_t address, std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Poke(address, bytes, 2);
}

void CEcuMemory::PokeDWord(std::uint32_t address, std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                   static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Poke(address, bytes, 4);
}

void CEcuMemory::SetLiveU16(std::uint32_t offset, std::uint16_t value) {
    // Writes nothing if the word would run past the live values.
    if (offset + 2 <= kLiveValuesSize) PokeWord(kLiveValues + offset, value);
}

void CEcuMemory::SetLiveS16(std::uint32_t offset, std::int16_t value) {
    // The cast keeps the two's-complement bits, so -1 is stored as 0xFFFF.
    SetLiveU16(offset, static_cast<std::uint16_t>(value));
}

void CEcuMemory::SetLiveU8(std::uint32_t offset, std::uint8_t value) {
    if (offset < kLiveValuesSize) PokeByte(kLiveValues + offset, value);
}

}  // namespace ecusim
