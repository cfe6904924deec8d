#pragma once
// The AddLoggerChannel calls a page script carries between its two marker comments, written from the
// selected library records, and the configuration block's channels built from the same records.
#include <string>
#include <string_view>
#include <vector>

#include "vantor/ecu/LoggerConfig.h"
#include "vantor/logger/ChannelLibrary.h"

namespace vantor::logger {

inline constexpr const char* kStartMarker = "-- start logger channel config";
inline constexpr const char* kEndMarker = "-- end logger channel config";

// "" when every numeric field of the record reads as a number, else what is wrong with the first one
// that does not (naming the channel and the field).
std::string CheckChannelNumbers(const SChannelRecord& record);

// One channel's comment lines and AddLoggerChannel call, each line ended by lineEnd, the last line
// empty. Texts are quoted and escaped for Lua; numbers are written as they stand, so the record must
// pass CheckChannelNumbers.
std::string ChannelScriptText(const SChannelRecord& record, std::string_view lineEnd);

enum class ERewrite { Done, NoMarkers, BadNumber };

// The script with the text between its markers replaced by the channels' calls. Everything before the
// start marker and from the end marker on is kept byte for byte; a line feed goes before the start
// marker and one after it, and the channel lines end in CR LF. A start marker at the very first
// character is not found. On failure out is untouched and error (when given) says why.
ERewrite RewriteChannelConfig(std::string_view script, const std::vector<SChannelRecord>& channels,
                              std::string& out, std::string* error = nullptr);

// The configuration block's view of a record (values clamped as AddLoggerChannel clamps them). The
// record must pass CheckChannelNumbers.
ecu::SLoggerChannel ToLoggerChannel(const SChannelRecord& record);
// Copies a configured channel's values back into its library record: unit, buffer offset and length,
// frequency, decimals, the eight floats as "%f" and the table ID.
void CopyConfiguredValues(const ecu::SLoggerChannel& channel, SChannelRecord& record);

}  // namespace vantor::logger
