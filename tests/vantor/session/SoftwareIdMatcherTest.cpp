#include <gtest/gtest.h>

#include "vantor/session/SoftwareIdMatcher.h"

namespace vantor::session {
namespace {

struct SMatchCase {
    const char* pattern;
    const char* identity;
    bool matches;
};

void PrintTo(const SMatchCase& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" vs \"" << c.identity << '"';
}

class SoftwareIdMatch : public ::testing::TestWithParam<SMatchCase> {};

TEST_P(SoftwareIdMatch, FollowsThePatternRules) {
    const SMatchCase& c = GetParam();
    EXPECT_EQ(MatchSoftwareId(c.pattern, c.identity), c.matches)
        << "pattern \"" << c.pattern << "\" identity \"" << c.identity << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftwareIdMatch,
                         ::testing::Values(
                             // A trailing star needs at least one more character.
                             SMatchCase{"ABC*", "ABC123", true}, SMatchCase{"ABC*", "ABC", false},
                             SMatchCase{"*", "X", true}, SMatchCase{"*", "", false},
                             // A question mark is exactly one character.
                             SMatchCase{"ABC?", "ABCD", true}, SMatchCase{"ABC?", "ABCDE", false},
                             SMatchCase{"ABC?", "ABC", false}, SMatchCase{"?B?", "ABC", true},
                             // An inner star skips to the last occurrence of the character after it.
                             SMatchCase{"A*C", "AXXC", true}, SMatchCase{"A*C", "ACC", true},
                             SMatchCase{"A*C", "AXXD", false}, SMatchCase{"A*C", "AC", true},
                             SMatchCase{"A*C*", "ABCDC1", true}, SMatchCase{"A*CD", "ACXCD", true},
                             // Jumping to the last occurrence means an earlier one cannot be used.
                             SMatchCase{"A*CX", "ACXC", false},
                             // Empty pattern only matches an empty identity.
                             SMatchCase{"", "", true}, SMatchCase{"", "A", false}, SMatchCase{"A", "", false},
                             // Exact characters, letter case included; extra characters of the identity fail.
                             SMatchCase{"abc", "ABC", false}, SMatchCase{"ABC", "ABCD", false},
                             SMatchCase{"VTR27-DEMO-*", "VTR27-DEMO-0001", true},
                             SMatchCase{"VTR27-DEMO-*", "VTR28-DEMO-0001", false}));

TEST(SoftwareIdMismatchText, IsTheWarningWordForWord) {
    EXPECT_EQ(IdentityMismatchText("VTR28-X", "VTR27-DEMO-*"),
              "Warning: ECU ID does not match current script files\r\n\r\n"
              "ECU ID is:    \"VTR28-X\"\r\n"
              "Script ID is: \"VTR27-DEMO-*\"\r\n\r\n"
              "Do you want to continue (data corruption may occur)?");
    EXPECT_STREQ(kIdentityMismatchCaption, "Scripts/ECU Version Verification");
}

}  // namespace
}  // namespace vantor::session
