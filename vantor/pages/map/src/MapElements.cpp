/*
 * Converts between map cell values and their bytes in memory: elements of a given size in either
 * byte order, and raw doubles to 32-bit stored words.
 */
#include "vantor/pages/map/MapElements.h"

#include <cmath>

namespace vantor::pages {

// A nonzero endian makes bytes[0] the most significant byte: bytes 0x12, 0x34 give 0x1234, and
// with endian 0 they give 0x3412.
std::uint32_t DecodeElement(std::span<const std::uint8_t> bytes, int size, int endian) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const int index = endian != 0 ? i : size - 1 - i;
        value = (value << 8) | bytes[static_cast<std::size_t>(index)];
    }
    return value;
}

void EncodeElement(std::span<std::uint8_t> bytes, int size, int endian, std::uint32_t value) {
    for (int i = 0; i < size; ++i) {
        const int index = endian != 0 ? size - 1 - i : i;
        bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::uint32_t RawToStored(double raw) {
    if (!std::isfinite(raw)) return 0;
    const double nearest = std::nearbyint(raw);
    const double whole = std::fabs(raw - nearest) < 1e-6 ? nearest : std::trunc(raw);
    if (whole >= 4294967295.0) return 0xFFFFFFFFu;
    if (whole <= -2147483648.0) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
}

}  // namespace vantor::pages
