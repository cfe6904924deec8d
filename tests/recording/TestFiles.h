/*
 * Gives the recording tests a CTemporaryFolder constructed with "rectest" and SBytes, a
 * little-endian byte buffer. SBytes grows with zero fill up to whatever offset a field is written
 * at, so fixtures can be laid out at fixed offsets in any order. WriteFile and ReadFile move whole
 * byte vectors to and from disk, and FloatBits gives a float's bit pattern.
 */
#pragma once
// Helpers for the recording tests: a private temporary folder and a byte buffer filled field by field
// by hand, independent of the writer under test.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TemporaryFolder.h"

namespace testfiles {

class CTempFolder : public testsupport::CTemporaryFolder {
  public:
    CTempFolder() : CTemporaryFolder("rectest") {}
};

struct SBytes {
    std::vector<std::uint8_t> b;
    // Grows b with zeros until o + n fits. The pointer is only good until the next resize.
    std::uint8_t* At(std::size_t o, std::size_t n) {
        if (b.size() < o + n) b.resize(o + n, 0);
        return b.data() + o;
    }
    void u8(std::size_t o, std::uint8_t v) { *At(o, 1) = v; }
    void u16(std::size_t o, std::uint16_t v) {
        At(o, 2)[0] = v & 0xFF;
        // b[o + 1] exists because At has just sized the buffer for both bytes.
        b[o + 1] = v >> 8;
    }
    void u32(std::size_t o, std::uint32_t v) {
        std::uint8_t* p = At(o, 4);
        p[0] = v & 0xFF;
        p[1] = (v >> 8) & 0xFF;
        p[2] = (v >> 16) & 0xFF;
        p[3] = v >> 24;
    }
    void f32(std::size_t o, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(o, bits);
    }
    void text(std::size_t o, const std::string& s) { std::memcpy(At(o, s.size()), s.data(), s.size()); }
    // Only ever enlarges b, never shrinks it.
    void pad(std::size_t size) { At(0, size); }
};

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t FloatBits(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

}  // namespace testfiles
