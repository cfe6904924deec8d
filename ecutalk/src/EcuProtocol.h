#pragma once
// The box's command protocol and the memory operations built on it. One object per link; every
// operation returns promptly on failure and never throws.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ErrorCodes.h"
#include "IClock.h"
#include "SerialLink.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"

namespace ecutalk {

using ProgressFn = void (*)(unsigned int count);

class CEcuProtocol {
  public:
    static constexpr int kSingleWindowMs = 100;
    static constexpr int kBlockWindowMs = 250;
    static constexpr int kFurtherReads = 50;
    static constexpr std::uint32_t kMaxReadChunk = 80;
    static constexpr std::uint32_t kMaxWriteChunk = 248;
    static constexpr int kReceiveFailureLimit = 20;

    CEcuProtocol(CSerialLink& link, IClock& clock, common::ISettingsStore& settings,
                 common::IUserInteraction& ui);

    // Session.
    bool Start(std::uint8_t flag);
    bool Stop();
    bool Reconnect();
    bool TestComms();
    bool TestConnection();
    bool CheckConnected();

    // Memory.
    std::uint8_t GetByte(std::uint32_t address);
    std::uint16_t GetWord(std::uint32_t address);
    std::uint32_t GetDWord(std::uint32_t address);
    bool GetBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                  ProgressFn progress);
    bool SetByte(std::uint32_t address, std::uint8_t value);
    bool SetWord(std::uint32_t address, std::uint16_t value);
    bool SetDWord(std::uint32_t address, std::uint32_t value);
    bool SetBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                  ProgressFn progress);

    std::uint32_t GetSTOffset();
    std::uint32_t GetRAMStart(std::uint16_t index);
    std::uint32_t GetStaticTable(std::uint16_t index);

    std::uint16_t GetADC(std::uint8_t channel);
    std::int32_t ReceiveData(std::uint8_t selector, std::uint8_t count);
    bool GetCANBaud(char* buffer);
    bool SetCANBaud(std::uint8_t code);

    void Endian(std::uint8_t) {}
    void Clear() {}

    // The error code of the last operation (kErrorNone after a success); a caller may store its
    // own, which stays until the next operation.
    void SetError(std::int32_t code) { error_ = code; }
    std::int32_t GetError() const { return error_; }

    bool FastComms() const { return fast_; }
    void SetFastComms(bool fast) { fast_ = fast; }
    std::uint32_t CachedStaticTableOffset() const { return staticTableOffset_; }
    // After flash programming: the new program may keep its static table elsewhere.
    void ForgetStaticTable() { staticTableOffset_ = 0; }
    int ReceiveFailures() const { return receiveFailures_; }
    // Milliseconds-resolution time of the last exchange with the box.
    IClock::TimePoint LastActivity() const { return lastActivity_; }

  private:
    enum class EOutcome { Answer, NoAnswer, BadAnswer, NotSent };
    struct SExchange {
        EOutcome outcome = EOutcome::NotSent;
        std::string line;
        bool Ok() const { return outcome == EOutcome::Answer; }
    };
    enum class EWrite { Written, AlreadyHeld, Failed };

    // The wait after each command: a short sleep, or with fast communication a precise 1 ms.
    void Pace();
    // Records the operation's error code: none when ok, else failure. Returns ok.
    bool Record(bool ok, std::int32_t failure);
    std::uint32_t RecordRead(std::optional<std::uint32_t> value);
    bool RecordWrite(EWrite outcome);
    bool StartSession(std::uint8_t flag);
    bool ReadBlock(std::uint32_t address, std::uint8_t* destination, std::uint32_t length,
                   ProgressFn progress);
    bool WriteBlock(std::uint32_t address, const std::uint8_t* source, std::uint32_t length,
                    ProgressFn progress);
    std::optional<std::uint32_t> ReadStaticTableOffset();
    std::int32_t QueryLiveData(std::uint8_t selector, std::uint8_t count);
    int PaceMs() const { return fast_ ? 1 : 2; }
    // Opens a closed port and starts relaying; a port that will not open gets a reconnect.
    bool EnsureOpen();
    // Sends command and takes its answer by the shared rule.
    SExchange Exchange(std::string_view command, std::size_t digits, int windowMs);
    // The answer half of the shared rule, for an already sent command.
    SExchange AwaitAnswer(std::size_t digits, int windowMs);
    SExchange Evaluate(std::optional<std::string> line, std::size_t digits);

    std::optional<std::uint32_t> ReadValue(std::string_view prefix, std::uint32_t address,
                                           std::size_t digits);
    EWrite WriteValue(std::string_view readPrefix, std::string_view writePrefix, std::uint32_t address,
                      std::uint32_t value, std::size_t digits);
    bool ReadChunk(std::uint32_t address, std::uint8_t* destination, std::uint32_t count);
    // Fills the static-table offset cache when empty; false when the offset cannot be read.
    bool EnsureStaticTableOffset();
    std::optional<std::string> ReadStaticEntry(std::uint16_t index);
    // Asks the box a text question (c queries): flush, send, 100 ms, 100 ms poll.
    std::optional<std::string> AskText(std::string_view command);
    bool OpenOrDiscover();
    void Touch();

    CSerialLink& link_;
    IClock& clock_;
    common::ISettingsStore& settings_;
    common::IUserInteraction& ui_;
    bool fast_ = false;
    std::uint32_t staticTableOffset_ = 0;
    int receiveFailures_ = 0;
    std::int32_t error_ = kErrorNone;
    bool liveDataAnswered_ = false;  // the last live-data query got a whole answer
    IClock::TimePoint lastActivity_{};
};

}  // namespace ecutalk
