#pragma once
// Table elements in memory: 1, 2 or 4 bytes, least significant first (INTEL, 0) or most
// significant first (MOTOROLA, 1).
#include <cstdint>
#include <span>

namespace vantor::pages {

inline int MapElementSize(int mapType) { return mapType == 1 ? 2 : mapType == 2 ? 4 : 1; }

std::uint32_t DecodeElement(std::span<const std::uint8_t> bytes, int size, int endian);
void EncodeElement(std::span<std::uint8_t> bytes, int size, int endian, std::uint32_t value);

// A raw value as stored: whole numbers a hair off from rounding noise snap to them, anything
// else keeps its integer part; negative values wrap into the element width (two's complement).
std::uint32_t RawToStored(double raw);

}  // namespace vantor::pages
