// Arbitrary bytes from the box, in arbitrary pieces, against every kind of answer the protocol
// parses. The first byte picks the operation; the rest is what the box sends, handed out in
// pieces whose sizes come from the input too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "EcuProtocol.h"
#include "FakeClock.h"
#include "ITransport.h"
#include "LineReader.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace {

// Hands the stored stream to the protocol in pieces. Once the stream is used up or the transport
// is closed, every read sleeps the whole timeout on the fake clock and returns nothing, so each
// wait for an answer ends in fake time rather than real time.
class CFuzzTransport final : public ecutalk::ITransport {
  public:
    CFuzzTransport(ecutalk::test::CFakeClock& clock, std::string stream)
        : clock_(clock), stream_(std::move(stream)) {}
    bool Open(const std::string&, std::uint32_t) override {
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Written bytes are discarded; the answers never depend on what was sent.
    bool Write(std::string_view, int) override { return open_; }
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override {
        if (!open_ || pos_ >= stream_.size()) {
            clock_.SleepMs(timeoutMs);
            return 0;
        }
        // Piece size from the data itself: 1..16 bytes.
        std::size_t n = 1 + static_cast<unsigned char>(stream_[pos_]) % 16;
        // The piece size comes from the next unread byte: with 0x23 (35) next, 1 + 35 % 16 gives 4
        // bytes, then capped by the caller's capacity and by what is left.
        n = std::min({n, capacity, stream_.size() - pos_});
        std::copy_n(stream_.data() + pos_, n, buffer);
        pos_ += n;
        // Each delivered piece moves the fake clock 50 microseconds.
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
    // The same bytes go to the lone line reader first and then to the transport.
    std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    // The reader alone: every line it hands back is carriage-return and reset free.
    {
        ecutalk::CLineReader reader;
        reader.Append(stream);
        std::string line;
        // The cap of 10000 takes ends the loop even if the reader never answers Nothing.
        for (int i = 0; i < 10000; ++i) {
            const auto r = reader.Take(line);
            if (r == ecutalk::CLineReader::EResult::Nothing) break;
            // Only whole lines are checked; any other result that is not Nothing just goes round
            // again.
            if (r == ecutalk::CLineReader::EResult::Line &&
                (line.find('\r') != std::string::npos || line.find('\x18') != std::string::npos))
                __builtin_trap();
        }
    }

    ecutalk::test::CFakeClock clock;
    CFuzzTransport transport(clock, stream);
    common::CMemorySettingsStore settings;
    // The transport's Open ignores the port name it is given.
    settings.WriteText(common::kVantorKey, ecutalk::kComPortValue, "fuzz");
    common::CScriptedInteraction ui;
    ecutalk::CSerialLink link(transport, clock, settings);
    ecutalk::CEcuProtocol protocol(link, clock, settings, ui);
    // If the link does not open, no operation is tried.
    if (!link.Open()) return 0;
    // Bit 7 of the operation byte picks fast comms for every operation.
    protocol.SetFastComms(op & 0x80);

    std::uint8_t block[300];
    // GetCANBaud writes its answer into these 6 characters.
    char rate[6];
    // The operation byte modulo 10 picks the call, and its higher bits give the argument: 0x53
    // (83) gives 83 % 10 = 3, a block read of 1 + (83 >> 3) % 300 = 11 bytes.
    switch (op % 10) {
        case 0:
            protocol.GetByte(0x40000);
            break;
        case 1:
            protocol.GetWord(0x40000);
            break;
        case 2:
            protocol.GetDWord(0x40000);
            break;
        case 3:
            // Since op >> 3 is at most 31, the length stays within 1 to 32, well inside the
            // 300-byte buffer.
            protocol.GetBlock(0x40000, block, 1 + (op >> 3) % sizeof block, nullptr);
            break;
        case 4:
            // The table number op >> 4 runs from 0 to 15.
            protocol.GetStaticTable(op >> 4);
            break;
        case 5:
            // The second argument runs from 0 to 5.
            protocol.ReceiveData(1, (op >> 4) % 6);
            break;
        case 6:
            // The ADC channel runs from 0 to 4.
            protocol.GetADC((op >> 4) % 5);
            break;
        case 7:
            protocol.GetCANBaud(rate);
            break;
        case 8:
            protocol.TestConnection();
            break;
        default:
            protocol.SetWord(0x40000, 0x1234);
            break;
    }
    return 0;
}
