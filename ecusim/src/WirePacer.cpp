/*
 * Models serial line timing at a fixed baud rate, with a baud of zero treated as 1. Arrival queues
 * incoming transfers one after another on the receive side. On the send side, Queue adds bytes,
 * Sendable reports how many have finished since sendStart_, and Sent moves sendStart_ past those
 * bytes. Callers are expected to pass Sent no more than Sendable reported.
 */
#include "ecusim/WirePacer.h"

#include <algorithm>

namespace ecusim {

CWirePacer::CWirePacer(std::uint32_t baud) : baud_(baud == 0 ? 1 : baud) {}

double CWirePacer::ByteSeconds(std::uint32_t baud) {
    return static_cast<double>(kBitsPerByte) / static_cast<double>(baud == 0 ? 1 : baud);
}

CWirePacer::Duration CWirePacer::WireTime(std::size_t bytes, std::uint32_t baud) {
    // Whole nanoseconds, rounded up, from integer arithmetic so long transfers do not drift.
    const std::uint64_t rate = baud == 0 ? 1 : baud;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes) * kBitsPerByte;
    // Integer ceiling division of bits times 10^9 by the rate gives whole nanoseconds, with no
    // floating-point error building up over long transfers.
    const std::uint64_t nanoseconds = (bits * 1000000000ULL + rate - 1) / rate;
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(nanoseconds));
}

CWirePacer::Duration CWirePacer::ByteTime() const { return WireTime(1, baud_); }

CWirePacer::TimePoint CWirePacer::Arrival(TimePoint now, std::size_t bytes) {
    // A transfer starts at now or when the previous one finished, whichever is later.
    receiveFree_ = std::max(now, receiveFree_) + WireTime(bytes, baud_);
    return receiveFree_;
}

void CWirePacer::Queue(TimePoint now, std::size_t bytes) {
    if (bytes == 0) return;
    // The start is reset only when nothing is queued, so an idle gap restarts timing at now, while
    // a busy queue keeps counting from its earlier start.
    if (queued_ == 0) sendStart_ = std::max(now, sendStart_);
    queued_ += bytes;
}

std::size_t CWirePacer::Sendable(TimePoint now) const {
    if (queued_ == 0 || now < sendStart_) return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - sendStart_).count();
    // Truncating division counts only bytes wholly on the wire.
    const auto done = static_cast<std::uint64_t>(elapsed) * baud_ / (1000000000ULL * kBitsPerByte);
    return static_cast<std::size_t>(std::min<std::uint64_t>(done, queued_));
}

void CWirePacer::Sent(std::size_t bytes) {
    bytes = std::min(bytes, queued_);
    // sendStart_ advances by exactly the sent bytes' wire time, so the bytes still queued keep
    // their schedule.
    sendStart_ += WireTime(bytes, baud_);
    queued_ -= bytes;
}

CWirePacer::TimePoint CWirePacer::NextByteDone() const { return sendStart_ + ByteTime(); }

}  // namespace ecusim
