/*
 * Sends the box's logger commands over the serial link. Each configuration item goes as its own
 * "c" line, start and stop are two-letter commands, and "l" queries read back an 8-hex-digit
 * answer. Each sent line is followed by a 2 ms pause unless the protocol reports fast comms. A
 * query that gets no line at all counts as a failure: below the limit the protocol reconnects, and
 * at the limit it stops and the port is closed.
 */
#include "LoggerControl.h"

#include <optional>
#include <string>

#include "HexText.h"

namespace ecutalk {

namespace {
constexpr std::size_t kItemBytes = 4;
constexpr std::size_t kAnswerDigits = 8;
}  // namespace

CLoggerControl::CLoggerControl(CEcuProtocol& protocol, CSerialLink& link, IClock& clock)
    : protocol_(protocol), link_(link), clock_(clock) {}

void CLoggerControl::PaceUnlessFast() {
    if (!protocol_.FastComms()) clock_.SleepMs(2);
}

bool CLoggerControl::SendCommand(const char* command) {
    if (!link_.IsOpen()) return false;
    if (!link_.SendLine(command)) return false;
    PaceUnlessFast();
    return true;
}

bool CLoggerControl::ProgFlashMem(const std::uint8_t* items, std::uint32_t count, ProgressFn progress) {
    if (!link_.IsOpen()) return false;
    if (count > kMaxItems || (count > 0 && items == nullptr)) return false;
    std::string line;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (progress != nullptr) progress(i);
        line = "c";
        // The index goes low byte first: item 300 (0x012C) sends the hex of 0x2C, then of 0x01,
        // then its four data bytes.
        line += HexField(i & 0xFF, 2);
        line += HexField((i >> 8) & 0xFF, 2);
        for (std::size_t b = 0; b < kItemBytes; ++b) line += HexField(items[kItemBytes * i + b], 2);
        if (!link_.SendLine(line)) return false;
        PaceUnlessFast();
    }
    return true;
}

std::int32_t CLoggerControl::ReceiveLoggerData(std::uint8_t query) {
    // Refused before anything is sent, so "l" followed by this code never reaches the box.
    if (query == kRefusedQuery) return -1;
    if (!link_.IsOpen() && !protocol_.Start(1)) return -1;
    // A late answer to an earlier command would otherwise pass for this one.
    link_.Flush();
    if (!link_.SendLine("l" + HexField(query, 2))) return -1;
    clock_.SleepMs(2);
    const int gapMs = protocol_.FastComms() ? 1 : 2;
    std::optional<std::string> line;
    // Up to kPolls short reads of 2 ms each (1 ms with fast comms), about 100 ms or 50 ms in all,
    // before the box counts as silent.
    for (int i = 0; i < kPolls && !line; ++i) line = link_.ReadLine(gapMs);
    if (line) {
        if (IsHexAnswer(*line, kAnswerDigits)) return static_cast<std::int32_t>(HexValue(*line));
        // Something else answered first: the answer may still follow it.
        for (int i = 0; i < kPolls; ++i) {
            line = link_.ReadLine(gapMs);
            if (line && IsHexAnswer(*line, kAnswerDigits)) return static_cast<std::int32_t>(HexValue(*line));
        }
        clock_.SleepMs(10);
        return -1;
    }
    // Only silent queries reach here; the count is kept across calls, and the twentieth tears the
    // session down and starts the count again.
    if (++failures_ >= kFailureLimit) {
        protocol_.Stop();
        link_.Close();
        failures_ = 0;
        return -1;
    }
    protocol_.Reconnect();
    clock_.SleepMs(50);
    return -1;
}

}  // namespace ecutalk
