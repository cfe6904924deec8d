#pragma once
// Logger memory images for the download tests: a flat memory at script addresses, with helpers that
// lay out the control block, channel records, header block and ring as the ECU keeps them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vantor/logread/LoggerDownload.h"
#include "vantor/logread/LoggerImage.h"

namespace vantor::logread::test {

inline constexpr std::uint32_t kControl = 0x100;
inline constexpr std::uint32_t kChannels = 0x200;
inline constexpr std::uint32_t kHeader = 0x1000;
inline constexpr std::uint32_t kRing = 0x10000;
// The ring's own addresses in the control block (the ECU's, not the script's).
inline constexpr std::uint32_t kEcuRing = 0x00500000;

class CFakeLoggerMemory final : public ILoggerMemory {
  public:
    CFakeLoggerMemory() : bytes(kRing + kRingMax, 0) {}

    bool Read(std::uint32_t address, std::uint8_t* out, std::uint32_t length,
              const std::function<void(std::uint32_t)>& progress) override {
        ++reads;
        if (onRead) onRead();
        if (address == failAt || std::uint64_t{address} + length > bytes.size()) return false;
        // In pieces, as the link library reads.
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t n = std::min<std::uint32_t>(4096, length - done);
            std::memcpy(out + done, bytes.data() + address + done, n);
            done += n;
            if (progress) progress(done);
        }
        return true;
    }
    void SetProgressRange(int low, int high) override { range = {low, high}; }
    void SetProgressValue(int value) override { lastValue = value; }

    void PutU32(std::uint32_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
    void PutText(std::uint32_t at, const std::string& text) {
        std::memcpy(bytes.data() + at, text.data(), text.size());
    }
    void PutFloat(std::uint32_t at, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        PutU32(at, bits);
    }

    // Ring positions as offsets into a ring of size bytes.
    void Control(std::uint32_t read, std::uint32_t write, std::uint32_t size) {
        PutU32(kControl, kEcuRing);
        PutU32(kControl + 4, kEcuRing + read);
        PutU32(kControl + 8, kEcuRing + write);
        PutU32(kControl + 12, kEcuRing + size);
    }
    void Channel(std::uint32_t k, const std::string& id, std::uint8_t rateCode, const std::string& sizeText,
                 const std::string& longName = "", const std::string& unit = "", std::uint8_t decimals = 0) {
        const std::uint32_t at = kChannels + kChannelRecordStride * k;
        std::fill_n(bytes.begin() + at, kChannelRecordStride, 0);
        PutText(at, id);
        PutText(at + 6, longName);
        PutText(at + 40, unit);
        bytes[at + 48] = decimals;
        bytes[at + 74] = rateCode;
        PutText(at + 75, sizeText);
    }
    // Writes data into the ring from offset at, wrapping at size.
    void RingBytes(std::uint32_t at, const std::vector<std::uint8_t>& data, std::uint32_t size) {
        for (std::size_t i = 0; i < data.size(); ++i) bytes[kRing + (at + i) % size] = data[i];
    }

    SLogReadArgs Args(std::uint32_t ringLength = kRingMax) const {
        return {kControl, 16, kChannels, kChannelRecordStride, kRing, ringLength, kHeader, kHeaderBlockUsed};
    }

    std::vector<std::uint8_t> bytes;
    std::uint32_t failAt = 0xFFFFFFFFu;
    std::function<void()> onRead;
    int reads = 0;
    std::pair<int, int> range{0, 0};
    int lastValue = 0;
};

inline std::vector<std::uint8_t> LapMarker(std::uint8_t stamp = 1) {
    std::vector<std::uint8_t> m(16, 0);
    for (int i = 0; i < 4; ++i) m[i] = m[12 + i] = 0xAA;
    m[4] = stamp;
    m[11] = stamp;
    return m;
}

// Rows of the two-channel set (100 Hz one byte, 10 Hz two bytes; 120 bytes a second): channel 0's
// sample k is value0(k), channel 1's value1(k). Bytes beyond length are cut.
inline std::vector<std::uint8_t> TwoChannelLap(std::size_t length,
                                               const std::function<std::uint8_t(int)>& value0,
                                               const std::function<std::uint16_t(int)>& value1) {
    std::vector<std::uint8_t> out;
    for (int row = 0; out.size() < length; ++row) {
        for (int slot = 0; slot < 100; ++slot) {
            out.push_back(value0(row * 100 + slot));
            if (slot % 10 == 0) {
                const std::uint16_t v = value1(row * 10 + slot / 10);
                out.push_back(static_cast<std::uint8_t>(v >> 8));
                out.push_back(static_cast<std::uint8_t>(v));
            }
        }
    }
    out.resize(length);
    return out;
}

}  // namespace vantor::logread::test
