/*
 * Tests FileNameFromTitle, which swaps each forbidden character for its position digit in
 * <>:"/\|?*. It also tests leaf-name checks and SafeJoin, which returns an empty path when the
 * name could leave the folder.
 */
#include <gtest/gtest.h>

#include "common/FileNames.h"

using namespace common;

TEST(FileNames, ForbiddenCharactersBecomeDigits) {
    EXPECT_EQ(FileNameFromTitle("<>:\"/\\|?*"), "123456789");
    // ':' is third in the set and becomes 3; '<' becomes 1 and '>' becomes 2.
    EXPECT_EQ(FileNameFromTitle("Fuel: Main <RPM>"), "Fuel3 Main 1RPM2");
    EXPECT_EQ(FileNameFromTitle(""), "");
}

TEST(FileNames, SafeLeafNames) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"LOG0001.DTT", true}, {"", false},        {".", false},    {"..", false},
        {"../x", false},       {"a/b", false},     {"a\\b", false}, {"C:evil", false},
        {"tab\there", false},  {"..hidden", true}, {"name.", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeLeafName(c.name), c.safe) << c.name;
    EXPECT_TRUE(SafeJoin("/data", "../etc/passwd").empty());
    EXPECT_EQ(SafeJoin("/data", "a.dtt"), std::filesystem::path("/data/a.dtt"));
}
