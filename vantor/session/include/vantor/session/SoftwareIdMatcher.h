#pragma once
// Decides whether the software identity an ECU reports fits the identity pattern
// the script folder was written for.
#include <string>

namespace vantor::session {

// Pattern characters: "?" stands for exactly one character; "*" skips ahead to the last
// occurrence of the character that follows it, and a trailing "*" takes the rest (at
// least one character); every other character must match exactly, letter case included.
// The whole identity must be used up. An empty pattern matches only an empty identity.
bool MatchSoftwareId(const std::string& pattern, const std::string& identity);

// The question asked when the identities differ (Yes goes on, No stays offline).
std::string IdentityMismatchText(const std::string& ecuId, const std::string& scriptId);

inline constexpr const char* kIdentityMismatchCaption = "Scripts/ECU Version Verification";

}  // namespace vantor::session
