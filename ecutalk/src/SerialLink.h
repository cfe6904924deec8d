#pragma once
// The serial line to the interface box: opening the stored port with the box's settings, sending
// command lines, reading answer lines, and searching the machine's ports for the box.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IClock.h"
#include "ITransport.h"
#include "LineReader.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace ecutalk {

// Values under common::kVantorKey.
inline constexpr const char* kComPortValue = "COMPort";
inline constexpr const char* kComBaudValue = "COMBaud";
inline constexpr const char* kFastCommsValue = "bFASTCOMMS";
// Port names tried by the search besides the machine's list (';'-separated), for ports the
// system does not list, such as pseudo-terminals.
inline constexpr const char* kExtraComPortsValue = "ExtraCOMPorts";

// Platform-neutral codes of the failures this layer records.
inline constexpr std::uint32_t kErrorAlreadyInitialised = 1247;
inline constexpr std::uint32_t kErrorTimeout = 1460;

class CSerialLink {
  public:
    static constexpr int kWriteTimeoutMs = 5000;
    static constexpr int kSettleMs = 500;
    static constexpr std::uint32_t kDefaultBitRate = 234000;

    CSerialLink(ITransport& transport, IClock& clock, common::ISettingsStore& settings);

    // Opens the port named by COMPort at the rate of COMBaud and lets the box settle.
    bool Open();
    void Close();
    bool IsOpen() const { return transport_.IsOpen(); }

    // Sends text and a carriage return. A send that fails closes the port.
    bool SendLine(std::string_view text);
    // Sends bytes as they are; a send that fails closes the port.
    bool SendRaw(std::string_view bytes);
    // The next answer line, waiting up to timeoutMs for it (0: only what has arrived).
    std::optional<std::string> ReadLine(int timeoutMs);
    // Raw data of a file transfer: waits up to timeoutMs until exactly count bytes have arrived
    // (line ends and reset bytes are data here). Returns the count received: count, fewer when the
    // time ran out (they are dropped), or 0 with overrun set when more than count arrived (all of
    // it is dropped: the chunk boundaries are lost). count is at most the receive buffer's size.
    struct SRawRead {
        std::size_t count = 0;
        bool overrun = false;
    };
    SRawRead ReadRaw(char* destination, std::size_t count, int timeoutMs);
    // XON/XOFF on the open port; raw transfers turn it off.
    bool SetSoftwareFlowControl(bool on) {
        return transport_.IsOpen() && transport_.SetSoftwareFlowControl(on);
    }
    // Drops what has arrived and not been read.
    void Flush();

    // Tries every port for the box; on success COMPort names it and the port stays open.
    bool Discover(common::IUserInteraction& ui);
    // Ports the search tries, in order: the machine's list, then the extra names setting.
    std::vector<std::string> CandidatePorts() const;

    std::uint32_t LastError() const { return lastError_; }
    std::size_t Buffered() const { return reader_.Size(); }

    // COMBaud text to bit rate: the listed standard rates as given, anything else the box's own.
    static std::uint32_t BitRateFromSetting(const std::string& text);
    // True for the lengths of the box's identity line.
    static bool IsIdentity(std::string_view line);

  private:
    ITransport& transport_;
    IClock& clock_;
    common::ISettingsStore& settings_;
    CLineReader reader_;
    std::uint32_t lastError_ = 0;
};

}  // namespace ecutalk
