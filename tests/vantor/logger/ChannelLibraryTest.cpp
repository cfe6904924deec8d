// The channel library file: line ends, comments, the heading, damaged lines and the bounds.
#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "vantor/logger/ChannelLibrary.h"
#include "vantor/logger/ChannelNumbers.h"

namespace vantor::logger::test {
namespace {

using VantorLoggerLibrary = CLoggerFixture;

// Collects each record's short name in file order, duplicates included.
std::vector<std::string> Names(const SChannelLibrary& library) {
    std::vector<std::string> names;
    for (const SChannelRecord& r : library.records) names.push_back(r[kFieldName]);
    return names;
}

// CR LF, LF alone and CR alone all end a line, and empty lines between records are skipped.
TEST(VantorLoggerLibraryParse, LineEndsReadAlike) {
    const std::string a = Line("Engine speed", "RPM", "Yes");
    const std::string b = Line("Throttle", "TPS");
    struct SCase {
        const char* what;
        std::string text;
    };
    const SCase cases[] = {
        {"CR LF", std::string(kHeading) + "\r\n" + a + "\r\n" + b + "\r\n"},
        {"LF alone", std::string(kHeading) + "\n" + a + "\n" + b + "\n"},
        {"last line without an end", std::string(kHeading) + "\r\n" + a + "\r\n" + b},
        {"LF, last line without an end", std::string(kHeading) + "\n" + a + "\n" + b},
        {"CR alone", std::string(kHeading) + "\r" + a + "\r" + b + "\r"},
        {"empty lines between", std::string(kHeading) + "\r\n\r\n" + a + "\n\n" + b + "\r\n\r\n"},
    };
    for (const SCase& c : cases) {
        const SChannelLibrary library = ParseChannelLibrary(c.text);
        EXPECT_EQ(Names(library), (std::vector<std::string>{"RPM", "TPS"})) << c.what;
        EXPECT_TRUE(library.damaged.empty()) << c.what;
        ASSERT_EQ(library.records.size(), 2u) << c.what;
        EXPECT_EQ(library.records[0][kFieldTrigger], "Yes") << c.what;
        // Reading "-1" with nothing attached shows that no line-end character stays on the last
        // field.
        EXPECT_EQ(library.records[1][kFieldTableId], "-1") << c.what;  // the last field of a line
    }
}

TEST(VantorLoggerLibraryParse, HeadingCommentsAndExtraFields) {
    // The heading is skipped whatever it holds; "#" lines are comments; fields past the 18th are dropped.
    const std::string text = Line("Heading looks like a channel", "HEAD") + "\r\n" + "#" +
                             Line("Hidden", "HID") + "\r\n" + "  # indented comment\r\n" +
                             Line("Speed", "SPD") + ",\"extra\",\"more\"\r\n";
    const SChannelLibrary library = ParseChannelLibrary(text);
    EXPECT_EQ(Names(library), std::vector<std::string>{"SPD"});
    EXPECT_TRUE(library.damaged.empty());
    // Everything between quotes is taken as it is, commas and "#" included.
    const SChannelLibrary quoted = ParseChannelLibrary(std::string(kHeading) + "\n" + Line("A, #b", "X"));
    ASSERT_EQ(quoted.records.size(), 1u);
    EXPECT_EQ(quoted.records[0][kFieldLongName], "A, #b");
}

// Once a line has its 18 fields, whatever follows up to the line end belongs to fields that are
// ignored: a trailing comma or an unquoted extra column does not cost the channel.
TEST(VantorLoggerLibraryParse, AnythingAfterTheEighteenthFieldIsIgnored) {
    // Each extra, including an unclosed quote or text after a closing quote, is ignored once 18
    // fields are read. This holds on the last line without a line end as well, and both SPD lines
    // are kept as separate records.
    const std::string spd = Line("Speed", "SPD");
    for (const std::string& extra : {std::string(","), std::string(", "), std::string(",extra,1"),
                                     std::string(",\"x\"junk"), std::string(",\"open")}) {
        const std::string text = std::string(kHeading) + "\r\n" + spd + extra + "\r\n" +
                                 Line("Gear", "GEAR") + "\r\n" + spd + extra;
        const SChannelLibrary library = ParseChannelLibrary(text);
        EXPECT_EQ(Names(library), (std::vector<std::string>{"SPD", "GEAR", "SPD"})) << extra;
        EXPECT_TRUE(library.damaged.empty()) << extra;
        ASSERT_EQ(library.records.size(), 3u) << extra;
        EXPECT_EQ(library.records[0][kFieldTableId], "-1") << extra;
    }
}

TEST(VantorLoggerLibraryParse, DamagedLinesAreNamedAndTheRestIsRead) {
    const std::string good = Line("Good", "GOOD");
    struct SCase {
        const char* what;
        std::string line;
        std::string reason;
    };
    const SCase cases[] = {
        {"unclosed quote", "\"Broken,B", "a field has no closing quote"},
        {"too few fields", "\"A\",\"B\",\"C\"", "it has 3 fields, 18 are needed"},
        {"text outside quotes", "\"A\",B,\"C\"", "text outside the quotes of a field"},
        {"text after a quote", "\"A\"x,\"B\"", "text after the closing quote of a field"},
        {"ends after a comma", "\"A\",\"B\",", "the line ends after a comma"},
        {"frequency not a number", Line("Bad", "BAD", "", "fast"),
         "Sampling Frequency is not a whole number: \"fast\""},
        {"decimal comma", Line("Bad", "BAD", "", "10", "1,5"), "Table ID is not a whole number: \"1,5\""},
        {"field too long", "\"" + std::string(300, 'x') + "\"", "a field is longer than 255 characters"},
    };
    for (const SCase& c : cases) {
        const std::string text = std::string(kHeading) + "\r\n" + c.line + "\r\n" + good + "\r\n";
        const SChannelLibrary library = ParseChannelLibrary(text);
        EXPECT_EQ(Names(library), std::vector<std::string>{"GOOD"}) << c.what;
        ASSERT_EQ(library.damaged.size(), 1u) << c.what;
        EXPECT_EQ(library.damaged[0].line, 2u) << c.what;
        EXPECT_EQ(library.damaged[0].reason, c.reason) << c.what;
    }
    // A last line cut inside a field is damage too.
    const SChannelLibrary cut = ParseChannelLibrary(std::string(kHeading) + "\n" + good + "\n\"Cut");
    EXPECT_EQ(Names(cut), std::vector<std::string>{"GOOD"});
    ASSERT_EQ(cut.damaged.size(), 1u);
    EXPECT_EQ(cut.damaged[0].line, 3u);
}

TEST(VantorLoggerLibraryParse, DamageMessageNamesLinesAndCountsTheRest) {
    std::string text = std::string(kHeading) + "\n";
    for (int i = 0; i < 12; ++i) text += "\"only one field\"\n";
    const SChannelLibrary library = ParseChannelLibrary(text);
    ASSERT_EQ(library.damaged.size(), 12u);
    const std::string message = DamageText(library);
    EXPECT_EQ(message.rfind("logconf.csv: 12 damaged lines were left out.\nLine 2: it has 1 fields", 0), 0u)
        << message;
    EXPECT_NE(message.find("Line 11: "), std::string::npos);
    EXPECT_EQ(message.find("Line 12: "), std::string::npos);
    EXPECT_NE(message.find("... and 2 more."), std::string::npos);
    // With no damaged lines the message is empty.
    EXPECT_EQ(DamageText(ParseChannelLibrary(std::string(kHeading) + "\n" + Line("A", "B"))), "");
}

// A missing file is not an error and yields no records. A file one byte over kMaxLibraryBytes is
// refused and the records are emptied. A directory in the file's place is also refused.
TEST_F(VantorLoggerLibrary, FileIsBoundedAndAMissingFileIsEmpty) {
    SChannelLibrary library;
    std::string error;
    EXPECT_TRUE(ReadChannelLibrary(folder, library, &error));
    EXPECT_TRUE(library.records.empty());

    WriteLibrary({Line("Engine speed", "RPM", "Yes")});
    EXPECT_TRUE(ReadChannelLibrary(folder, library, &error));
    EXPECT_EQ(library.records.size(), 1u);

    WriteText(kLibraryFileName, std::string(kMaxLibraryBytes + 1, '#'));
    EXPECT_FALSE(ReadChannelLibrary(folder, library, &error));
    EXPECT_TRUE(library.records.empty());
    EXPECT_FALSE(error.empty());

    std::filesystem::remove(folder / kLibraryFileName);
    std::filesystem::create_directory(folder / kLibraryFileName);  // not a regular file
    EXPECT_FALSE(ReadChannelLibrary(folder, library, &error));
}

// ParseWhole trims blanks but rejects a plus sign, hex and 2147483648, which is one more than the
// largest 32-bit int. ParseReal rejects a decimal comma, hex floats, inf, nan and the overflowing
// 1e999. RealText writes six decimals.
TEST(VantorLoggerNumbers, CLocaleNumbersOnly) {
    EXPECT_EQ(ParseWhole("42"), 42);
    EXPECT_EQ(ParseWhole(" -1 "), -1);
    for (const char* bad : {"", "-", "+5", "1.0", "0x10", "2147483648", "1 2", "abc"}) {
        EXPECT_FALSE(ParseWhole(bad).has_value()) << bad;
    }
    EXPECT_EQ(ParseReal("0.5"), 0.5);
    EXPECT_EQ(ParseReal("-1e3"), -1000.0);
    EXPECT_EQ(ParseReal(" .25"), 0.25);
    for (const char* bad : {"", "1,5", "0x1p3", "+1", "inf", "nan", "1e999", "1.5.2", "1e"}) {
        EXPECT_FALSE(ParseReal(bad).has_value()) << bad;
    }
    EXPECT_EQ(RealText(8000.0f), "8000.000000");
    EXPECT_EQ(RealText(-0.125), "-0.125000");
    EXPECT_EQ(WholeText(-1), "-1");
}

}  // namespace
}  // namespace vantor::logger::test
