// Timing of a serial line: every byte takes ten bit times (8N1) at the configured bit rate.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ecusim {

class CWirePacer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    static constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit

    explicit CWirePacer(std::uint32_t baud);

    static double ByteSeconds(std::uint32_t baud);
    static Duration WireTime(std::size_t bytes, std::uint32_t baud);

    // Host to box: bytes written at now have all arrived at the box by the returned moment (the line
    // carries one byte after the other, so a chunk waits for the ones before it).
    TimePoint Arrival(TimePoint now, std::size_t bytes);

    // Box to host: bytes queued at now go out one after the other, after those already queued.
    void Queue(TimePoint now, std::size_t bytes);
    // How many queued bytes have fully crossed the line by now.
    std::size_t Sendable(TimePoint now) const;
    // Those bytes were handed to the line.
    void Sent(std::size_t bytes);
    std::size_t Queued() const { return queued_; }
    // When the next queued byte will have crossed the line (meaningful while Queued() > 0).
    TimePoint NextByteDone() const;

  private:
    Duration ByteTime() const;

    std::uint32_t baud_;
    TimePoint receiveFree_{};
    TimePoint sendStart_{};  // when the first queued byte began to cross the line
    std::size_t queued_ = 0;
};

}  // namespace ecusim
