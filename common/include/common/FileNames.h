#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace common {

// A file name proposed from a title: the characters a file name cannot hold become digits
// ('<' 1, '>' 2, ':' 3, '"' 4, '/' 5, '\\' 6, '|' 7, '?' 8, '*' 9).
std::string FileNameFromTitle(std::string_view title);

// True when name is a plain file name that stays inside the folder it is joined to:
// not empty, not "." or "..", no path separators, no NUL and no control characters.
bool IsSafeLeafName(std::string_view name);

// folder / name when name is a safe leaf name; empty path otherwise.
std::filesystem::path SafeJoin(const std::filesystem::path& folder, std::string_view name);

}  // namespace common
