/*
 * These tests check ReadSessionConstants, which takes typed globals and functions from a Lua state
 * and falls back to defaults for values that are missing, of the wrong type or out of range. They
 * also cover the pure helpers for the connected title (AreaText, TitleField) and the status-bar
 * save indicator's position (SaveIndicatorRect).
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "vantor/session/SessionConstants.h"
#include "vantor/session/SessionView.h"

namespace vantor::session {
namespace {

// Each script runs in a fresh state with the standard libraries. A failing script reports the
// error text from the top of the stack. The constants are read before the state is closed and
// returned by value.
SSessionConstants ReadFrom(const char* script) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    EXPECT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    const SSessionConstants c = ReadSessionConstants(L);
    lua_close(L);
    return c;
}

TEST(SessionConstants, DefaultsWhenNothingIsDefined) {
    const SSessionConstants c = ReadFrom("");
    EXPECT_EQ(c.titleLength, 32u);
    EXPECT_EQ(c.titleOffset, 0u);
    EXPECT_FALSE(c.password);
    EXPECT_EQ(c.passwordLength, 16u);
    EXPECT_EQ(c.passwordOffset, 0u);
    EXPECT_FALSE(c.calTable.has_value());
    EXPECT_FALSE(c.hasGetEcuSoftwareId);
    EXPECT_FALSE(c.hasGetScriptsSoftwareId);
    EXPECT_FALSE(c.hasSaveEcu);
}

TEST(SessionConstants, ReadsNumbersAndFunctions) {
    const SSessionConstants c = ReadFrom(
        "TITLELENGTH=20 TITLEOFFSET=0x10 PASSWORD=1 PASSWORDLENGTH=8 PASSWORDOFFSET=0x28 CALTABLE=0x40000 "
        "function GetECUSoftwareID() end function GetScriptsSoftwareID() end function SaveECU() end");
    EXPECT_EQ(c.titleLength, 20u);
    EXPECT_EQ(c.titleOffset, 0x10u);
    EXPECT_TRUE(c.password);
    EXPECT_EQ(c.passwordLength, 8u);
    EXPECT_EQ(c.passwordOffset, 0x28u);
    ASSERT_TRUE(c.calTable.has_value());
    EXPECT_EQ(*c.calTable, 0x40000u);
    EXPECT_TRUE(c.hasGetEcuSoftwareId);
    EXPECT_TRUE(c.hasGetScriptsSoftwareId);
    EXPECT_TRUE(c.hasSaveEcu);
}

// Only real numbers and functions count. The string '40', a table and the number 1 bound to
// SaveECU are all ignored.
TEST(SessionConstants, ValuesThatAreNotNumbersOrOutOfBoundsKeepTheDefaults) {
    // A numeric string is not a number; a huge or negative area length would ask for an
    // unbounded buffer.
    const SSessionConstants c = ReadFrom(
        "TITLELENGTH='40' TITLEOFFSET={} PASSWORD='1' PASSWORDLENGTH=1e12 CALTABLE='0x40000' SaveECU=1");
    EXPECT_EQ(c.titleLength, 32u);
    EXPECT_EQ(c.titleOffset, 0u);
    EXPECT_FALSE(c.password);
    EXPECT_EQ(c.passwordLength, 16u);
    EXPECT_FALSE(c.calTable.has_value());
    EXPECT_FALSE(c.hasSaveEcu);
    // The title length is accepted only within 0..4096 inclusive. Both -1 and 4097 keep the
    // default of 32.
    EXPECT_EQ(ReadFrom("TITLELENGTH=-1").titleLength, 32u);
    EXPECT_EQ(ReadFrom("TITLELENGTH=4096").titleLength, 4096u);
    EXPECT_EQ(ReadFrom("TITLELENGTH=4097").titleLength, 32u);
    EXPECT_EQ(ReadFrom("TITLELENGTH=0").titleLength, 0u);
}

// Numbers are truncated toward zero and then reduced modulo 2^32. For example -7.9 becomes -7,
// which is 0xFFFFFFF9, and 4294967296 + 5 becomes 5. NaN from 0/0 gives 0.
TEST(SessionConstants, AddressesWrapModulo32Bits) {
    EXPECT_EQ(*ReadFrom("CALTABLE=-1").calTable, 0xFFFFFFFFu);
    EXPECT_EQ(*ReadFrom("CALTABLE=4294967296 + 5").calTable, 5u);
    EXPECT_EQ(*ReadFrom("CALTABLE=7.9").calTable, 7u);
    EXPECT_EQ(*ReadFrom("CALTABLE=-7.9").calTable, 0xFFFFFFF9u);
    EXPECT_EQ(*ReadFrom("CALTABLE=0/0").calTable, 0u);
    EXPECT_EQ(*ReadFrom("CALTABLE=-0x10000").calTable, 0xFFFF0000u);
}

TEST(SessionTitle, AreaTextStopsAtTheFirstZero) {
    const std::uint8_t bytes[] = {'A', 'B', 0, 'C'};
    // The length bounds the scan, so a limit of 1 returns "A" before the zero is reached.
    EXPECT_EQ(AreaText(bytes, 4), "AB");
    EXPECT_EQ(AreaText(bytes, 1), "A");
    EXPECT_EQ(AreaText(bytes + 2, 2), "");
}

TEST(SessionTitle, TitleIsRightAlignedIn32Characters) {
    // The text is padded on the left to 32 characters: 3 characters get 29 spaces. Longer text is
    // kept whole.
    EXPECT_EQ(TitleField("ECU"), std::string(29, ' ') + "ECU");
    EXPECT_EQ(TitleField(""), std::string(32, ' '));
    const std::string full = "VANTOR DEMO ECU  CAL 2.7 R01    ";
    EXPECT_EQ(TitleField(full), full);
    EXPECT_EQ(TitleField(full + "LONGER"), full + "LONGER");
}

TEST(SessionIndicator, SitsLeftOfTheStatusBarsRightEdgeWhenThereIsRoom) {
    // Widths up to 500 give no indicator. At 501 the rect is {51, 2, 128, 28}, left edge width -
    // 450. The checks against 1200 show the left and top edges inclusive and the right (827) and
    // bottom (28) edges exclusive.
    EXPECT_FALSE(SaveIndicatorRect(500).has_value());
    const std::optional<SIndicatorRect> rect = SaveIndicatorRect(501);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(*rect, (SIndicatorRect{51, 2, 128, 28}));
    const SIndicatorRect wide = *SaveIndicatorRect(1200);
    EXPECT_TRUE(wide.Contains(750, 2));
    EXPECT_TRUE(wide.Contains(826, 27));
    EXPECT_FALSE(wide.Contains(827, 10));
    EXPECT_FALSE(wide.Contains(749, 10));
    EXPECT_FALSE(wide.Contains(800, 28));
    EXPECT_FALSE(wide.Contains(800, 1));
}

}  // namespace
}  // namespace vantor::session
