/*
 * Turns library records into the Lua text of a page script and into configured channel values.
 * CheckChannelNumbers guards the numeric fields. ChannelScriptText lays one record out as an
 * AddLoggerChannel call, driven by the kArgumentRows table. RewriteChannelConfig finds the two
 * markers, checks every record and then splices the calls between the markers. ToLoggerChannel and
 * CopyConfiguredValues convert between a record's texts and the block's typed values, one in each
 * direction.
 */
#include "vantor/logger/ChannelScript.h"

#include <algorithm>

#include "vantor/live/GeneratedScript.h"
#include "vantor/logger/ChannelNumbers.h"

namespace vantor::logger {

namespace {

// Column layout of the generated call. kIndent is used for the comment lines and the opening,
// kArgumentIndent before each argument and kCloseIndent before the closing parenthesis.
constexpr std::size_t kIndent = 4;
constexpr std::size_t kArgumentIndent = 22;
constexpr std::size_t kCloseIndent = 21;

// One argument of AddLoggerChannel. It names the record field, whether it is written as a quoted
// Lua string, the spaces between the value (with its comma) and the trailing comment, and that
// comment.
struct SArgumentRow {
    std::size_t field;
    bool quoted;
    std::size_t spaces;
    const char* comment;
};

// Rows follow the call's argument order, not the record's. The short name comes before the long
// name, and the trigger field is never written, so 17 of the 18 fields appear.
const SArgumentRow kArgumentRows[] = {
    {kFieldName, true, 10, "-- Channel Name: max 8 chars"},
    {kFieldLongName, true, 10, "-- Channel LongName: max 28 chars"},
    {kFieldUnit, true, 10, "-- Measure Unit: Max 9 chars"},
    {kFieldBufferOffset, false, 13, "-- Interface Buffer Channel Offset: >= 0 and <= 127"},
    {kFieldBufferLength, false, 15, "-- Interface Buffer Channel Length: can be 1 or 2"},
    {kFieldFrequency, false, 12, "-- Channel Sampling Frequency (Hz): >= 1 and  <= 100"},
    {kFieldDecimals, false, 14, "-- Number of Decimal Places"},
    {kFieldSigned, true, 11, "-- Signed: max 1 character, if != '0' the channel has signed values"},
    {kFieldTopAlarm, false, 13, "-- Top Alarm (float)"},
    {kFieldLowAlarm, false, 13, "-- Low Alarm (float)"},
    {kFieldOffset1, false, 14, "-- Offset1 offset (float)"},
    {kFieldGain1, false, 16, "-- Offset1 Gain (float)"},
    {kFieldOffset2, false, 14, "-- Offset2 offset (float)"},
    {kFieldGain2, false, 16, "-- Offset2 Gain (float)"},
    {kFieldTopRange, false, 13, "-- Top Range (float)"},
    {kFieldBottomRange, false, 13, "-- Low Range (float)"},
    {kFieldTableId, false, 15, "-- Table ID (int), -1 for none"},
};

// The header requires records that pass CheckChannelNumbers, so the fallback matters only for a
// record that skipped that check.
std::int32_t WholeOr(const std::string& text, std::int32_t fallback) {
    return ParseWhole(text).value_or(fallback);
}
// Reads as double, then narrows to float, the block's type; a value such as 0.1 loses precision
// there.
float RealOr(const std::string& text) { return static_cast<float>(ParseReal(text).value_or(0.0)); }

}  // namespace

// Stops at the first failing field in field order. For example, a frequency of "fast" on channel
// RPM gives: Sampling Frequency of channel "RPM" is not a whole number: "fast".
std::string CheckChannelNumbers(const SChannelRecord& record) {
    for (std::size_t f = 0; f < kLibraryFieldCount; ++f) {
        const EFieldKind kind = FieldKind(f);
        if (kind == EFieldKind::Text) continue;
        const bool ok =
            kind == EFieldKind::Whole ? ParseWhole(record[f]).has_value() : ParseReal(record[f]).has_value();
        if (!ok) {
            return std::string(FieldLabel(f)) + " of channel \"" + record[kFieldName] + "\" is not " +
                   (kind == EFieldKind::Whole ? "a whole number" : "a number") + ": \"" + record[f] + "\"";
        }
    }
    return {};
}

// Output is two comment lines, the opening line, 17 argument lines, the closing parenthesis line
// and an empty line, each ended by lineEnd.
std::string ChannelScriptText(const SChannelRecord& record, std::string_view lineEnd) {
    std::string text;
    const std::string indent(kIndent, ' ');
    text += indent + "--Adds a channel to the list of channels configured for being logged";
    text += lineEnd;
    text += indent + "--maximum channels that can be added : 71";
    text += lineEnd;
    text += indent + "AddLoggerChannel (";
    text += lineEnd;
    const std::size_t rows = std::size(kArgumentRows);
    // Numbers are written with their blanks trimmed, so a field of " 5" appears as 5.
    for (std::size_t i = 0; i < rows; ++i) {
        const SArgumentRow& row = kArgumentRows[i];
        text += std::string(kArgumentIndent, ' ');
        // Texts are escaped so that any byte of the library keeps the script loadable; numbers passed
        // the C-locale check and stand as Lua numerals.
        text += row.quoted ? live::LuaQuoted(record[row.field]) : std::string(TrimBlanks(record[row.field]));
        // Every argument but the last takes a comma; the last one still gets its padding before
        // the comment.
        if (i + 1 < rows) text += ',';
        text += std::string(row.spaces, ' ');
        text += row.comment;
        text += lineEnd;
    }
    text += std::string(kCloseIndent, ' ') + ")";
    text += lineEnd;
    text += lineEnd;
    return text;
}

ERewrite RewriteChannelConfig(std::string_view script, const std::vector<SChannelRecord>& channels,
                              std::string& out, std::string* error) {
    const std::string_view start(kStartMarker);
    const std::string_view end(kEndMarker);
    // A marker counts only past the file's first character, as every other program that edits these
    // scripts finds it.
    const std::size_t startAt = script.find(start);
    // find returns the first occurrence. A script that starts with the start marker therefore
    // counts as having no markers, even if the marker appears again later. The end marker is
    // looked for only after the start marker.
    const std::size_t endAt = startAt == std::string_view::npos || startAt == 0
                                  ? std::string_view::npos
                                  : script.find(end, startAt + start.size());
    if (endAt == std::string_view::npos) {
        if (error)
            *error = "the script has no \"" + std::string(start) +
                     "\" after its first character, followed by \"" + std::string(end) + "\"";
        return ERewrite::NoMarkers;
    }
    // All records are checked before any text is built, so a BadNumber result leaves out
    // untouched.
    for (const SChannelRecord& record : channels) {
        const std::string problem = CheckChannelNumbers(record);
        if (!problem.empty()) {
            if (error) *error = problem;
            return ERewrite::BadNumber;
        }
    }
    // The layout other programs write and read back: a line feed, the start marker and a line feed,
    // the channel lines ended by CR LF, then the file from the end marker on. Each save thus puts one
    // more line feed before the start marker.
    std::string text;
    text.reserve(script.size() + channels.size() * 1600 + 2);
    // The prefix stops before the start marker. Everything from the start marker up to the end
    // marker, including the old calls and their line ends, is replaced.
    text.append(script.substr(0, startAt));
    text += '\n';
    text.append(start);
    text += '\n';
    for (const SChannelRecord& record : channels) text += ChannelScriptText(record, "\r\n");
    // The end marker and everything after it are copied unchanged.
    text.append(script.substr(endAt));
    out = std::move(text);
    return ERewrite::Done;
}

ecu::SLoggerChannel ToLoggerChannel(const SChannelRecord& record) {
    ecu::SLoggerChannel c;
    c.name = record[kFieldName];
    c.longName = record[kFieldLongName];
    c.unit = record[kFieldUnit];
    // Values are clamped to the ranges the call's comments state. A frequency of "250" becomes 100
    // and a buffer length of "0" becomes 1, decimals are held to 0..3, and the table ID is not
    // clamped.
    c.bufferOffset = std::clamp(WholeOr(record[kFieldBufferOffset], 0), 0, 127);
    c.bufferLength = std::clamp(WholeOr(record[kFieldBufferLength], 1), 1, 2);
    c.frequency = std::clamp(WholeOr(record[kFieldFrequency], 1), 1, 100);
    c.decimals = std::clamp(WholeOr(record[kFieldDecimals], 0), 0, 3);
    c.signedText = record[kFieldSigned];
    c.topAlarm = RealOr(record[kFieldTopAlarm]);
    c.lowAlarm = RealOr(record[kFieldLowAlarm]);
    c.offset1 = RealOr(record[kFieldOffset1]);
    c.gain1 = RealOr(record[kFieldGain1]);
    c.offset2 = RealOr(record[kFieldOffset2]);
    c.gain2 = RealOr(record[kFieldGain2]);
    c.topRange = RealOr(record[kFieldTopRange]);
    c.bottomRange = RealOr(record[kFieldBottomRange]);
    c.tableId = WholeOr(record[kFieldTableId], -1);
    return c;
}

// Names, signed text and trigger keep their library values. Floats are widened to double and
// written with six decimals, so a gain of 1.5 becomes "1.500000", which ParseReal reads back.
void CopyConfiguredValues(const ecu::SLoggerChannel& c, SChannelRecord& record) {
    record[kFieldUnit] = c.unit;
    record[kFieldBufferOffset] = WholeText(c.bufferOffset);
    record[kFieldBufferLength] = WholeText(c.bufferLength);
    record[kFieldFrequency] = WholeText(c.frequency);
    record[kFieldDecimals] = WholeText(c.decimals);
    record[kFieldTopAlarm] = RealText(c.topAlarm);
    record[kFieldLowAlarm] = RealText(c.lowAlarm);
    record[kFieldOffset1] = RealText(c.offset1);
    record[kFieldGain1] = RealText(c.gain1);
    record[kFieldOffset2] = RealText(c.offset2);
    record[kFieldGain2] = RealText(c.gain2);
    record[kFieldTopRange] = RealText(c.topRange);
    record[kFieldBottomRange] = RealText(c.bottomRange);
    record[kFieldTableId] = WholeText(c.tableId);
}

}  // namespace vantor::logger
