#pragma once
// The serial port through Qt in blocking use: no event loop and no application object needed.
#include <QSerialPort>
#include <memory>

#include "ITransport.h"

namespace ecutalk {

class CQtSerialTransport final : public ITransport {
  public:
    CQtSerialTransport();
    ~CQtSerialTransport() override;

    bool Open(const std::string& portName, std::uint32_t bitRate) override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(std::string_view bytes, int timeoutMs) override;
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override;
    bool SetSoftwareFlowControl(bool on) override;
    std::vector<std::string> ListPorts() const override;
    std::uint32_t LastError() const override { return lastError_; }

  private:
    std::unique_ptr<QSerialPort> port_;
    std::uint32_t lastError_ = 0;
};

}  // namespace ecutalk
