// Line assembly from the received byte stream, and the wire's hexadecimal fields.
#include <gtest/gtest.h>

#include "HexText.h"
#include "LineReader.h"

namespace ecutalk {
namespace {

using EResult = CLineReader::EResult;

// The carriage return ends a line. Several lines from one Append come back one per Take, then
// Nothing, and the buffer is left empty.
TEST(LineReader, TwoLinesInOneReadComeBackOneAtATime) {
    CLineReader reader;
    reader.Append("12\r34\r");
    std::string line;
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "12");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "34");
    EXPECT_EQ(reader.Take(line), EResult::Nothing);
    EXPECT_EQ(reader.Size(), 0u);
}

// A partial line stays buffered across Appends until its carriage return arrives. Two carriage
// returns in a row give an empty line.
TEST(LineReader, PartialLineWaitsForItsCarriageReturnAndEmptyLinesCount) {
    CLineReader reader;
    std::string line = "unchanged";
    reader.Append("1a");
    EXPECT_EQ(reader.Take(line), EResult::Nothing);
    reader.Append("2b\r\r");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "1a2b");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "");
}

// Byte 0x18 discards everything buffered before it. Take reports Reset with no line text and does
// not fill line with the earlier "old".
TEST(LineReader, ResetByteDropsWhatCameBeforeItAndNeverRepeatsAnOldLine) {
    CLineReader reader;
    std::string line;
    reader.Append("old\r");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    reader.Append("1a\x18");
    reader.Append("2b\r");
    line.clear();
    EXPECT_EQ(reader.Take(line), EResult::Reset);
    EXPECT_EQ(line, "");  // not "old"
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "2b");
}

// A complete line ahead of the reset byte is still delivered first, giving the order Line, Reset,
// Line.
TEST(LineReader, LineBeforeAResetByteIsStillDelivered) {
    CLineReader reader;
    std::string line;
    reader.Append(
        "ab\r\x18"
        "cd\r");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "ab");
    EXPECT_EQ(reader.Take(line), EResult::Reset);
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "cd");
}

// Append returns how many bytes it accepted, at most kCapacity. Once full, even a carriage return
// is refused, so no line can finish until Clear empties the buffer.
TEST(LineReader, FullBufferWithoutCarriageReturnTakesNoMoreUntilCleared) {
    CLineReader reader;
    EXPECT_EQ(reader.Append(std::string(CLineReader::kCapacity + 10, 'x')), CLineReader::kCapacity);
    EXPECT_TRUE(reader.Full());
    EXPECT_EQ(reader.Append("\r"), 0u);
    std::string line;
    EXPECT_EQ(reader.Take(line), EResult::Nothing);
    reader.Clear();
    reader.Append("ok\r");
    ASSERT_EQ(reader.Take(line), EResult::Line);
    EXPECT_EQ(line, "ok");
}

TEST(HexText, DigitValues) {
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << digits[i];
    // Every character that is not a hex digit gives 99, including NUL, the reset byte and a byte
    // with its high bit set.
    for (char c : std::string("gG/:@`xz \r\x18")) EXPECT_EQ(HexDigitValue(c), 99) << int(c);
    EXPECT_EQ(HexDigitValue('\0'), 99);
    EXPECT_EQ(HexDigitValue(static_cast<char>(0xB0)), 99);
}

// HexField keeps only the lowest width digits, so 0x1234 at width 2 gives "34".
TEST(HexText, FieldsAreLowerCaseZeroPaddedAndCutToWidth) {
    EXPECT_EQ(HexField(0x4010, 8), "00004010");
    EXPECT_EQ(HexField(0xAB, 2), "ab");
    EXPECT_EQ(HexField(0x1234, 2), "34");
    EXPECT_EQ(HexField(0xDEADBEEF, 8), "deadbeef");
}

// IsHexAnswer needs exactly the given length and hex digits only, so a sign fails. HexBytes needs
// two digits per byte, so 5 characters fail for 3 bytes.
TEST(HexText, AnswersMustHaveTheExactLengthAndOnlyDigits) {
    EXPECT_TRUE(IsHexAnswer("1a2B", 4));
    EXPECT_FALSE(IsHexAnswer("1a2", 4));
    EXPECT_FALSE(IsHexAnswer("1a2b5", 4));
    EXPECT_FALSE(IsHexAnswer("1a2x", 4));
    EXPECT_FALSE(IsHexAnswer("+1a2", 4));
    EXPECT_EQ(HexValue("1a2b"), 0x1a2bu);
    EXPECT_EQ(HexValue("ffffffff"), 0xffffffffu);
    std::uint8_t bytes[3] = {};
    ASSERT_TRUE(HexBytes("00ff7e", bytes, 3));
    EXPECT_EQ(bytes[1], 0xff);
    EXPECT_EQ(bytes[2], 0x7e);
    EXPECT_FALSE(HexBytes("00ff7", bytes, 3));
    EXPECT_FALSE(HexBytes("00fg7e", bytes, 3));
}

}  // namespace
}  // namespace ecutalk
