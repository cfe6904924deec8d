/*
 * Tests conversion between Latin-1 and UTF-8: every byte from 1 to 255 must round trip, and UTF-8
 * outside Latin-1 or malformed must give no value.
 */
#include <gtest/gtest.h>

#include "common/Latin1.h"

using common::Latin1ToUtf8;
using common::Utf8ToLatin1;

TEST(Latin1, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::string utf8 = Latin1ToUtf8(all);
    // Bytes 1 to 127 stay single bytes and 128 to 255 take two each, hence 127 + 256.
    EXPECT_EQ(utf8.size(), 127u + 2 * 128u);
    EXPECT_EQ(Utf8ToLatin1(utf8), all);
    EXPECT_EQ(Latin1ToUtf8("\xD6ltemp \xB0"
                           "C"),
              "\xC3\x96ltemp \xC2\xB0"
              "C");  // "Öltemp °C"
}

TEST(Latin1, Utf8OutsideLatin1OrBrokenIsRefused) {
    struct SCase {
        const char* utf8;
        bool converts;
    };
    // An empty input converts to an empty string rather than failing. Overlong forms and bare
    // Latin-1 bytes count as broken UTF-8.
    for (const SCase& c : {SCase{"Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 true},                   // "Grüße"
                           SCase{"\xE2\x82\xAC", false},  // the euro sign
                           SCase{"\xC3", false},          // cut short
                           SCase{"\xC3(", false},         // no continuation byte
                           SCase{"\xD6l", false},         // Latin-1, not UTF-8
                           SCase{"\xC1\x81", false},      // overlong "A"
                           SCase{"", true}})
        EXPECT_EQ(Utf8ToLatin1(c.utf8).has_value(), c.converts) << c.utf8;
    EXPECT_EQ(Utf8ToLatin1("Gr\xC3\xBC\xC3\x9F"
                           "e"),
              "Gr\xFC\xDF"
              "e");
}
