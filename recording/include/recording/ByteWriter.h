#pragma once
// Little-endian fields written into a byte buffer by offset. The buffer grows to hold every field
// written, so records are built field by field without casting packed structures.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace recording {

class CByteWriter {
  public:
    explicit CByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void U8(std::size_t offset, std::uint8_t v) { Room(offset, 1)[0] = v; }
    void U16(std::size_t offset, std::uint16_t v) {
        std::uint8_t* p = Room(offset, 2);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
    void I16(std::size_t offset, std::int16_t v) { U16(offset, static_cast<std::uint16_t>(v)); }
    void U32(std::size_t offset, std::uint32_t v) {
        std::uint8_t* p = Room(offset, 4);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void I32(std::size_t offset, std::int32_t v) { U32(offset, static_cast<std::uint32_t>(v)); }
    void F32(std::size_t offset, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(offset, bits);
    }
    // A fixed-width text field: the text cut to width, the rest filled with pad.
    void Text(std::size_t offset, std::size_t width, std::string_view text, char pad = '\0') {
        std::uint8_t* p = Room(offset, width);
        const std::size_t n = std::min(width, text.size());
        std::memcpy(p, text.data(), n);
        std::memset(p + n, static_cast<unsigned char>(pad), width - n);
    }
    void Zero(std::size_t offset, std::size_t count) { std::memset(Room(offset, count), 0, count); }

  private:
    std::uint8_t* Room(std::size_t offset, std::size_t count) {
        if (bytes_.size() < offset + count) bytes_.resize(offset + count, 0);
        return bytes_.data() + offset;
    }

    std::vector<std::uint8_t>& bytes_;
};

}  // namespace recording
