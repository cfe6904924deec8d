#pragma once
// The box's data logger: its configuration table sent item by item, start and stop, and the
// queries of its status and time.
#include <cstdint>

#include "EcuProtocol.h"
#include "IClock.h"
#include "SerialLink.h"

namespace ecutalk {

class CLoggerControl {
  public:
    static constexpr int kPolls = 50;
    static constexpr int kFailureLimit = 20;
    // The query code that, after "l", would make the box's command that deletes every log file.
    static constexpr std::uint8_t kRefusedQuery = 0xDA;
    // Item indexes go on the wire as two bytes.
    static constexpr std::uint32_t kMaxItems = 0x10000;

    CLoggerControl(CEcuProtocol& protocol, CSerialLink& link, IClock& clock);

    // items holds count items of 4 bytes. 1 when all were sent, 0 when the port is closed or a
    // send failed.
    bool ProgFlashMem(const std::uint8_t* items, std::uint32_t count, ProgressFn progress);
    bool StartLogging() { return SendCommand("ST"); }
    bool StopLogging() { return SendCommand("SP"); }
    // The box's 8-digit answer to the query, or -1.
    std::int32_t ReceiveLoggerData(std::uint8_t query);

    int Failures() const { return failures_; }

  private:
    bool SendCommand(const char* command);
    void PaceUnlessFast();

    CEcuProtocol& protocol_;
    CSerialLink& link_;
    IClock& clock_;
    int failures_ = 0;
};

}  // namespace ecutalk
