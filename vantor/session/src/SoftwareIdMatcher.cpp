/*
 * Matches an identity against a pattern in which '?' takes one character and '*' jumps to the last
 * occurrence of the character after it, without backtracking. It also builds the warning shown on
 * a mismatch.
 */
#include "vantor/session/SoftwareIdMatcher.h"

namespace vantor::session {

bool MatchSoftwareId(const std::string& pattern, const std::string& identity) {
    std::size_t i = 0;  // into identity
    std::size_t k = 0;  // into pattern
    while (k < pattern.size()) {
        // An identity shorter than the pattern fails, even when all that is left of the pattern is
        // a trailing star.
        if (i == identity.size()) return false;
        const char p = pattern[k];
        if (p == '?') {
            ++i;
            ++k;
        } else if (p == '*') {
            if (k + 1 == pattern.size()) return true;
            // Jump to the last occurrence (at or after i) of the character that follows the star.
            const char next = pattern[k + 1];
            std::size_t j = identity.size();
            bool found = false;
            while (j > i) {
                --j;
                if (identity[j] == next) {
                    found = true;
                    break;
                }
            }
            if (!found) return false;
            // i lands on that character, which the pattern's next step then matches; for example,
            // "A*C" against "ABCXC" jumps to the last C and succeeds.
            i = j;
            ++k;
        } else {
            if (identity[i] != p) return false;
            ++i;
            ++k;
        }
    }
    // Leftover identity characters fail the match, so an empty pattern matches only an empty
    // identity.
    return i == identity.size();
}

std::string IdentityMismatchText(const std::string& ecuId, const std::string& scriptId) {
    std::string text = "Warning: ECU ID does not match current script files\r\n\r\n";
    text += "ECU ID is:    \"" + ecuId + "\"\r\n";
    text += "Script ID is: \"" + scriptId + "\"\r\n\r\n";
    text += "Do you want to continue (data corruption may occur)?";
    return text;
}

}  // namespace vantor::session
