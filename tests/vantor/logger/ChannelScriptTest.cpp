// The channel text of a page script and its rewrite between the markers: the saved script loads with
// Lua, rebuilds the block the save built, and keeps every byte outside the markers.
#include <cstring>
#include <string>
#include <vector>

#include "LoggerTestSupport.h"
#include "vantor/logger/ChannelLibrary.h"
#include "vantor/logger/ChannelScript.h"

namespace vantor::logger::test {
namespace {

using VantorLoggerScript = CLoggerFixture;

SChannelRecord Record(const std::string& longName, const std::string& name) {
    return ParseChannelLibrary(std::string(kHeading) + "\n" + Line(longName, name)).records.at(0);
}

TEST(VantorLoggerScriptText, OneChannelAsTheScriptCarriesIt) {
    SChannelRecord r = Record("Engine speed", "RPM");
    const std::string text = ChannelScriptText(r, "\r\n");
    const std::string expected =
        "    --Adds a channel to the list of channels configured for being logged\r\n"
        "    --maximum channels that can be added : 71\r\n"
        "    AddLoggerChannel (\r\n"
        "                      \"RPM\",          -- Channel Name: max 8 chars\r\n"
        "                      \"Engine speed\",          -- Channel LongName: max 28 chars\r\n"
        "                      \"rpm\",          -- Measure Unit: Max 9 chars\r\n"
        "                      0,             -- Interface Buffer Channel Offset: >= 0 and <= 127\r\n"
        "                      2,               -- Interface Buffer Channel Length: can be 1 or 2\r\n"
        "                      10,            -- Channel Sampling Frequency (Hz): >= 1 and  <= 100\r\n"
        "                      0,              -- Number of Decimal Places\r\n"
        "                      \"0\",           -- Signed: max 1 character, if != '0' the channel has signed "
        "values\r\n"
        "                      9000,             -- Top Alarm (float)\r\n"
        "                      0,             -- Low Alarm (float)\r\n"
        "                      0,              -- Offset1 offset (float)\r\n"
        "                      1,                -- Offset1 Gain (float)\r\n"
        "                      0,              -- Offset2 offset (float)\r\n"
        "                      1,                -- Offset2 Gain (float)\r\n"
        "                      10000,             -- Top Range (float)\r\n"
        "                      0,             -- Low Range (float)\r\n"
        "                      -1               -- Table ID (int), -1 for none\r\n"
        "                     )\r\n"
        "\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(VantorLoggerScript, SavedScriptLoadsAndKeepsTheOutsideByteForByte) {
    const std::string before =
        "-- Logger page \xE9t\xE9\r\nfunction Configure()\r\n    ResetLoggerConf()\r\n    ";
    const std::string after =
        "-- end logger channel config\r\nend\r\nConfigure()\r\nlocal tail = \"kept\" -- \x01 odd bytes\r\n";
    const std::string original = before + kStartMarker + "\r\n    AddLoggerChannel(\"OLD\")\r\n    " + after;

    // Texts that would break a Lua string are escaped; numbers stand as they are.
    // (The library format cannot carry a double quote; an edited unit or a future format could.)
    SChannelRecord odd = Record("Odd", "ODD");
    odd[kFieldLongName] = "Quote \" back \\ slash";
    odd[kFieldName] = "Q\"\\";
    odd[kFieldUnit] = "line\nend";
    odd[kFieldTopAlarm] = " 1e3 ";
    const std::vector<SChannelRecord> channels = {Record("Engine speed", "RPM"), odd};

    std::string saved;
    ASSERT_EQ(RewriteChannelConfig(original, channels, saved), ERewrite::Done);
    EXPECT_EQ(saved.rfind(before + "\n" + kStartMarker + "\n", 0), 0u);
    ASSERT_GE(saved.size(), after.size());
    EXPECT_EQ(saved.substr(saved.size() - after.size() - 5), ")\r\n\r\n" + after);
    EXPECT_EQ(saved.find("OLD"), std::string::npos);

    const auto path = WriteText("var_logger.lua", saved);
    ecu::CLoggerConfig loaded;
    ASSERT_EQ(RunScript(path, &loaded), "");
    ASSERT_EQ(loaded.ChannelCount(), 2u);
    EXPECT_EQ(loaded.Channel(1).longName, "Quote \" back \\ slash");
    EXPECT_EQ(loaded.Channel(1).name, "Q\"\\");
    EXPECT_EQ(loaded.Channel(1).unit, "line\nend");
    EXPECT_EQ(loaded.Channel(1).topAlarm, 1000.0f);

    // Saving again replaces the channels between the markers; each save puts one more line feed
    // before the start marker, and nothing else outside the markers changes.
    std::string again;
    ASSERT_EQ(RewriteChannelConfig(saved, {channels[0]}, again), ERewrite::Done);
    EXPECT_EQ(again.rfind(before + "\n\n" + kStartMarker + "\n", 0), 0u);
    EXPECT_EQ(again.substr(again.size() - after.size()), after);
    std::string third;
    ASSERT_EQ(RewriteChannelConfig(again, {channels[0]}, third), ERewrite::Done);
    EXPECT_EQ(third, again.substr(0, before.size()) + "\n" + again.substr(before.size()));
    ASSERT_EQ(RunScript(WriteText("again.lua", again), &loaded), "");
    EXPECT_EQ(loaded.ChannelCount(), 1u);
}

// The saved text is byte for byte what other programs write and read: a line feed and the start
// marker with a line feed, the channel lines with CR LF whatever the file's own line ends, then the
// file from the end marker on (blanks before it on its line belong to the replaced part).
TEST(VantorLoggerScriptText, SavedBytesAroundTheMarkers) {
    const SChannelRecord record = Record("A", "B");
    const std::string channel = ChannelScriptText(record, "\r\n");
    struct SCase {
        std::string script;
        std::string expected;
    };
    const std::string start(kStartMarker), end(kEndMarker);
    for (const SCase& c : {
             SCase{"a\n" + start + "\n" + end + "\n", "a\n\n" + start + "\n" + channel + end + "\n"},
             SCase{"a\r\n" + start + "\r\n  old\r\n    " + end + "\r\nz",
                   "a\r\n\n" + start + "\n" + channel + end + "\r\nz"},
             SCase{"x" + start + end, "x\n" + start + "\n" + channel + end},
         }) {
        std::string out;
        ASSERT_EQ(RewriteChannelConfig(c.script, {record}, out), ERewrite::Done) << c.script;
        EXPECT_EQ(out, c.expected) << c.script;
    }
}

TEST(VantorLoggerScriptText, MissingMarkersAndBadNumbersChangeNothing) {
    std::string out = "untouched";
    std::string error;
    const std::string noEnd = std::string("x\n") + kStartMarker + "\n";
    const std::string endFirst = std::string("x\n") + kEndMarker + "\n" + kStartMarker + "\n";
    EXPECT_EQ(RewriteChannelConfig(noEnd, {}, out, &error), ERewrite::NoMarkers);
    EXPECT_EQ(RewriteChannelConfig(endFirst, {}, out, &error), ERewrite::NoMarkers);
    EXPECT_EQ(RewriteChannelConfig("no markers", {}, out, &error), ERewrite::NoMarkers);
    // A start marker that is the file's very first character does not count as found.
    const std::string first = std::string(kStartMarker) + "\n" + kEndMarker + "\n";
    EXPECT_EQ(RewriteChannelConfig(first, {}, out, &error), ERewrite::NoMarkers);
    EXPECT_EQ(out, "untouched");

    const std::string script = std::string("x\n") + kStartMarker + "\n" + kEndMarker + "\n";
    struct SCase {
        std::size_t field;
        const char* text;
    };
    for (const SCase& c : {SCase{kFieldTopAlarm, "1,5"}, SCase{kFieldGain1, ""},
                           SCase{kFieldFrequency, "10.5"}, SCase{kFieldTableId, "0x10"},
                           SCase{kFieldBottomRange, "nan"}, SCase{kFieldBufferOffset, "1) os.exit("}}) {
        SChannelRecord r = Record("Engine speed", "RPM");
        r[c.field] = c.text;
        EXPECT_EQ(RewriteChannelConfig(script, {r}, out, &error), ERewrite::BadNumber) << c.text;
        EXPECT_EQ(out, "untouched");
        EXPECT_EQ(error, std::string(FieldLabel(c.field)) + " of channel \"RPM\" is not " +
                             (FieldKind(c.field) == EFieldKind::Whole ? "a whole number" : "a number") +
                             ": \"" + c.text + "\"");
    }
}

TEST(VantorLoggerScriptText, RecordAndBlockChannelsMeet) {
    SChannelRecord r = Record("Engine speed", "RPM");
    r[kFieldFrequency] = "250";
    r[kFieldBufferLength] = "3";
    r[kFieldDecimals] = "9";
    r[kFieldSigned] = "S";
    const ecu::SLoggerChannel c = ToLoggerChannel(r);
    EXPECT_EQ(c.frequency, 100);
    EXPECT_EQ(c.bufferLength, 2);
    EXPECT_EQ(c.decimals, 3);
    EXPECT_EQ(c.signedText, "S");
    EXPECT_EQ(c.topRange, 10000.0f);

    ecu::SLoggerChannel configured = c;
    configured.unit = "U";
    configured.gain1 = 0.5f;
    configured.tableId = 17;
    SChannelRecord back = r;
    CopyConfiguredValues(configured, back);
    EXPECT_EQ(back[kFieldUnit], "U");
    EXPECT_EQ(back[kFieldFrequency], "100");
    EXPECT_EQ(back[kFieldGain1], "0.500000");
    EXPECT_EQ(back[kFieldTableId], "17");
    EXPECT_EQ(back[kFieldSigned], "S");  // not copied back
    EXPECT_EQ(back[kFieldLongName], "Engine speed");
}

}  // namespace
}  // namespace vantor::logger::test
