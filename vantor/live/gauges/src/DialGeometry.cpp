/*
 * Pure functions that turn a gauge's look, state and a pixel rectangle into plain geometry and
 * text for the painter to draw. DialAngle maps a value linearly onto the arc between the look's
 * start and end angles, and every tick, band and needle position is built on it. ComputeDial
 * covers the static parts: face, bezel, scale labels and ticks, and the three coloured bands.
 * ComputeNeedle, ComputeGlare and ComputeDigital cover the parts drawn each frame. No state is
 * kept between calls, so any of them may be called in any order.
 */
#include "vantor/live/gauges/DialGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace vantor::live {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Screen y grows downwards, so rising angles turn clockwise on screen.
SPointF Polar(int cx, int cy, double degrees, double radius) {
    const double a = Radians(degrees);
    return {cx + std::cos(a) * radius, cy + std::sin(a) * radius};
}

// The scale's own bounds for its loops: a script cannot set these, but a look built elsewhere
// must not make the painter loop for ever.
int Divisions(int n, int low, int high) { return std::clamp(n, low, high); }

}  // namespace

// Values outside the range are not clamped here. For a 0 to 100 scale from 135 to 405 degrees, 50
// gives 50 * 270 / 100 + 135 = 270, and 150 gives 540, past the end.
double DialAngle(const SGaugeLook& look, double value) {
    const double span = look.maximum - look.minimum;
    // A zero, infinite or NaN span, or a non-finite value, puts the needle at the scale's start.
    if (!(span != 0.0) || !std::isfinite(span) || !std::isfinite(value)) return look.startAngle;
    return (value - look.minimum) * 100.0 / span * (look.endAngle - look.startAngle) / 100.0 +
           look.startAngle;
}

// A non-finite value prints as 0. The decimals are limited to 0 through 15, and 400 bytes hold any
// finite double in fixed notation at that precision.
std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    decimals = std::clamp(decimals, 0, 15);
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    // to_chars never looks at the locale, and writes what "%.*f" writes in the C locale.
    return std::string(buffer, result.ptr);
}

// Gives the status line text for a state. Only Record depends on the sample count.
std::string StatusText(EGaugeState state, int sampleCount) {
    switch (state) {
        case EGaugeState::Play:
            return "Play";
        case EGaugeState::Record: {
            // The percentage of 80,000 rounded down, with the single-precision factor of the dial.
            const double percent = static_cast<double>(sampleCount) * static_cast<double>(0.00125f);
            return "Record " + std::to_string(static_cast<int>(percent)) + "%";
        }
        case EGaugeState::Paused:
            return "Paused";
        case EGaugeState::Full:
            return "Full";
        case EGaugeState::Stopped:
            return "Stopped";
    }
    // A state outside the enumerators gives an empty line.
    return {};
}

// Negative sizes count as 0. The face sits 1 px inside the rectangle, the bezel 5 px inside and
// the bands 10 px inside, with every size derived from the width W.
SDialGeometry ComputeDial(const SGaugeLook& look, EGaugeState state, int sampleCount, int left, int top,
                          int width, int height) {
    SDialGeometry g;
    const int W = std::max(0, width);
    const int H = std::max(0, height);
    g.left = left;
    g.top = top;
    g.width = W;
    g.height = H;
    g.cx = left + W / 2;
    g.cy = top + H / 2;
    g.faceLeft = left + 1;
    g.faceTop = top + 1;
    g.faceWidth = std::max(0, W - 2);
    g.faceHeight = std::max(0, H - 2);
    g.bezel = {double(left + 5), double(top + 5), double(W - 10),
               double(H - 10),   look.startAngle, look.endAngle};
    g.bezelPenWidth = W / 90.0;

    // Scale.
    g.radius = W / 2 - 5 * static_cast<int>(static_cast<float>(W) * 0.01f);
    g.majorPenWidth = W / 50;
    g.minorPenWidth = W / 100;
    g.labelFontHeight = W / 13;
    // A look with no major divisions still gets one, so the loops below always run at least once.
    const int majors = Divisions(look.majorDivisions, 1, 1000);
    const int minors = Divisions(look.minorSubdivisions, 0, 100);
    // Each major interval holds minors + 1 steps. For 270 degrees, 10 majors and 4 minors, that is
    // 270 / 50 = 5.4 degrees.
    const double delta = (look.endAngle - look.startAngle) / ((minors + 1) * majors);
    const double step = (look.maximum - look.minimum) / majors;
    const double labelRadius = g.radius - W / 8;
    const double majorInner = g.radius - W / 20;
    const double minorInner = g.radius - W / 50;
    double theta = look.startAngle;
    double labelValue = look.minimum;
    g.labels.reserve(static_cast<std::size_t>(majors) + 1);
    g.majorTicks.reserve(static_cast<std::size_t>(majors) + 1);
    // The last minor step of each interval lands on the next major's angle, so a minor tick also
    // lies under every major tick except the first.
    g.minorTicks.reserve(static_cast<std::size_t>(majors) * static_cast<std::size_t>(minors + 1));
    // Gives majors + 1 labels and major ticks, with the minor ticks added between them.
    for (int i = 0; i <= majors; ++i) {
        const double a = Radians(theta);
        // Adding the step again and again leaves a crumb where the scale crosses zero; it is 0, not "-0.0".
        const double shown = std::abs(labelValue) < std::abs(step) * 1e-9 ? 0.0 : labelValue;
        // Labels sit W / 8 inside the rim, raised by W / 25 so the text's top edge sits above the
        // point.
        g.labels.push_back({{g.cx + std::cos(a) * labelRadius, g.cy - W / 25 + std::sin(a) * labelRadius},
                            FormatFixed(shown, look.rangeDecimals)});
        g.majorTicks.push_back({Polar(g.cx, g.cy, theta, g.radius), Polar(g.cx, g.cy, theta, majorInner)});
        labelValue += step;
        // Stops here so no minor ticks run past the scale's end.
        if (i == majors) break;
        for (int m = 0; m <= minors; ++m) {
            theta += delta;
            g.minorTicks.push_back(
                {Polar(g.cx, g.cy, theta, g.radius), Polar(g.cx, g.cy, theta, minorInner)});
        }
    }

    // Bands: green, yellow, red, each clipped to the scale's end.
    const struct {
        const SBand& band;
        std::uint32_t colour;
    } bands[] = {
        {look.green, look.greenColour}, {look.yellow, look.yellowColour}, {look.red, look.redColour}};
    // A band is clipped to the scale, dropped when nothing of it is left on the scale, and
    // otherwise kept in its given direction.
    for (const auto& b : bands) {
        if (b.band.Hidden()) continue;
        double start = std::max(look.startAngle, DialAngle(look, b.band.low));
        double sweep = DialAngle(look, b.band.high) - start;
        // Cuts the sweep off so the band ends at the scale's end.
        if (start + sweep > look.endAngle) sweep = look.endAngle - start;
        // A band given high end first sweeps backwards and is drawn so. Only the part on the scale
        // is drawn: a band wholly beyond either end would otherwise be drawn outside the scale.
        const double from = std::max(look.startAngle, std::min(start, start + sweep));
        const double to = std::min(look.endAngle, std::max(start, start + sweep));
        // Also drops NaN angles, since every comparison with NaN fails.
        if (!(to > from)) continue;
        // Example on a 0 to 100 scale from 135 to 405 degrees, with low 80 and high 20: start 351,
        // sweep 189 - 351 = -162, from 189, to 351, so the band starts at 351 and sweeps -162.
        start = sweep < 0.0 ? to : from;
        sweep = sweep < 0.0 ? from - to : to - from;
        g.bands.push_back(
            {{double(left + 10), double(top + 10), double(W - 20), double(H - 20), start, sweep},
             b.colour,
             static_cast<double>(W / 60)});
    }

    g.statusText = StatusText(state, sampleCount);
    // The status line is anchored at the rectangle's lower left corner.
    g.statusAnchor = {double(left), double(top + H)};
    return g;
}

