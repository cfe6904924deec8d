// The tile side and the places of the tiles.
#include <gtest/gtest.h>

#include "vantor/live/gauges/GaugeSet.h"
#include "vantor/live/gauges/TileLayout.h"

namespace vantor::live {
namespace {

TEST(TileLayout, SideFollowsTheFittingSteps) {
    struct SCase {
        int width, height, n, side;
    };
    // 1000 x 800 leaves 940 x 650 for the tiles.
    const SCase cases[] = {
        {1000, 800, 1, 650},   // first guess fits
        {1000, 800, 6, 313},   // the better of filling columns or rows
        {1000, 800, 32, 130},  // one more column and row
        {1000, 800, 4, 325},
    };
    for (const SCase& c : cases) {
        const auto side = TileSide(c.width, c.height, c.n);
        ASSERT_TRUE(side.has_value()) << c.n;
        EXPECT_EQ(*side, c.side) << c.n;
        // Whatever the steps chose holds every gauge.
        EXPECT_GE(((c.width - 60) / *side) * ((c.height - 150) / *side), c.n) << c.n;
    }
}

TEST(TileLayout, NothingToLayOutKeepsThePreviousSize) {
    EXPECT_FALSE(TileSide(1000, 800, 0).has_value());
    EXPECT_FALSE(TileSide(60, 800, 3).has_value());
    EXPECT_FALSE(TileSide(0, 0, 3).has_value());
    EXPECT_FALSE(TileSide(61, 151, 2).has_value());
    CGaugeSet set;
    set.Layout(1000, 800, 1000);  // no gauges
    EXPECT_EQ(set.TileWidth(), 196);
    set.NewGauge();
    set.Layout(10, 10, 10);  // no room
    EXPECT_EQ(set.TileWidth(), 196);
    EXPECT_EQ(set.TileHeight(), 216);
    set.Layout(1000, 800, 1000);
    EXPECT_EQ(set.TileWidth(), 650);
    EXPECT_EQ(set.TileHeight(), 650);
}

TEST(TileLayout, TilesFillRowsFromTheTopLeft) {
    const auto rects = PlaceTiles(3, 100, 100, 250);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (SGaugeRect{0, 30, 100, 100}));
    EXPECT_EQ(rects[1], (SGaugeRect{100, 30, 100, 100}));
    EXPECT_EQ(rects[2], (SGaugeRect{0, 130, 100, 100}));
    EXPECT_TRUE(PlaceTiles(0, 100, 100, 250).empty());
    CGaugeSet set;
    for (int i = 0; i < 6; ++i) set.NewGauge();
    set.Layout(1000, 800, 1000);
    EXPECT_EQ(set.Rect(2), (SGaugeRect{626, 30, 313, 313}));
    EXPECT_EQ(set.Rect(3), (SGaugeRect{0, 343, 313, 313}));
    EXPECT_EQ(set.HitTest(700, 100), 2);
    EXPECT_EQ(set.HitTest(999, 10), -1);
}

}  // namespace
}  // namespace vantor::live
