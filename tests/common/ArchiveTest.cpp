/*
 * Tests CArchive's writing and bounded reading. It covers round trips of numbers, strings and
 * counts at the length-prefix thresholds, the exact prefix bytes, and object records whose class
 * and repeat appearances are written as references. Malformed inputs must leave a sticky error
 * with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Archive.h"

namespace {

using common::CArchive;

TEST(Archive, NumbersAndTextsRoundTripAtEveryLengthPrefixBoundary) {
    // The lengths straddle each prefix switch: one byte below 255, the 0xFF escape with 16 bits,
    // then the 0xFFFF escape with 32 bits.
    const std::vector<std::size_t> lengths = {0, 1, 254, 255, 256, 0xFFFD, 0xFFFE, 0xFFFF, 70000};
    CArchive out;
    out.WriteU8(0xAB);
    out.WriteI16(-2);
    out.WriteI32(-123456);
    out.WriteFloat(1.5f);
    out.WriteDouble(-2.25);
    for (const std::size_t n : lengths) out.WriteString(std::string(n, 'x'));
    const std::vector<std::uint32_t> counts = {0u, 0xFFFEu, 0xFFFFu, 0x10000u};
    for (const std::uint32_t c : counts) {
        out.WriteCount(c);
        out.WriteBytes(std::vector<std::uint8_t>(c, 7));
    }

    CArchive in(out.Bytes());
    EXPECT_EQ(in.ReadU8(), 0xAB);
    EXPECT_EQ(in.ReadI16(), -2);
    EXPECT_EQ(in.ReadI32(), -123456);
    EXPECT_EQ(in.ReadFloat(), 1.5f);
    EXPECT_EQ(in.ReadDouble(), -2.25);
    for (const std::size_t n : lengths) EXPECT_EQ(in.ReadString().size(), n) << n;
    for (const std::uint32_t c : counts) {
        // With an element size of 1, the count read must fit the bytes that follow it.
        EXPECT_EQ(in.ReadCount(1), c);
        EXPECT_EQ(in.ReadBytes(c).size(), c);
    }
    EXPECT_TRUE(in.Ok()) << in.Error();
    EXPECT_TRUE(in.AtEnd());
}

TEST(Archive, PrefixFormsAreTheFrameworksBytes) {
    CArchive out;
    out.WriteString("AB");
    out.WriteString(std::string(300, 'c'));
    out.WriteCount(5);
    out.WriteCount(0x12345);
    const auto& b = out.Bytes();
    // "AB" takes one length byte. Length 300 takes 0xFF and then 300 in little-endian order, so
    // the counts start at index 6 + 300.
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[1], 'A');
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(b[4], 300 & 0xFF);
    EXPECT_EQ(b[5], 300 >> 8);
    const std::size_t c = 6 + 300;
    EXPECT_EQ(b[c], 5);
    EXPECT_EQ(b[c + 1], 0);
    // Count 5 takes two bytes. 0x12345 takes the 0xFFFF escape and then a 32-bit little-endian
    // value that begins with 0x45.
    EXPECT_EQ(b[c + 2], 0xFF);
    EXPECT_EQ(b[c + 3], 0xFF);
    EXPECT_EQ(b[c + 4], 0x45);
}

TEST(Archive, ObjectsGetClassRecordsOnceAndReferencesWhenMetAgain) {
    int a = 0, b = 0;
    CArchive out;
    ASSERT_TRUE(out.WriteObjectStart(&a, "CItem", 3));
    out.WriteI32(11);
    ASSERT_TRUE(out.WriteObjectStart(&b, "CItem", 3));
    out.WriteI32(22);
    // false means only a reference was written for a pointer seen before, or a null record for
    // nullptr, so no body follows.
    EXPECT_FALSE(out.WriteObjectStart(&a, "CItem", 3));
    EXPECT_FALSE(out.WriteObjectStart(nullptr, "CItem", 3));

    CArchive in(out.Bytes());
    auto first = in.ReadObjectStart();
    EXPECT_EQ(first.kind, CArchive::EObjectKind::New);
    EXPECT_EQ(first.className, "CItem");
    EXPECT_EQ(first.schema, 3);
    EXPECT_EQ(in.ReadI32(), 11);
    auto second = in.ReadObjectStart();
    EXPECT_EQ(second.kind, CArchive::EObjectKind::New);
    EXPECT_EQ(second.className, "CItem");
    EXPECT_EQ(in.ReadI32(), 22);
    auto again = in.ReadObjectStart();
    EXPECT_EQ(again.kind, CArchive::EObjectKind::Reference);
    EXPECT_EQ(again.index, first.index);
    EXPECT_EQ(in.ReadObjectStart().kind, CArchive::EObjectKind::Null);
    EXPECT_TRUE(in.Ok()) << in.Error();
    EXPECT_TRUE(in.AtEnd());
}

// 40000 objects push the indexes past kBigObjectTag, so the reference to the last one must use the
// long form.
TEST(Archive, ManyObjectsUseTheLongReferenceForm) {
    std::vector<int> items(40000);
    CArchive out;
    for (int& item : items) ASSERT_TRUE(out.WriteObjectStart(&item, "CItem", 1));
    EXPECT_FALSE(out.WriteObjectStart(&items.back(), "CItem", 1));
    CArchive in(out.Bytes());
    CArchive::SObjectRecord last;
    for (std::size_t i = 0; i < items.size(); ++i) last = in.ReadObjectStart();
    const auto ref = in.ReadObjectStart();
    ASSERT_TRUE(in.Ok()) << in.Error();
    EXPECT_EQ(ref.kind, CArchive::EObjectKind::Reference);
    EXPECT_EQ(ref.index, last.index);
    EXPECT_GT(ref.index, CArchive::kBigObjectTag);
}

// Hostile inputs: each must fail with a message, without reading past the end or allocating its claim.
TEST(Archive, BoundedReadsRefuseWhatTheBytesCannotHold) {
    struct SCase {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int what;  // 0 string, 1 count of 4-byte elements, 2 object, 3 u32, 4 string max 10
    };
    // Each byte string is one malformed case. {5,'a','b'} claims 5 text bytes with 2 present. 0x10
    // elements of 4 bytes need 64 bytes with 4 present. The 0xFF 0xFE marker is refused for
    // strings.
    const std::vector<SCase> cases = {
        {"string longer than the rest", {5, 'a', 'b'}, 0},
        {"32-bit string length of 4 GB", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"wide text marker", {0xFF, 0xFE, 0xFF, 2, 0, 0, 0}, 0},
        {"count beyond the bytes", {0x10, 0x00, 1, 2, 3, 4}, 1},
        {"32-bit count of 4 G", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 1},
        {"reference before any object", {0x01, 0x00}, 2},
        {"class reference before any class", {0x01, 0x80}, 2},
        {"class name cut short", {0xFF, 0xFF, 1, 0, 20, 0, 'C', 'x'}, 2},
        {"class name of zero length", {0xFF, 0xFF, 1, 0, 0, 0}, 2},
        {"big reference to nothing", {0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00}, 2},
        {"number cut short", {1, 2, 3}, 3},
        {"string over its field", {11, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}, 4},
    };
    for (const SCase& c : cases) {
        CArchive in(c.bytes);
        switch (c.what) {
            case 0:
                EXPECT_EQ(in.ReadString(), "");
                break;
            case 1:
                EXPECT_EQ(in.ReadCount(4), 0u);
                break;
            case 2:
                in.ReadObjectStart();
                break;
            case 3:
                EXPECT_EQ(in.ReadU32(), 0u);
                break;
            case 4:
                in.ReadString(10);
                break;
        }
        EXPECT_FALSE(in.Ok()) << c.name;
        EXPECT_FALSE(in.Error().empty()) << c.name;
        // The failure sticks: later reads give nothing.
        EXPECT_EQ(in.ReadU8(), 0) << c.name;
    }
}

TEST(Archive, ReferenceToAClassWhereAnObjectBelongsFails) {
    int a = 0;
    CArchive out;
    // Class records take an index too, so a reference to 1 names the class where an object is
    // expected.
    out.WriteObjectStart(&a, "CItem", 1);  // class is index 1, object index 2
    std::vector<std::uint8_t> bytes = out.Bytes();
    bytes.push_back(0x01);  // object reference to index 1, the class
    bytes.push_back(0x00);
    CArchive in(bytes);
    in.ReadObjectStart();
    ASSERT_TRUE(in.Ok());
    in.ReadObjectStart();
    EXPECT_FALSE(in.Ok());
}

// ExpectObject fails unless the class name matches and the stored schema is accepted; on failure,
// the message names the stored schema.
TEST(Archive, ExpectObjectChecksClassAndSchema) {
    int a = 0;
    CArchive out;
    out.WriteObjectStart(&a, "CLapColorMap", 2);
    {
        CArchive in(out.Bytes());
        std::uint16_t schema = 0;
        EXPECT_TRUE(in.ExpectObject("CLapColorMap", 2, &schema));
        EXPECT_EQ(schema, 2);
    }
    {
        CArchive in(out.Bytes());
        EXPECT_FALSE(in.ExpectObject("CLapColorMap", 1));
        EXPECT_NE(in.Error().find("schema 2"), std::string::npos) << in.Error();
    }
    {
        CArchive in(out.Bytes());
        EXPECT_FALSE(in.ExpectObject("CChannelColorMap", 9));
    }
}

}  // namespace
