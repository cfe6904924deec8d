/*
 * Checks CBoxServer::OutputWake, which picks when the writer should next hand queued bytes over.
 * After a quiet line it sends at once; within a burst it waits until 1 ms after the last write;
 * and a short tail goes when its last byte has crossed the wire. Every wake lies between now and
 * the moment all queued bytes have crossed. An empty queue needs no wake at all.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "BoxServer.h"
#include "ecusim/WirePacer.h"

namespace {

using namespace std::chrono_literals;
using ecusim::CBoxServer;
using ecusim::CWirePacer;
using TimePoint = CBoxServer::TimePoint;

// 234000 is the box's default serial rate; the tail cases at 24 and 25 queued bytes straddle the
// point where the tail's crossing time passes the 1 ms slice.
constexpr std::uint32_t kBaud = 234000;
const TimePoint kStart = TimePoint{} + 10s;

struct SSliceCase {
    const char* name;
    std::size_t queued;
    std::chrono::nanoseconds sinceLastWrite;  // at the moment the next byte has crossed
    TimePoint expected;
};

TEST(OutputSlice, WakesPerSliceButNeverEarlyAndNeverHoldsTheEnd) {
    const SSliceCase cases[] = {
        {"idle line: the first byte goes when it is across", 200, 50ms, kStart},
        {"within a burst: wait for the slice", 200, 100us, kStart - 100us + 1ms},
        {"slice just over: go at once", 200, 1ms, kStart},
        {"short tail: go when its last byte is across", 4, 100us, kStart + CWirePacer::WireTime(3, kBaud)},
        {"single byte: when it is across", 1, 100us, kStart},
        {"tail across just before the slice ends", 24, 0us, kStart + CWirePacer::WireTime(23, kBaud)},
        {"tail across just after the slice ends", 25, 0us, kStart + 1ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last write time is derived by subtracting each case's sinceLastWrite from now.
        const TimePoint wake = CBoxServer::OutputWake(kStart, c.queued, kStart - c.sinceLastWrite, kBaud);
        EXPECT_EQ(wake, c.expected);
        EXPECT_GE(wake, kStart);
        EXPECT_LE(wake, kStart + CWirePacer::WireTime(c.queued, kBaud));
    }
}

TEST(OutputSlice, NothingQueuedNeedsNoWake) {
    EXPECT_EQ(CBoxServer::OutputWake(kStart, 0, kStart, kBaud), TimePoint::max());
}

}  // namespace
