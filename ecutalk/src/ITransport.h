#pragma once
// The byte pipe under the protocol: the real serial port, or in tests the simulator in process.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ecutalk {

class ITransport {
  public:
    virtual ~ITransport() = default;

    // Opens the named port configured for the box: 8 data bits, no parity, one stop bit,
    // XON/XOFF both ways, modem lines off where the device has them.
    virtual bool Open(const std::string& portName, std::uint32_t bitRate) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // True when every byte was written within the time-out.
    virtual bool Write(std::string_view bytes, int timeoutMs) = 0;
    // Returns what is available at once; when nothing is, waits up to timeoutMs for the first
    // bytes and returns as soon as they arrive.
    virtual std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) = 0;
    // Software flow control (XON/XOFF) on or off. Raw data must pass with it off: the bytes 0x11
    // and 0x13 would otherwise be taken as flow control and never arrive.
    virtual bool SetSoftwareFlowControl(bool on) {
        (void)on;
        return true;
    }
    // The machine's serial ports, as names Open accepts.
    virtual std::vector<std::string> ListPorts() const = 0;
    // Platform error of the last failed operation (0: none).
    virtual std::uint32_t LastError() const = 0;
};

}  // namespace ecutalk
