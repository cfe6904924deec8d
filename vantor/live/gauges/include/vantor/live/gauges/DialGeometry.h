#pragma once
// Where everything of a dial gauge goes, as numbers: the scale's ticks and labels, the band arcs,
// the needle polygon and the text anchors for one gauge in one rectangle. The dial widget only
// draws what this computes, so the look is tested without painting.
#include <string>
#include <vector>

#include "vantor/live/gauges/Gauge.h"

namespace vantor::live {

struct SPointF {
    double x = 0.0;
    double y = 0.0;
};

struct SLineF {
    SPointF from;
    SPointF to;
};

// An arc in the drawing convention of the dial: degrees clockwise from the positive x axis
// (y grows downwards), inside the ellipse of the box.
struct SArc {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double startDeg = 0.0;
    double sweepDeg = 0.0;
};

struct SBandArc {
    SArc arc;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    double penWidth = 0.0;
};

struct SScaleLabel {
    SPointF anchor;  // horizontally centred, top of the text
    std::string text;
};

struct SDialGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int cx = 0;
    int cy = 0;
    // Face ellipse: the rectangle shrunk by one pixel on every side.
    int faceLeft = 0;
    int faceTop = 0;
    int faceWidth = 0;
    int faceHeight = 0;
    SArc bezel;
    double bezelPenWidth = 0.0;
    int radius = 0;  // R of the scale
    int majorPenWidth = 0;
    int minorPenWidth = 0;
    int labelFontHeight = 0;
    std::vector<SLineF> majorTicks;
    std::vector<SLineF> minorTicks;
    std::vector<SScaleLabel> labels;
    std::vector<SBandArc> bands;  // green, yellow, red; hidden ones left out
    std::string statusText;
    SPointF statusAnchor;  // left edge, top of the text
};

struct SNeedleGeometry {
    std::string valueText;
    SPointF valueAnchor;  // centred, top of the text
    SPointF nameAnchor;   // centred, top of the text
    SPointF polygon[4];
    double angleDeg = 0.0;
    double length = 0.0;
};

struct SGlareGeometry {
    int upperLeft = 0, upperTop = 0, upperWidth = 0, upperHeight = 0;
    int upperAlpha = 0;
    int lowerLeft = 0, lowerTop = 0, lowerWidth = 0, lowerHeight = 0;
    int lowerAlpha = 0;
};

struct SDigitalGeometry {
    int largeFontHeight = 0;
    int smallFontHeight = 0;
    std::string valueText;
};

// Angle in degrees of value v on the gauge's scale. A gauge whose minimum equals its maximum (or
// whose range is not finite) rests at the start angle.
double DialAngle(const SGaugeLook& look, double value);

// "%.*f" in the C locale with decimals clamped to 0..15; non-finite values read as 0.
std::string FormatFixed(double value, int decimals);

SDialGeometry ComputeDial(const SGaugeLook& look, EGaugeState state, int sampleCount, int left, int top,
                          int width, int height);
SNeedleGeometry ComputeNeedle(const SGaugeLook& look, double value, int left, int top, int width, int height);
SGlareGeometry ComputeGlare(const SGaugeLook& look, int left, int top, int width, int height);
SDigitalGeometry ComputeDigital(const SGaugeLook& look, double value, int width);

// The status line of a gauge: "Play", "Record <p>%", "Paused", "Full", "Stopped".
std::string StatusText(EGaugeState state, int sampleCount);

}  // namespace vantor::live
