// Serial line timing, as numbers.
#include <gtest/gtest.h>

#include <chrono>

#include "ecusim/WirePacer.h"

namespace ecusim::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

TEST(WirePacer, TenBitTimesPerByte) {
    EXPECT_DOUBLE_EQ(CWirePacer::ByteSeconds(9600), 10.0 / 9600);
    EXPECT_DOUBLE_EQ(CWirePacer::ByteSeconds(234000), 10.0 / 234000);
    EXPECT_EQ(CWirePacer::WireTime(960, 9600), 1s);
    EXPECT_EQ(CWirePacer::WireTime(1, 115200), nanoseconds(86806));  // 86805.55... rounded up
    // A 160-digit block answer and its carriage return at the default rate: 161 bytes, 6.88 ms.
    EXPECT_EQ(CWirePacer::WireTime(161, 234000), nanoseconds(6880342));
    EXPECT_EQ(CWirePacer::WireTime(0, 234000), nanoseconds(0));
    // A 10000-byte recording at 9600: 10.4 s on the line.
    EXPECT_EQ(CWirePacer::WireTime(10000, 9600), nanoseconds(10416666667));
}

TEST(WirePacer, CommandsArriveOneAfterTheOther) {
    CWirePacer pacer(9600);
    const CWirePacer::TimePoint start{std::chrono::seconds(10)};
    // "s005200040100\r" is 14 bytes: 14.58 ms at 9600.
    EXPECT_EQ(pacer.Arrival(start, 14), start + CWirePacer::WireTime(14, 9600));
    // Written 1 ms later, the next command waits for the line to be free first.
    EXPECT_EQ(pacer.Arrival(start + 1ms, 14), start + 2 * CWirePacer::WireTime(14, 9600));
    // After a pause the line is idle: arrival counts from the write.
    const auto later = start + 1s;
    EXPECT_EQ(pacer.Arrival(later, 2), later + CWirePacer::WireTime(2, 9600));
}

TEST(WirePacer, AnswerBytesLeaveAtTheBitRate) {
    CWirePacer pacer(10000);  // one byte per millisecond
    const CWirePacer::TimePoint start{std::chrono::seconds(5)};
    pacer.Queue(start, 5);
    EXPECT_EQ(pacer.Sendable(start), 0u);
    EXPECT_EQ(pacer.Sendable(start + 999us), 0u);
    EXPECT_EQ(pacer.Sendable(start + 1ms), 1u);
    EXPECT_EQ(pacer.Sendable(start + 3500us), 3u);
    EXPECT_EQ(pacer.Sendable(start + 1s), 5u);  // never more than queued
    pacer.Sent(3);
    EXPECT_EQ(pacer.Queued(), 2u);
    EXPECT_EQ(pacer.NextByteDone(), start + 4ms);
    EXPECT_EQ(pacer.Sendable(start + 4ms), 1u);
    // More bytes queued while the line is busy follow the ones before them.
    pacer.Queue(start + 4ms, 3);
    EXPECT_EQ(pacer.Sendable(start + 8ms), 5u);
    pacer.Sent(5);
    EXPECT_EQ(pacer.Queued(), 0u);
    // An idle line starts again when new bytes come, not back in the past.
    pacer.Queue(start + 1s, 1);
    EXPECT_EQ(pacer.Sendable(start + 1s), 0u);
    EXPECT_EQ(pacer.Sendable(start + 1s + 1ms), 1u);
}

TEST(WirePacer, ZeroRateIsNoDivisionByZero) {
    CWirePacer pacer(0);
    EXPECT_GT(CWirePacer::WireTime(1, 0), nanoseconds(0));
    pacer.Queue(CWirePacer::TimePoint{}, 1);
    EXPECT_EQ(pacer.Sendable(CWirePacer::TimePoint{} + 10s), 1u);
}

}  // namespace
}  // namespace ecusim::test