// The needle angle is not clamped: an out-of-range value points past the scale's end.
SNeedleGeometry ComputeNeedle(const SGaugeLook& look, double value, int left, int top, int width,
                              int height) {
    SNeedleGeometry n;
    const int W = std::max(0, width);
    const int H = std::max(0, height);
    const int cx = left + W / 2;
    const int cy = top + H / 2;
    n.valueText = FormatFixed(value, look.valueDecimals) + " " + look.unit;
    // The value text's top edge sits 0.87 H - 4 px below the top.
    n.valueAnchor = {double(cx), top + H * 0.1 + H * 0.77 - 4};
    n.nameAnchor = {double(cx), top + static_cast<double>(static_cast<float>(H) * 0.63f)};
    n.angleDeg = DialAngle(look, value);
    // The needle reaches 0.35 W from the hub.
    n.length = W * 0.5 - W * 0.15;
    const double r = W * 0.02;
    // The outline runs from the tip to a point r away at 100 degrees to one side, then through the
    // hub, then to the matching point on the other side, so the base lies just behind the hub.
    n.polygon[0] = Polar(cx, cy, n.angleDeg, n.length);
    n.polygon[1] = Polar(cx, cy, n.angleDeg + 100.0, r);
    n.polygon[2] = {double(cx), double(cy)};
    n.polygon[3] = Polar(cx, cy, n.angleDeg - 100.0, r);
    return n;
}

// An upper ellipse across the middle 80 percent of the width, and a smaller lower one, with the
// lower's alpha a third of the upper's.
SGlareGeometry ComputeGlare(const SGaugeLook& look, int left, int top, int width, int height) {
    SGlareGeometry g;
    const int W = std::max(0, width);
    const int H = std::max(0, height);
    g.upperLeft = left + static_cast<int>(W * 0.1);
    g.upperTop = top + static_cast<int>(H * 0.07);
    g.upperWidth = static_cast<int>(W * 0.8);
    g.upperHeight = static_cast<int>(H * 0.7);
    g.upperAlpha = std::clamp(static_cast<int>(look.glareIntensity), 0, 255);
    g.lowerLeft = static_cast<int>(left + W * 0.25);
    g.lowerTop = static_cast<int>(top + H * 0.77);
    g.lowerWidth = static_cast<int>(W * 0.5);
    g.lowerHeight = static_cast<int>(H * 0.2);
    // Even at the 220 that SetGlarePercent allows, this stays at 73.
    g.lowerAlpha = std::clamp(static_cast<int>(look.glareIntensity / 3.0), 0, 255);
    return g;
}

// The large font is a third of the width and the small font a third of that: W = 300 gives 100 and
// 33.
SDigitalGeometry ComputeDigital(const SGaugeLook& look, double value, int width) {
    SDigitalGeometry d;
    d.largeFontHeight = std::max(0, width) / 3;
    d.smallFontHeight = d.largeFontHeight / 3;
    d.valueText = FormatFixed(value, look.valueDecimals);
    return d;
}

}  // namespace vantor::live
