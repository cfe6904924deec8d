#pragma once
// The files the suite shares with its 8-bit origins (recordings, scripts' texts) hold Latin-1 text; the
// terminal, Qt and file names speak UTF-8. These convert at that border.
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Every byte is one character, so every byte string converts.
std::string Latin1ToUtf8(std::string_view latin1);
// nullopt when the text is not valid UTF-8 or holds a character Latin-1 does not have.
std::optional<std::string> Utf8ToLatin1(std::string_view utf8);

}  // namespace common
