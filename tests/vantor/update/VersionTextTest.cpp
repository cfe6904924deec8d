/*
 * Tests the text side of the update check: parsing version strings into parts, comparing them,
 * stripping a trailing line end, formatting a four-number file version, and the progress and
 * result texts shown to the user. Versions are parsed first and compared only as parsed parts, so
 * the comparison cases rely on the parser dropping leading zeros.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vantor/update/UpdateTexts.h"
#include "vantor/update/VersionText.h"

namespace vantor::update {
namespace {

// Each part keeps its digits as text: leading zeros are dropped ("002" gives "2"), and a part too
// big for 64 bits is still accepted.
TEST(VersionText, ParsesUpToFourDigitParts) {
    const struct {
        const char* text;
        std::optional<VersionParts> parts;
    } kCases[] = {
        {"2", VersionParts{"2"}},
        {"2.7", VersionParts{"2", "7"}},
        {"2.7.0.1", VersionParts{"2", "7", "0", "1"}},
        {"002.07.000", VersionParts{"2", "7", "0"}},
        {"18446744073709551616123.1", VersionParts{"18446744073709551616123", "1"}},
        {"", std::nullopt},
        {"2..7", std::nullopt},
        {".7", std::nullopt},
        {"2.", std::nullopt},
        {"2.7.0.1.5", std::nullopt},
        {"2.7a", std::nullopt},
        {"-2.7", std::nullopt},
        {"+2.7", std::nullopt},
        {" 2.7", std::nullopt},
        {"2.7\n", std::nullopt},
        {"2.7\r", std::nullopt},
        {"\xd9\xa2.7", std::nullopt},  // an Arabic-Indic digit is no digit here
    };
    // The quotes around the text make leading or trailing whitespace and line ends visible in a
    // failure message.
    for (const auto& c : kCases) EXPECT_EQ(ParseVersion(c.text), c.parts) << '"' << c.text << '"';
}

TEST(VersionText, ComparesFromTheMostSignificantPartWithMissingPartsAsZero) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } kCases[] = {
        {"2.7", "2.7", 0},
        {"2.7", "2.7.0.0", 0},
        {"2.7.0.1", "2.7", 1},
        {"2.7", "2.7.0.1", -1},
        {"2.6.9.9", "2.7", -1},
        {"3", "2.99.99.99", 1},
        {"2.10", "2.9", 1},  // numbers, not texts
        {"2.010", "2.10", 0},
        {"99999999999999999999999", "99999999999999999999998", 1},
        {"1.99999999999999999999999", "2", -1},
    };
    for (const auto& c : kCases) {
        const auto a = ParseVersion(c.a);
        const auto b = ParseVersion(c.b);
        // ASSERT ends the test here, so a case that fails to parse never reaches the dereferences
        // below.
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(CompareVersions(*a, *b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result exactly, so the comparer must return only
        // -1, 0 or 1.
        EXPECT_EQ(CompareVersions(*b, *a), -c.expected) << c.b << " vs " << c.a;
    }
}

// Strips a single "\n" or "\r\n" and nothing else; a bare "\n" becomes empty.
TEST(VersionText, OneTrailingLineEndIsNotPartOfTheVersion) {
    EXPECT_EQ(StripOneLineEnd("2.7.0.1\n"), "2.7.0.1");
    EXPECT_EQ(StripOneLineEnd("2.7.0.1\r\n"), "2.7.0.1");
    EXPECT_EQ(StripOneLineEnd("2.7.0.1"), "2.7.0.1");
    // Only one: a second line end stays and makes the text invalid.
    EXPECT_EQ(StripOneLineEnd("2.7\n\n"), "2.7\n");
    EXPECT_FALSE(ParseVersion(StripOneLineEnd("2.7\n\n")));
    EXPECT_EQ(StripOneLineEnd("\n"), "");
}

// Two trailing zero parts are dropped, giving two parts; otherwise all four are shown, and all
// zeros give an empty text.
TEST(VersionText, FileVersionShowsTwoOrFourParts) {
    const struct {
        unsigned parts[4];
        const char* text;
    } kCases[] = {
        {{2, 7, 0, 0}, "2.7"},
        {{2, 7, 0, 1}, "2.7.0.1"},
        {{2, 7, 3, 0}, "2.7.3.0"},
        {{0, 0, 0, 5}, "0.0.0.5"},
        {{0, 0, 0, 0}, ""},
        {{0x10002, 7, 0, 0}, "2.7"},  // 16 bits each, as the file version holds them
    };
    for (const auto& c : kCases) EXPECT_EQ(FileVersionText(c.parts), c.text);
    // The build's own version must produce a non-empty text that ParseVersion accepts.
    EXPECT_FALSE(BuildVersionText().empty());
    EXPECT_TRUE(ParseVersion(BuildVersionText()));
}

// The position is whole kilobytes, truncated (4095 bytes gives 3) and capped at 19000.
TEST(UpdateTexts, ProgressCountsKilobytesAndStopsTheBarAtItsEnd) {
    EXPECT_EQ(DownloadProgressText(0), "Please Wait... 0kb downloaded");
    EXPECT_EQ(DownloadProgressText(4096), "Please Wait... 4kb downloaded");
    EXPECT_EQ(DownloadProgressPosition(1023), 0);
    EXPECT_EQ(DownloadProgressPosition(4095), 3);
    EXPECT_EQ(DownloadProgressPosition(19000 * 1024), 19000);
    // A larger installer leaves the bar full while the text keeps counting.
    EXPECT_EQ(DownloadProgressPosition(std::int64_t{25000} * 1024), 19000);
    EXPECT_EQ(DownloadProgressText(std::int64_t{25000} * 1024), "Please Wait... 25000kb downloaded");
}

// Only VersionNotNewer gives the "No update available" text with an information icon.
TEST(UpdateTexts, OnlyANotNewerVersionSaysNoUpdateAndADeclineSaysNothing) {
    SUpdateOutcome o;
    o.result = EUpdateResult::NoNewerVersion;
    o.detail = EUpdateDetail::VersionNotNewer;
    ASSERT_TRUE(ResultMessage(o));
    EXPECT_EQ(ResultMessage(o)->text, "No update available");
    EXPECT_EQ(ResultMessage(o)->icon, common::EIcon::Information);

    o.detail = EUpdateDetail::VersionInvalid;
    ASSERT_TRUE(ResultMessage(o));
    EXPECT_NE(ResultMessage(o)->text, "No update available");

    for (const EUpdateResult failure :
         {EUpdateResult::NoInternet, EUpdateResult::RequestFailed, EUpdateResult::NoVersionData,
          EUpdateResult::DownloadFailed, EUpdateResult::OwnVersionUnreadable}) {
        o.result = failure;
        // The detail is reset so that the warning depends only on the result, not on a detail left
        // over from earlier.
        o.detail = EUpdateDetail::None;
        const auto message = ResultMessage(o);
        ASSERT_TRUE(message) << static_cast<int>(failure);
        EXPECT_NE(message->text, "No update available");
        EXPECT_EQ(message->icon, common::EIcon::Warning);
    }
    // A decline and a ready installer produce no message box at all.
    o.result = EUpdateResult::Declined;
    EXPECT_FALSE(ResultMessage(o));
    o.result = EUpdateResult::InstallerReady;
    EXPECT_FALSE(ResultMessage(o));
}

}  // namespace
}  // namespace vantor::update
