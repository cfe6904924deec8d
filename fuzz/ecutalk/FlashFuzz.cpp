// Arbitrary bytes from the box while flash programming and the logger queries wait for their
// answers: the boot loader's announcement, the header's acknowledgement, the check value and the
// logger's 8-digit answers. The first byte picks the operation; the rest is what the box sends.
// Whatever arrives, each operation ends (the wait for the ECU ends with Escape) and never reads
// outside its buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FakeClock.h"
#include "FlashProgrammer.h"
#include "ITransport.h"
#include "LoggerControl.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

class CStreamTransport final : public ecutalk::ITransport {
  public:
    CStreamTransport(ecutalk::test::CFakeClock& clock, std::string stream)
        : clock_(clock), stream_(std::move(stream)) {}
    bool Open(const std::string&, std::uint32_t) override {
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Write(std::string_view, int) override { return open_; }
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override {
        if (!open_ || pos_ >= stream_.size()) {
            clock_.SleepMs(timeoutMs);
            return 0;
        }
        std::size_t n = 1 + static_cast<unsigned char>(stream_[pos_]) % 16;
        n = std::min({n, capacity, stream_.size() - pos_});
        std::copy_n(stream_.data() + pos_, n, buffer);
        pos_ += n;
        clock_.Advance(std::chrono::microseconds(50));
        return n;
    }
    std::vector<std::string> ListPorts() const override { return {}; }
    std::uint32_t LastError() const override { return 0; }

  private:
    ecutalk::test::CFakeClock& clock_;
    std::string stream_;
    std::size_t pos_ = 0;
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t op = data[0];
    ecutalk::test::CFakeClock clock;
    CStreamTransport transport(clock, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    common::CMemorySettingsStore settings;
    settings.WriteText(common::kVantorKey, ecutalk::kComPortValue, "fuzz");
    common::CScriptedInteraction ui;
    // The wait for the ECU has no time limit: a tuner ends it with Escape.
    ui.escapeAfterPolls = 500;
    ecutalk::CSerialLink link(transport, clock, settings);
    ecutalk::CEcuProtocol protocol(link, clock, settings, ui);
    if (!link.Open()) return 0;
    protocol.SetFastComms(op & 0x80);
    switch (op % 3) {
        case 0: {
            ecutalk::CFlashProgrammer flash(protocol, link, clock, settings, ui);
            const std::uint8_t image[21] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
            flash.ProgBlock(0x30000, image, 1 + (op >> 2) % 21, nullptr);
            break;
        }
        case 1: {
            ecutalk::CLoggerControl logger(protocol, link, clock);
            for (int i = 0; i < 3; ++i) logger.ReceiveLoggerData(i == 1 ? 't' : 's');
            break;
        }
        default: {
            ecutalk::CLoggerControl logger(protocol, link, clock);
            const std::uint8_t items[8] = {0xAA, 0xAA, 0x55, 0x55, 0, 1, 2, 3};
            logger.ProgFlashMem(items, 2, nullptr);
            logger.StartLogging();
            logger.ReceiveLoggerData(static_cast<std::uint8_t>(op >> 2));
            break;
        }
    }
    return 0;
}
