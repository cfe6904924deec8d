/*
 * Tests CPagePlacement, which turns a page window's rectangle into four fractions of the available
 * area (width, height, x, y). It writes them as text under the slot's value names in a settings
 * store, reads them back clamped to 0..1, and decides whether a page opens at its own rectangle,
 * tiled beside the other slot's page, or maximised. The tests put text into a
 * CMemorySettingsStore, either raw through StoreFractions or through Store. They read it back
 * through Read and ToRect, so parsing, formatting and deciding are checked both alone and as a
 * round trip.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "common/SettingsStore.h"
#include "vantor/app/PagePlacement.h"

namespace vantor::app {
namespace {

using common::kVantorKey;

// Writes raw text and skips FormatFraction, so a test can plant strings Store would never write,
// or a known earlier value. The four names come in the order width, height, x, y: for Calibration
// these are MainWindowWidth, MainWindowHeight, MainWindowPos_x and MainWindowPos_y.
void StoreFractions(common::ISettingsStore& store, EPlacementSlot slot, const char* w, const char* h,
                    const char* x, const char* y) {
    const auto names = CPagePlacement::ValueNames(slot);
    store.WriteText(kVantorKey, names[0], w);
    store.WriteText(kVantorKey, names[1], h);
    store.WriteText(kVantorKey, names[2], x);
    store.WriteText(kVantorKey, names[3], y);
}

// Out-of-range numbers are clamped, not rejected: "1.75" and "inf" give 1, "-0.25" and "-inf" give
// 0. Empty text, "abc" and "nan" give 0. Reading stops at the first character that isn't part of a
// number, so "0.333333xyz" gives 0.333333 and "0,500000" stops at the comma and gives 0.
TEST(PagePlacementTest, StoredTextReadsInTheCLocaleAndIsClampedIntoTheArea) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0.500000", 0.5},
        {"1", 1.0},
        {"0", 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {"0,500000", 0.0},  // what "%f" wrote under a comma locale reads as 0, as it always did
        {"-0.25", 0.0},
        {"1.75", 1.0},
        {"nan", 0.0},
        {"inf", 1.0},
        {"-inf", 0.0},
        {" 0.25", 0.25},
        {"+0.75", 0.75},
        {"1e-1", 0.1},
        {"0.333333xyz", 0.333333},
    };
    // The input text is streamed after the check so that a failing case names itself.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CPagePlacement::ParseFraction(c.text), c.expected) << c.text;
}

TEST(PagePlacementTest, FractionsAreWrittenWithAPointUnderACommaLocale) {
    // Whatever locale the process runs in, the text keeps its point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns can be overwritten by the next setlocale call, so it is copied
    // before the switch; a null result falls back to "C".
    const std::string saved = old ? old : "C";
    // If this locale is not installed, setlocale fails and leaves the locale unchanged, and the
    // checks below then only exercise the current locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(CPagePlacement::FormatFraction(0.5), "0.500000");
    // Six decimals, so one third rounds to "0.333333".
    EXPECT_EQ(CPagePlacement::FormatFraction(1.0 / 3.0), "0.333333");
    EXPECT_EQ(CPagePlacement::FormatFraction(0), "0.000000");
    // Restores the saved locale so that later tests in the process format and parse as before.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Rectangles are {x, y, width, height} in pixels of a w by h area. In these cases OwnRect is
// chosen only when both slots have a size; otherwise the page is tiled if the other page is open,
// or maximised if it is alone.
TEST(PagePlacementTest, OpeningDecisions) {
    const SPlacementFractions half{0.5, 1, 0, 0};
    const SPlacementFractions rightHalf{0.5, 1, 0.5, 0};
    // Value-initialised to all zeros, so HasSize is false and it stands for a slot with nothing
    // stored.
    const SPlacementFractions none{};
    const SPlacementFractions zeroWidth{0, 1, 0, 0};
    const SPlacementFractions zeroHeight{0.5, 0, 0, 0};
    const struct {
        const char* name;
        EPlacementSlot slot;
        SPlacementFractions own, other;
        bool otherOpen;
        int w, h;
        SPlacementDecision expected;
    } cases[] = {
        {"both slots sized: left half of the area",
         EPlacementSlot::Calibration,
         half,
         rightHalf,
         false,
         1000,
         600,
         {EPlacementMode::OwnRect, {0, 0, 500, 600}, {}}},
        {"both sized, other open: both at their own places",
         EPlacementSlot::Live,
         rightHalf,
         half,
         true,
         1000,
         600,
         {EPlacementMode::OwnRect, {500, 0, 500, 600}, {0, 0, 500, 600}}},
        {"own width 0, other open: tiled",
         EPlacementSlot::Calibration,
         zeroWidth,
         rightHalf,
         true,
         1000,
         600,
         {EPlacementMode::Tile, {0, 0, 500, 600}, {500, 0, 500, 600}}},
        {"other height 0, alone: maximised",
         EPlacementSlot::Calibration,
         half,
         zeroHeight,
         false,
         1000,
         600,
         {EPlacementMode::Maximise, {}, {}}},
        {"nothing stored, gauges page beside a map page: tiled, live on the right",
         EPlacementSlot::Live,
         none,
         none,
         true,
         1001,
         600,
         {EPlacementMode::Tile, {500, 0, 501, 600}, {0, 0, 500, 600}}},
        {"nothing stored, alone: maximised",
         EPlacementSlot::Live,
         none,
         none,
         false,
         1000,
         600,
         {EPlacementMode::Maximise, {}, {}}},
        {"area without size: nothing to place at",
         EPlacementSlot::Calibration,
         half,
         rightHalf,
         false,
         0,
         0,
         {EPlacementMode::Maximise, {}, {}}},
        {"a rectangle past the edge is moved inside",
         EPlacementSlot::Calibration,
         {0.5, 0.5, 0.9, 0.9},
         rightHalf,
         false,
         1000,
         600,
         {EPlacementMode::OwnRect, {500, 300, 500, 300}, {}}},
    };
    for (const auto& c : cases) {
        // Worked numbers from the cases: tiling 1001 pixels gives the left page 500 and the right
        // page 501, so the odd pixel goes right. The rectangle {0.5, 0.5, 0.9, 0.9} on 1000 by 600
        // is 500 by 300 at (900, 540). Its corner is pulled back to (1000-500, 600-300) = (500,
        // 300), keeping the size. A 0 by 0 area always maximises.
        const SPlacementDecision d = CPagePlacement::Decide(c.slot, c.own, c.other, c.otherOpen, c.w, c.h);
        EXPECT_EQ(d.mode, c.expected.mode) << c.name;
        EXPECT_EQ(d.page, c.expected.page) << c.name;
        EXPECT_EQ(d.other, c.expected.other) << c.name;
    }
}

// Store divides by the area, 500/1000 = 0.5 and 600/600 = 1, and writes each value with six
// decimals. It writes only the given slot, so the Live slot's SecWindowWidth stays absent.
TEST(PagePlacementTest, TheUsersRectangleIsStoredAsFractionsOfTheArea) {
    common::CMemorySettingsStore store;
    ASSERT_TRUE(CPagePlacement::Store(store, EPlacementSlot::Calibration, {0, 0, 500, 600}, 1000, 600));
    EXPECT_EQ(store.ReadText(kVantorKey, "MainWindowWidth"), "0.500000");
    EXPECT_EQ(store.ReadText(kVantorKey, "MainWindowHeight"), "1.000000");
    EXPECT_EQ(store.ReadText(kVantorKey, "MainWindowPos_x"), "0.000000");
    EXPECT_EQ(store.ReadText(kVantorKey, "MainWindowPos_y"), "0.000000");
    EXPECT_FALSE(store.HasValue(kVantorKey, "SecWindowWidth"));

    // Dragged partly out of the area: the size is kept, the corner kept inside.
    ASSERT_TRUE(CPagePlacement::Store(store, EPlacementSlot::Live, {-100, 450, 400, 300}, 1000, 600));
    // The rectangle {-100, 450, 400, 300} gives width 400/1000 = 0.4 and height 300/600 = 0.5. x
    // is clamped from -100 to 0, and y = 450 would end at 750, past 600, so it moves to 300, which
    // is 300/600 = 0.5.
    const SPlacementFractions live = CPagePlacement::Read(store, EPlacementSlot::Live);
    EXPECT_DOUBLE_EQ(live.width, 0.4);
    EXPECT_DOUBLE_EQ(live.height, 0.5);
    EXPECT_DOUBLE_EQ(live.x, 0.0);
    EXPECT_DOUBLE_EQ(live.y, 0.5);

    // Round trip through the store gives the same rectangle.
    const SPlacementFractions cal = CPagePlacement::Read(store, EPlacementSlot::Calibration);
    // ToRect multiplies back: 0.5 * 1000 = 500 and 1 * 600 = 600, which rebuilds the stored
    // rectangle exactly.
    EXPECT_EQ(CPagePlacement::ToRect(cal, 1000, 600), (SPlacementRect{0, 0, 500, 600}));
}

// Store returns false when the area's width or height is zero or negative, and then writes
// nothing. The check after the loop relies on that: the planted "0.5" survives and is not
// rewritten as "0.500000".
TEST(PagePlacementTest, AnAreaWithoutSizeStoresNothing) {
    common::CMemorySettingsStore store;
    StoreFractions(store, EPlacementSlot::Calibration, "0.5", "1", "0", "0");
    for (const auto& area : {std::pair{0, 600}, std::pair{1000, 0}, std::pair{-5, -5}}) {
        EXPECT_FALSE(CPagePlacement::Store(store, EPlacementSlot::Calibration, {0, 0, 10, 10}, area.first,
                                           area.second));
    }
    EXPECT_EQ(store.ReadText(kVantorKey, "MainWindowWidth"), "0.5");
    EXPECT_FALSE(store.HasValue(kVantorKey, "SecWindowWidth"));
}

// The two slots use separate value names, so writing Live leaves Calibration's values untouched.
TEST(PagePlacementTest, ReadGivesTheSlotsOwnValues) {
    common::CMemorySettingsStore store;
    StoreFractions(store, EPlacementSlot::Calibration, "0.5", "1", "0", "0");
    StoreFractions(store, EPlacementSlot::Live, "0.4", "0.6", "0.6", "0.4");
    const SPlacementFractions cal = CPagePlacement::Read(store, EPlacementSlot::Calibration);
    const SPlacementFractions live = CPagePlacement::Read(store, EPlacementSlot::Live);
    EXPECT_DOUBLE_EQ(cal.width, 0.5);
    EXPECT_DOUBLE_EQ(live.x, 0.6);
    EXPECT_DOUBLE_EQ(live.height, 0.6);
    // cal has width 0.5 and height 1, so it has a size; the all-zero default has none.
    EXPECT_TRUE(cal.HasSize());
    EXPECT_FALSE(SPlacementFractions{}.HasSize());
}

}  // namespace
}  // namespace vantor::app
