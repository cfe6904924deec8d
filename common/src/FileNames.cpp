/*
 * Turns titles into file names, and checks that a name is a single path component before joining
 * it onto a folder.
 */
#include "common/FileNames.h"

namespace common {

// Replaces each of nine punctuation characters with a digit from 1 to 9 and keeps every other
// byte, so the length never changes: "a/b:c" becomes "a5b3c".
std::string FileNameFromTitle(std::string_view title) {
    std::string out(title);
    for (char& c : out) {
        switch (c) {
            case '<':
                c = '1';
                break;
            case '>':
                c = '2';
                break;
            case ':':
                c = '3';
                break;
            case '"':
                c = '4';
                break;
            case '/':
                c = '5';
                break;
            case '\\':
                c = '6';
                break;
            case '|':
                c = '7';
                break;
            case '?':
                c = '8';
                break;
            case '*':
                c = '9';
                break;
            default:
                break;
        }
    }
    return out;
}

bool IsSafeLeafName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    // A drive prefix such as "C:" would leave the folder on Windows.
    if (name.size() >= 2 && name[1] == ':') return false;
    return true;
}

std::filesystem::path SafeJoin(const std::filesystem::path& folder, std::string_view name) {
    // An empty path tells the caller the name was refused, for example "..", "a/b" or "C:x".
    if (!IsSafeLeafName(name)) return {};
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace common
