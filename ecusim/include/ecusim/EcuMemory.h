// The example ECU's memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ecusim/EcuMap.h"

namespace ecusim {

// Byte-addressed ECU memory with the example ECU's behaviour: flash is read-only to memory writes,
// live values are written only by the ECU itself, the save register copies the RAM calibration
// into its flash copy.
class CEcuMemory {
  public:
    CEcuMemory();

    std::uint32_t Size() const { return kMemorySize; }
    bool Contains(std::uint32_t address, std::uint32_t length) const;

    // Reads: nullopt when any byte lies outside memory. Multi-byte values are big-endian.
    std::optional<std::uint8_t> ReadByte(std::uint32_t address) const;
    std::optional<std::uint16_t> ReadWord(std::uint32_t address) const;
    std::optional<std::uint32_t> ReadDWord(std::uint32_t address) const;
    bool ReadBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length) const;

    // Writes as the ECU takes them from the bus: false (nothing written) outside memory; bytes in
    // flash and in the live-value area are ignored; the save register acts on 0x5A.
    bool WriteByte(std::uint32_t address, std::uint8_t value);
    bool WriteWord(std::uint32_t address, std::uint16_t value);
    bool WriteDWord(std::uint32_t address, std::uint32_t value);
    bool WriteBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length);

    // Direct access for setting up tests and for the ECU's own firmware (no write protection).
    void Poke(std::uint32_t address, const std::uint8_t* source, std::uint32_t length);
    void PokeByte(std::uint32_t address, std::uint8_t value);
    void PokeWord(std::uint32_t address, std::uint16_t value);
    void PokeDWord(std::uint32_t address, std::uint32_t value);

    // Live-value area (offsets from kLiveValues).
    void SetLiveU16(std::uint32_t offset, std::uint16_t value);
    void SetLiveS16(std::uint32_t offset, std::int16_t value);
    void SetLiveU8(std::uint32_t offset, std::uint8_t value);

    // How many times the save register copied the calibration.
    std::uint32_t SaveCount() const { return saveCount_; }

    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), kMemorySize}; }

  private:
    bool Writable(std::uint32_t address) const;
    void StoreByte(std::uint32_t address, std::uint8_t value);

    std::unique_ptr<std::uint8_t[]> bytes_;  // kMemorySize bytes
    std::uint32_t saveCount_ = 0;
};

}  // namespace ecusim
