// How the box takes its input: any split of the byte stream, the parser reset, garbage, flow control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "LineAssembler.h"

namespace ecusim::test {
namespace {

// The stream is fed once whole and then in pieces of 1 to 7 bytes, so each command is cut at many
// offsets: inside the letter, inside the hex digits, and just before or after each carriage
// return. The joined answers must match the whole-stream answers byte for byte.
TEST(BoxInput, EverySplitOfTheStreamGivesTheSameAnswers) {
    const std::string stream = "q\rs005200040100\rs0053ffffffff\rs00560004010042\rs005200040100\rc\r";
    SBoxFixture whole;
    whole.box.Receive(stream);
    const std::string expected = whole.box.TakeOutput();
    ASSERT_EQ(expected, "VTR CAN INTERFACE V2.70 SN00417\r00\r0003f000\r42\r1000kbps\r");

    for (std::size_t chunk = 1; chunk <= 7; ++chunk) {
        SBoxFixture split;
        std::string output;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            split.box.Receive(stream.substr(at, chunk));
            // Output is drained after every piece, so any answer that was sent twice or held back
            // across pieces would show up in the joined string.
            output += split.box.TakeOutput();
        }
        EXPECT_EQ(output, expected) << "chunks of " << chunk;
    }
}

// A line is only acted on at its carriage return; the two earlier pieces leave nothing pending.
TEST(BoxInput, NothingIsAnsweredBeforeTheCarriageReturn) {
    SBoxFixture fixture;
    fixture.box.Receive("s0052000401");
    EXPECT_FALSE(fixture.box.HasPendingOutput());
    fixture.box.Receive("00");
    EXPECT_EQ(fixture.box.TakeOutput(), "");
    fixture.box.Receive("\r");
    EXPECT_EQ(fixture.box.TakeOutput(), "00\r");
}

TEST(BoxInput, ReceivedLinesAreRecordedWithoutCarriageReturns) {
    SBoxFixture fixture;
    // The empty line between the two carriage returns is not recorded. The read split across two
    // Receive calls is recorded once, whole, and "junk" is recorded although nothing answers it.
    fixture.box.Receive("q\r\rs0057000401000");
    fixture.box.Receive("8\rjunk\r");
    // "G" comes first because SBoxFixture sends it when it is built.
    const std::vector<std::string> expected = {"G", "q", "s00570004010008", "junk"};
    EXPECT_EQ(fixture.box.ReceivedLines(), expected);
}

TEST(BoxInput, ParserResetDropsThePartialLineAndItsNulBytes) {
    SBoxFixture fixture;
    fixture.box.Receive("s00520004");
    // What the link library sends to reset the box: 0x18 and 995 NUL bytes.
    fixture.box.Receive(std::string("\x18") + std::string(995, '\0'));
    fixture.box.Receive("0100\r");  // the rest of the old line alone is no command
    EXPECT_EQ(fixture.box.TakeOutput(), "");
    // After the reset, a complete read is answered as usual.
    fixture.box.Receive("S\rG\rs005200040100\r");
    EXPECT_EQ(fixture.box.TakeOutput(), "00\r");
    EXPECT_EQ(fixture.box.ReceivedLines().back(), "s005200040100");
    // Index 0 is the fixture's "G". Index 1 is the bare "0100", because the dropped partial line
    // never reaches the record.
    EXPECT_EQ(fixture.box.ReceivedLines()[1], "0100");
}

TEST(BoxInput, NulAndLineFeedBytesAreIgnored) {
    SBoxFixture fixture;
    // The length 16 must be given because the literal holds a NUL; without it the string would end
    // at that byte. The count is 9 characters, plus the NUL, plus 6 for "0100\r\n".
    fixture.box.Receive(
        std::string("s00520004\0"
                    "0100\r\n",
                    16));
    EXPECT_EQ(fixture.box.TakeOutput(), "00\r");
}

TEST(BoxInput, OverlongLinesAreDroppedWholeAndTheNextLineIsServed) {
    SBoxConfig config;
    config.maxLineLength = 64;
    SBoxFixture fixture(config);
    // The 10000 'q' bytes and the following "s005200040100" form one line, which ends at the first
    // carriage return. That line is over the 64-byte limit, so it is dropped whole and only the
    // lone "q" gets an answer.
    fixture.box.Receive(std::string(10000, 'q'));
    fixture.box.Receive("s005200040100\rq\r");
    EXPECT_EQ(fixture.box.TakeOutput(), "VTR CAN INTERFACE V2.70 SN00417\r");
    EXPECT_EQ(fixture.box.ReceivedLines().back(), "q");
}

TEST(BoxInput, BinaryGarbageGetsNoAnswer) {
    SBoxFixture fixture;
    std::string garbage;
    // Because 37 is odd, i*37+11 takes all 256 byte values in every 256 steps. The 4096 bytes
    // therefore include carriage returns, 0x18, XOFF and XON many times over.
    for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    fixture.box.Receive(garbage);
    // 0x11 lifts any pause the garbage left behind, and 0x18 clears any partial line before the
    // final "q".
    fixture.box.Receive("\x11\x18\rq\r");  // XON in case the garbage held in an XOFF
    const std::string output = fixture.box.TakeOutput();
    // The "q" answer is 32 bytes with its carriage return, so the last 32 bytes must be exactly
    // that answer; nothing before it is checked.
    ASSERT_GE(output.size(), 32u);
    EXPECT_EQ(output.substr(output.size() - 32), "VTR CAN INTERFACE V2.70 SN00417\r");
}

TEST(BoxInput, XoffHoldsOutputUntilXon) {
    SBoxFixture fixture;
    // XOFF (0x13) comes before the command, so the answer is queued but TakeOutput gives nothing
    // until XON (0x11) arrives.
    fixture.box.Receive("\x13q\r");
    EXPECT_TRUE(fixture.box.OutputPaused());
    EXPECT_EQ(fixture.box.TakeOutput(), "");
    EXPECT_TRUE(fixture.box.HasPendingOutput());
    fixture.box.Receive("\x11");
    EXPECT_EQ(fixture.box.TakeOutput(), "VTR CAN INTERFACE V2.70 SN00417\r");
    EXPECT_FALSE(fixture.box.HasPendingOutput());
}

TEST(LineAssembler, ReportsLinesResetsAndFlowControlInOrder) {
    CLineAssembler assembler(8);
    std::vector<CLineAssembler::SEvent> events;
    // The literal is split after \x18 because a hex escape takes in every hex digit that follows
    // it, so 'd' would otherwise become part of the escape. Flow-control bytes are reported where
    // they occur, even in mid-line, and never enter the line, so the fourth event is "d" rather
    // than "d" plus 0x13. The reset drops "c".
    assembler.Feed(std::string("ab\rc\x18"
                               "d\x13\r\x11",
                               10),
                   events);
    using EKind = CLineAssembler::SEvent::EKind;
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, EKind::Line);
    EXPECT_EQ(events[0].line, "ab");
    EXPECT_EQ(events[1].kind, EKind::ParserReset);
    EXPECT_EQ(events[2].kind, EKind::XOff);
    EXPECT_EQ(events[3].kind, EKind::Line);
    EXPECT_EQ(events[3].line, "d");
    EXPECT_EQ(events[4].kind, EKind::XOn);
}

TEST(LineAssembler, KeepsAtMostTheLimit) {
    CLineAssembler assembler(4);
    std::vector<CLineAssembler::SEvent> events;
    // Four bytes is exactly the limit and they are kept. The fifth byte empties the buffer, and
    // "fgh" up to the next carriage return is still part of the overlong line, so it is discarded
    // too. Only the later "abcd", which is at the limit, becomes an event.
    assembler.Feed("abcd", events);
    EXPECT_EQ(assembler.Pending(), 4u);
    assembler.Feed("e", events);
    EXPECT_EQ(assembler.Pending(), 0u);
    assembler.Feed("fgh\rabcd\r", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].line, "abcd");
}

}  // namespace
}  // namespace ecusim::test
