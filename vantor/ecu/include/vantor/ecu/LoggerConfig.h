#pragma once
// The data logger's configuration block (16804 bytes) that scripts build with
// ResetLoggerConf, SetLoggerHeader and AddLoggerChannel and ConfigureLogger sends to the box.
// Multi-byte numbers are little-endian, floats 32-bit IEEE 754, texts NUL-terminated in
// fixed fields and cut to the field size minus one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::ecu {

struct SLoggerHeader {
    std::string text1;
    float value2 = 0, value3 = 0, value4 = 0, value5 = 0;
    std::int32_t value6 = 0;
    std::string text2;
    std::int32_t value8 = 0;
    std::int32_t value9 = 0;
    std::string text10, text11, text12, text13, text14, text15;
};

struct SLoggerChannel {
    std::string name;               // up to 8 characters
    std::string longName;           // up to 28
    std::string unit;               // up to 9
    std::int32_t bufferOffset = 0;  // clamped to 0..127
    std::int32_t bufferLength = 1;  // clamped to 1..2
    std::int32_t frequency = 1;     // Hz, clamped to 1..100
    std::int32_t decimals = 0;      // clamped to 0..3
    std::string signedText;         // "0" = unsigned
    float topAlarm = 0, lowAlarm = 0, offset1 = 0, gain1 = 0, offset2 = 0, gain2 = 0, topRange = 0,
          bottomRange = 0;
    std::int32_t tableId = -1;
};

class CLoggerConfig {
  public:
    static constexpr std::size_t kBlockSize = 16804;
    static constexpr std::size_t kItemCount = 4201;  // 4-byte items sent to the box
    static constexpr std::size_t kMaxChannels = 71;

    CLoggerConfig();

    // Zero block, marker 0x5555AAAA at 16796, channel count 0, the u16 at 16489 set to 1.
    void Reset();
    void SetHeader(const SLoggerHeader& header);
    // False (nothing changed) when 71 channels are configured already.
    bool AddChannel(const SLoggerChannel& channel);
    std::size_t ChannelCount() const;
    // The fields of configured channel index (index < ChannelCount()).
    SLoggerChannel Channel(std::size_t index) const;
    // Drops every channel (count 0) keeping the header.
    void ClearChannels();

    const std::array<std::uint8_t, kBlockSize>& Block() const { return block_; }

    // Name of a logger status code ("" for unknown codes).
    static std::string StatusName(std::int32_t code);

  private:
    void PutText(std::size_t offset, std::size_t field, std::string_view text);
    void PutU16(std::size_t offset, std::uint16_t value);
    void PutU32(std::size_t offset, std::uint32_t value);
    void PutFloat(std::size_t offset, float value);
    std::string Text(std::size_t offset, std::size_t field) const;
    std::uint16_t U16(std::size_t offset) const;
    std::uint32_t U32(std::size_t offset) const;
    float Float(std::size_t offset) const;

    std::array<std::uint8_t, kBlockSize> block_{};
};

}  // namespace vantor::ecu
