/*
 * Implements the transport over a QSerialPort that is used only through blocking calls, so it
 * works in a thread without an event loop. Calls that may make the port set up notifiers run under
 * CQuietWithoutEventLoop. When no event dispatcher exists, it swaps in a handler that drops the
 * one notifier warning and prints every other message to stderr. Open replaces any earlier port.
 * Failures store the port's error code in lastError_, and a write that cannot drain in time stores
 * kErrorTimeout.
 */
#include "QtSerialTransport.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QThread>
#include <cstdio>

#include "SerialLink.h"

namespace ecutalk {

namespace {

// Without an event loop in this thread the port cannot create its notifiers and says so; the
// blocking calls we use do not need them, so that one warning is noise for a console host.
void DropNotifierWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only this one warning text is dropped; every other message, of any type, is formatted and
    // printed.
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QSocketNotifier: Can only be used with threads")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class CQuietWithoutEventLoop {
  public:
    // The handler is swapped only when this thread has no event dispatcher; the previous handler
    // is saved and put back in the destructor.
    CQuietWithoutEventLoop() : active_(QAbstractEventDispatcher::instance() == nullptr) {
        if (active_) previous_ = qInstallMessageHandler(DropNotifierWarning);
    }
    ~CQuietWithoutEventLoop() {
        if (active_) qInstallMessageHandler(previous_);
    }
    CQuietWithoutEventLoop(const CQuietWithoutEventLoop&) = delete;
    CQuietWithoutEventLoop& operator=(const CQuietWithoutEventLoop&) = delete;

  private:
    bool active_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

CQtSerialTransport::CQtSerialTransport() = default;

CQtSerialTransport::~CQtSerialTransport() { Close(); }

bool CQtSerialTransport::Open(const std::string& portName, std::uint32_t bitRate) {
    // Closing first means a failed Open leaves no port open at all, not even the earlier one.
    Close();
    CQuietWithoutEventLoop quiet;
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(portName));
    if (!port->open(QIODevice::ReadWrite)) {
        lastError_ = static_cast<std::uint32_t>(port->error());
        return false;
    }
    // Sets 8 data bits, no parity, one stop bit and XON/XOFF; the && chain stops at the first
    // setter that fails.
    const bool configured = port->setBaudRate(static_cast<qint32>(bitRate)) &&
                            port->setDataBits(QSerialPort::Data8) && port->setParity(QSerialPort::NoParity) &&
                            port->setStopBits(QSerialPort::OneStop) &&
                            port->setFlowControl(QSerialPort::SoftwareControl);
    if (!configured) {
        lastError_ = static_cast<std::uint32_t>(port->error());
        // The half-configured port is closed and freed with its unique_ptr, so port_ stays empty
        // and IsOpen stays false.
        port->close();
        return false;
    }
    // A pseudo-terminal has no modem lines: failing to drop them there is expected.
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    // Clears any error the modem-line calls left, so it cannot show up in a later error() reading.
    port->clearError();
    port_ = std::move(port);
    lastError_ = 0;
    return true;
}

void CQtSerialTransport::Close() {
    if (port_) {
        CQuietWithoutEventLoop quiet;
        port_->close();
        port_.reset();
    }
}

bool CQtSerialTransport::IsOpen() const { return port_ && port_->isOpen(); }

bool CQtSerialTransport::Write(std::string_view bytes, int timeoutMs) {
    if (!IsOpen()) return false;
    qint64 written = 0;
    {
        CQuietWithoutEventLoop quiet;
        written = port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // A short write counts as a failure, and the port's own error code is recorded.
    if (written != static_cast<qint64>(bytes.size())) {
        lastError_ = static_cast<std::uint32_t>(port_->error());
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // One timeoutMs budget is shared across the waits: with 5000 ms given and 3000 ms spent, the
    // next wait gets 2000 ms.
    while (port_->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !port_->waitForBytesWritten(static_cast<int>(left))) {
            // A failed wait may still have drained everything, which counts as success; otherwise
            // the unsent bytes are discarded, so they do not go out ahead of the next write.
            if (port_->bytesToWrite() == 0) break;
            port_->clear(QSerialPort::Output);
            port_->clearError();
            lastError_ = kErrorTimeout;
            return false;
        }
    }
    return true;
}

std::size_t CQtSerialTransport::Read(char* buffer, std::size_t capacity, int timeoutMs) {
    if (!IsOpen() || capacity == 0) return 0;
    // Bytes already buffered are returned at once, with no wait.
    if (port_->bytesAvailable() == 0) {
        QElapsedTimer timer;
        timer.start();
        if (!port_->waitForReadyRead(timeoutMs)) {
            const QSerialPort::SerialPortError error = port_->error();
            port_->clearError();
            // A line that has gone away fails at once; do not let callers spin on it.
            if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
                lastError_ = static_cast<std::uint32_t>(error);
                // The rest of the time is slept, so a caller polling in a loop still spends about
                // timeoutMs per call.
                const qint64 left = timeoutMs - timer.elapsed();
                if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
            }
            // Data may have arrived together with the error or at the wait's end; only an empty
            // buffer returns 0.
            if (port_->bytesAvailable() == 0) return 0;
        }
    }
    const qint64 n = port_->read(buffer, static_cast<qint64>(capacity));
    // A negative read result, meaning an error, is reported as 0 bytes.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool CQtSerialTransport::SetSoftwareFlowControl(bool on) {
    if (!IsOpen()) return false;
    CQuietWithoutEventLoop quiet;
    // On failure the error is recorded and cleared, and the port stays open.
    if (!port_->setFlowControl(on ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl)) {
        lastError_ = static_cast<std::uint32_t>(port_->error());
        port_->clearError();
        return false;
    }
    return true;
}

std::vector<std::string> CQtSerialTransport::ListPorts() const {
    std::vector<std::string> names;
    // Only port names are kept, in the order Qt gives them, with no filtering.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(info.portName().toStdString());
    return names;
}

}  // namespace ecutalk
