#pragma once
// Little-endian fields read out of a byte buffer by offset. Every read is bounds-checked: a field that
// does not lie wholly inside the buffer reads as zero and marks the reader as failed, so parsers check
// Ok() once instead of after every field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace recording {

class CByteReader {
  public:
    explicit CByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    std::size_t Size() const { return bytes_.size(); }
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::uint8_t U8(std::size_t offset) { return Check(offset, 1) ? bytes_[offset] : 0; }
    std::uint16_t U16(std::size_t offset) {
        if (!Check(offset, 2)) return 0;
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::int16_t I16(std::size_t offset) { return static_cast<std::int16_t>(U16(offset)); }
    std::uint32_t U32(std::size_t offset) {
        if (!Check(offset, 4)) return 0;
        return static_cast<std::uint32_t>(bytes_[offset]) |
               (static_cast<std::uint32_t>(bytes_[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(bytes_[offset + 3]) << 24);
    }
    std::int32_t I32(std::size_t offset) { return static_cast<std::int32_t>(U32(offset)); }
    float F32(std::size_t offset) {
        const std::uint32_t bits = U32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A fixed-width text field: up to the first NUL, at most width characters.
    std::string Text(std::size_t offset, std::size_t width) {
        if (!Check(offset, width)) return {};
        std::size_t n = 0;
        while (n < width && bytes_[offset + n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(bytes_.data() + offset), n);
    }

  private:
    bool Check(std::size_t offset, std::size_t count) {
        if (Has(offset, count)) return true;
        ok_ = false;
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    bool ok_ = true;
};

}  // namespace recording
