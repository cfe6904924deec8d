/*
 * Models a serial line's timing at a fixed baud rate, treating a baud of zero as 1 so nothing
 * divides by zero. Arrival paces incoming transfers back to back. On the send side, m_sendStart
 * marks when the first still-queued byte began. Callers ask Sendable how many whole bytes the
 * elapsed time covers, then report with Sent how many they took, which moves that moment forward.
 */
#include "ecusim/CWirePacer.h"

#include <algorithm>

namespace ecusim {

CWirePacer::CWirePacer(std::uint32_t baud) : m_baud(baud == 0 ? 1 : baud) {}

double CWirePacer::ByteSeconds(std::uint32_t baud) {
    return static_cast<double>(kBitsPerByte) / static_cast<double>(baud == 0 ? 1 : baud);
}

CWirePacer::Duration CWirePacer::WireTime(std::size_t bytes, std::uint32_t baud) {
    // Whole nanoseconds, rounded up, from integer arithmetic so long transfers do not drift.
    const std::uint64_t rate = baud == 0 ? 1 : baud;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes) * kBitsPerByte;
    // Adding rate - 1 before dividing rounds up, so a transfer is never given less time than its
    // bits need.
    const std::uint64_t nanoseconds = (bits * 1000000000ULL + rate - 1) / rate;
    return std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(nanoseconds));
}

CWirePacer::Duration CWirePacer::ByteTime() const { return WireTime(1, m_baud); }

CWirePacer::TimePoint CWirePacer::Arrival(TimePoint now, std::size_t bytes) {
    // A transfer cannot start before the previous one finished, so arrivals stack up even when now
    // is earlier.
    m_receiveFree = std::max(now, m_receiveFree) + WireTime(bytes, m_baud);
    return m_receiveFree;
}

void CWirePacer::Queue(TimePoint now, std::size_t bytes) {
    if (bytes == 0) return;
    // The start moves only when the queue was empty, so bytes added to a running transfer do not
    // restart its clock. A start still in the future is kept.
    if (m_queued == 0) m_sendStart = std::max(now, m_sendStart);
    m_queued += bytes;
}

std::size_t CWirePacer::Sendable(TimePoint now) const {
    if (m_queued == 0 || now < m_sendStart) return 0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_sendStart).count();
    // Integer division floors to whole bytes, and the result is capped at what is queued.
    const auto done = static_cast<std::uint64_t>(elapsed) * m_baud / (1000000000ULL * kBitsPerByte);
    return static_cast<std::size_t>(std::min<std::uint64_t>(done, m_queued));
}

void CWirePacer::Sent(std::size_t bytes) {
    bytes = std::min(bytes, m_queued);
    // Advances by the exact wire time of the bytes taken, not to now, so the fraction of a byte
    // already elapsed carries into the next one.
    m_sendStart += WireTime(bytes, m_baud);
    m_queued -= bytes;
}

CWirePacer::TimePoint CWirePacer::NextByteDone() const { return m_sendStart + ByteTime(); }

}  // namespace ecusim
