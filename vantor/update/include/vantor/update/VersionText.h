#pragma once
// Version texts as the update server and the program write them: up to four decimal parts
// separated by ".", most significant first; missing trailing parts count as 0.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor::update {

inline constexpr std::size_t kMaxVersionParts = 4;

// The parts of a version text, each a non-empty run of digits without its leading zeros ("0"
// stays "0"). Parts are kept as digit strings, so a part of any length compares without overflow.
using VersionParts = std::vector<std::string>;

// nullopt for an empty text, an empty part ("2..7", ".7", "2."), a character other than a digit
// (signs, spaces and line ends included) or more than four parts.
std::optional<VersionParts> ParseVersion(std::string_view text);

// -1, 0 or 1 as a is older than, equal to or newer than b.
int CompareVersions(const VersionParts& a, const VersionParts& b);

// The version file with one trailing line end ("\n" or "\r\n") taken off: editors and "echo" add
// one, and it is not part of the version.
std::string_view StripOneLineEnd(std::string_view text);

// The program's version as its file version gives it: "a.b.c.d" when the less significant half
// (c, d) is not zero, else "a.b" when the more significant half (a, b) is not zero, else empty
// (no version). Each number is 16 bits wide in the file version.
std::string FileVersionText(const unsigned (&parts)[4]);

// The version of this build (from the project version).
std::string BuildVersionText();

}  // namespace vantor::update
