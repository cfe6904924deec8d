// The dial's numbers for the initial look and a 200-pixel gauge.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vantor/live/gauges/DialGeometry.h"

namespace vantor::live {
namespace {

double Rad(double deg) { return deg * std::numbers::pi / 180.0; }

TEST(DialGeometry, InitialScaleHasElevenLabelsFromLowerLeftOverTheTop) {
    const SGaugeLook look;
    const SDialGeometry g = ComputeDial(look, EGaugeState::Stopped, 0, 0, 0, 200, 200);
    EXPECT_EQ(g.cx, 100);
    EXPECT_EQ(g.cy, 100);
    EXPECT_EQ(g.radius, 90);
    EXPECT_EQ(g.labelFontHeight, 15);
    EXPECT_EQ(g.majorPenWidth, 4);
    EXPECT_EQ(g.minorPenWidth, 2);
    ASSERT_EQ(g.labels.size(), 11u);
    const char* texts[] = {"-100", "-80", "-60", "-40", "-20", "0", "20", "40", "60", "80", "100"};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(g.labels[i].text, texts[i]) << i;
        const double theta = 135.0 + i * 27.0;
        // Label radius R - W/8 = 65, lifted by W/25 = 8.
        EXPECT_NEAR(g.labels[i].anchor.x, 100 + std::cos(Rad(theta)) * 65, 1e-6) << i;
        EXPECT_NEAR(g.labels[i].anchor.y, 92 + std::sin(Rad(theta)) * 65, 1e-6) << i;
    }
    // The top of the scale is straight above the centre.
    EXPECT_NEAR(g.labels[5].anchor.x, 100.0, 1e-9);
    EXPECT_NEAR(g.labels[5].anchor.y, 27.0, 1e-9);
    // Major ticks 10 pixels long from R; three minor ticks between labels, each 4 pixels long, the
    // fourth of each group under the next major tick.
    ASSERT_EQ(g.majorTicks.size(), 11u);
    EXPECT_NEAR(std::hypot(g.majorTicks[0].from.x - g.majorTicks[0].to.x,
                           g.majorTicks[0].from.y - g.majorTicks[0].to.y),
                10.0, 1e-9);
    EXPECT_NEAR(g.majorTicks[0].from.x, 100 + std::cos(Rad(135)) * 90, 1e-9);
    ASSERT_EQ(g.minorTicks.size(), 40u);
    EXPECT_NEAR(g.minorTicks[0].from.x, 100 + std::cos(Rad(141.75)) * 90, 1e-9);
    EXPECT_NEAR(g.minorTicks[0].to.y, 100 + std::sin(Rad(141.75)) * 86, 1e-9);
    EXPECT_NEAR(g.minorTicks[3].from.x, g.majorTicks[1].from.x, 1e-9);
    // Hidden bands (10..10) are not drawn; the bezel closes the circle.
    EXPECT_TRUE(g.bands.empty());
    EXPECT_DOUBLE_EQ(g.bezel.startDeg, 135.0);
    EXPECT_DOUBLE_EQ(g.bezel.sweepDeg, 405.0);
    EXPECT_NEAR(g.bezelPenWidth, 200.0 / 90.0, 1e-12);
    EXPECT_EQ(g.statusText, "Stopped");
    EXPECT_EQ(g.statusAnchor.y, 200.0);
}

TEST(DialGeometry, NeedleRestsAtTheEndsOfTheScale) {
    SGaugeLook look;
    look.minimum = 0;
    look.maximum = 100;
    EXPECT_DOUBLE_EQ(DialAngle(look, 0), 135.0);
    EXPECT_DOUBLE_EQ(DialAngle(look, 100), 405.0);
    EXPECT_DOUBLE_EQ(DialAngle(look, 50), 270.0);
    const SNeedleGeometry n = ComputeNeedle(look, 0, 0, 0, 200, 200);
    EXPECT_DOUBLE_EQ(n.length, 70.0);
    EXPECT_NEAR(n.polygon[0].x, 100 + std::cos(Rad(135)) * 70, 1e-9);
    EXPECT_NEAR(n.polygon[0].y, 100 + std::sin(Rad(135)) * 70, 1e-9);
    EXPECT_NEAR(n.polygon[1].x, 100 + std::cos(Rad(235)) * 4, 1e-9);
    EXPECT_DOUBLE_EQ(n.polygon[2].x, 100.0);
    EXPECT_DOUBLE_EQ(n.polygon[2].y, 100.0);
    EXPECT_NEAR(n.polygon[3].y, 100 + std::sin(Rad(35)) * 4, 1e-9);
    EXPECT_NEAR(n.valueAnchor.y, 200 * 0.1 + 200 * 0.77 - 4, 1e-9);
    EXPECT_NEAR(n.nameAnchor.y, 126.0, 1e-4);
    EXPECT_EQ(n.valueText, "0 ");
}

TEST(DialGeometry, BandsAreClippedAtTheEndAndHiddenWhenEmpty) {
    SGaugeLook look;
    look.minimum = 0;
    look.maximum = 100;
    look.red = {80, 120};
    look.yellow = {10, 10};
    look.green = {0, 50};
    const SDialGeometry g = ComputeDial(look, EGaugeState::Play, 0, 10, 20, 200, 200);
    ASSERT_EQ(g.bands.size(), 2u);
    EXPECT_DOUBLE_EQ(g.bands[0].arc.startDeg, 135.0);
    EXPECT_DOUBLE_EQ(g.bands[0].arc.sweepDeg, 135.0);
    EXPECT_EQ(g.bands[0].colour, 0x00FF00u);
    EXPECT_DOUBLE_EQ(g.bands[1].arc.startDeg, 351.0);
    EXPECT_DOUBLE_EQ(g.bands[1].arc.sweepDeg, 54.0);
    EXPECT_DOUBLE_EQ(g.bands[1].arc.left, 20.0);
    EXPECT_DOUBLE_EQ(g.bands[1].arc.width, 180.0);
    EXPECT_DOUBLE_EQ(g.bands[1].penWidth, 3.0);
}

// A band given high end first is drawn back from its first value to its second, as a script that
// names its bands that way sees it; only the part on the scale is drawn.
TEST(DialGeometry, BandGivenHighEndFirstIsDrawnBackwards) {
    struct SCase {
        double low, high;
        bool drawn;
        double start, sweep;
    };
    const SCase cases[] = {
        {80, 20, true, 351.0, -162.0},   // angle(80) back to angle(20)
        {120, 80, true, 405.0, -54.0},   // from the scale's end back to angle(80)
        {50, -30, true, 270.0, -135.0},  // from angle(50) back to the scale's start
        {20, 80, true, 189.0, 162.0},    // the usual order is unchanged
        {150, 120, false, 0.0, 0.0},     // wholly beyond the end
        {-50, -10, false, 0.0, 0.0},     // wholly before the start
        {-10, -50, false, 0.0, 0.0},     // reversed, wholly before the start
        {130, 110, false, 0.0, 0.0},     // reversed, wholly beyond the end
    };
    for (const SCase& c : cases) {
        SGaugeLook look;
        look.minimum = 0;
        look.maximum = 100;
        look.red = {c.low, c.high};
        const SDialGeometry g = ComputeDial(look, EGaugeState::Stopped, 0, 0, 0, 200, 200);
        ASSERT_EQ(g.bands.size(), c.drawn ? 1u : 0u) << c.low << " " << c.high;
        if (!c.drawn) continue;
        EXPECT_DOUBLE_EQ(g.bands[0].arc.startDeg, c.start) << c.low << " " << c.high;
        EXPECT_DOUBLE_EQ(g.bands[0].arc.sweepDeg, c.sweep) << c.low << " " << c.high;
        EXPECT_EQ(g.bands[0].colour, 0x0000FFu);
    }
}

TEST(DialGeometry, StatusLineCountsWholePercentsOfTheBuffer) {
    EXPECT_EQ(StatusText(EGaugeState::Record, 800), "Record 0%");
    EXPECT_EQ(StatusText(EGaugeState::Record, 801), "Record 1%");
    EXPECT_EQ(StatusText(EGaugeState::Record, 79999), "Record 99%");
    EXPECT_EQ(StatusText(EGaugeState::Full, 79999), "Full");
    EXPECT_EQ(StatusText(EGaugeState::Play, 3), "Play");
    EXPECT_EQ(StatusText(EGaugeState::Paused, 3), "Paused");
}

TEST(DialGeometry, ScaleCrossingZeroShowsZeroNotMinusZero) {
    SGaugeLook look;
    look.minimum = -2;
    look.maximum = 2;
    look.rangeDecimals = 1;
    const SDialGeometry g = ComputeDial(look, EGaugeState::Stopped, 0, 0, 0, 200, 200);
    ASSERT_EQ(g.labels.size(), 11u);
    EXPECT_EQ(g.labels[4].text, "-0.4");
    EXPECT_EQ(g.labels[5].text, "0.0");
    EXPECT_EQ(g.labels[10].text, "2.0");
}

TEST(DialGeometry, DegenerateInputsDrawSanely) {
    SGaugeLook look;
    look.minimum = 5;
    look.maximum = 5;
    look.rangeDecimals = 400;
    look.valueDecimals = -3;
    EXPECT_DOUBLE_EQ(DialAngle(look, 5), 135.0);
    EXPECT_DOUBLE_EQ(DialAngle(look, 1e9), 135.0);
    const SDialGeometry g = ComputeDial(look, EGaugeState::Stopped, 0, 0, 0, 0, 0);
    EXPECT_EQ(g.radius, 0);
    ASSERT_EQ(g.labels.size(), 11u);
    EXPECT_EQ(g.labels[0].text, "5.000000000000000");  // decimals clamped to 15
    const SNeedleGeometry n = ComputeNeedle(look, std::nan(""), 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(n.angleDeg, 135.0);
    EXPECT_EQ(n.valueText, "0 ");
    EXPECT_EQ(FormatFixed(1.25, 1), "1.2");
    EXPECT_EQ(FormatFixed(-0.5, 0), "-0");
}

TEST(DialGeometry, GlareAndDigitalReadOut) {
    const SGaugeLook look;
    const SGlareGeometry glare = ComputeGlare(look, 0, 0, 200, 200);
    EXPECT_EQ(glare.upperLeft, 20);
    EXPECT_EQ(glare.upperTop, 14);
    EXPECT_EQ(glare.upperWidth, 160);
    EXPECT_EQ(glare.upperHeight, 140);
    EXPECT_EQ(glare.upperAlpha, 149);
    EXPECT_EQ(glare.lowerLeft, 50);
    EXPECT_EQ(glare.lowerTop, 154);
    EXPECT_EQ(glare.lowerWidth, 100);
    EXPECT_EQ(glare.lowerHeight, 40);
    EXPECT_EQ(glare.lowerAlpha, 49);
    SGaugeLook digital;
    digital.valueDecimals = 2;
    const SDigitalGeometry d = ComputeDigital(digital, 12.346, 200);
    EXPECT_EQ(d.largeFontHeight, 66);
    EXPECT_EQ(d.smallFontHeight, 22);
    EXPECT_EQ(d.valueText, "12.35");
}

}  // namespace
}  // namespace vantor::live
