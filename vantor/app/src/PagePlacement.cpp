/*
 * Converts between page-window rectangles in pixels and fractions of the MDI viewport. The
 * fractions are kept in settings as fixed six-decimal text under four value names per slot. Read
 * parses the fractions, and Decide turns both slots' fractions into a placement mode with
 * rectangles. ToFractions and Store go the other way after a user drag. Fractions are clamped to
 * 0..1 on every path, so hand-edited or damaged settings still give rectangles inside the area.
 */
#include "vantor/app/PagePlacement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantor::app {

namespace {

double Clamp01(double value) {
    // std::clamp would return NaN unchanged, so NaN is mapped to 0 first.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);  // +inf is the whole area, -inf none of it
}

// One axis of a rectangle kept inside 0..extent.
void FitAxis(double fractionPos, double fractionSize, int extent, int& pos, int& size) {
    // The size is fixed first, then the position is clamped so the rectangle ends inside: a
    // position of 0.9 and a size of 0.5 over 1000 pixels give size 500 and position 900, which is
    // pulled back to 500.
    size = static_cast<int>(std::lround(fractionSize * extent));
    // A negative extent is treated as 0, so the clamp's upper bound never falls below its lower
    // bound.
    size = std::clamp(size, 0, std::max(extent, 0));
    pos = static_cast<int>(std::lround(fractionPos * extent));
    pos = std::clamp(pos, 0, std::max(extent - size, 0));
}

}  // namespace

std::array<const char*, 4> CPagePlacement::ValueNames(EPlacementSlot slot) {
    // The order is width, height, x, y, which is the index order Read and Store use.
    if (slot == EPlacementSlot::Calibration)
        return {"MainWindowWidth", "MainWindowHeight", "MainWindowPos_x", "MainWindowPos_y"};
    return {"SecWindowWidth", "SecWindowHeight", "SecWindowPos_x", "SecWindowPos_y"};
}

double CPagePlacement::ParseFraction(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
    if (begin != end && *begin == '+') ++begin;
    double value = 0;
    // from_chars never looks at the locale: "0,5" reads as 0 (up to the comma), as a C program would.
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // Text that is not a number, or is out of range for a double, reads as 0.
    if (result.ec != std::errc()) return 0;
    return Clamp01(value);
}

std::string CPagePlacement::FormatFraction(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // Clamped fractions always fit the buffer. Anything that does not fit is written as zero.
    if (result.ec != std::errc()) return "0.000000";
    return std::string(buffer, result.ptr);
}

SPlacementFractions CPagePlacement::Read(const common::ISettingsStore& store, EPlacementSlot slot) {
    const auto names = ValueNames(slot);
    SPlacementFractions f;
    f.width = ParseFraction(store.ReadText(common::kVantorKey, names[0]));
    f.height = ParseFraction(store.ReadText(common::kVantorKey, names[1]));
    f.x = ParseFraction(store.ReadText(common::kVantorKey, names[2]));
    f.y = ParseFraction(store.ReadText(common::kVantorKey, names[3]));
    return f;
}

SPlacementRect CPagePlacement::ToRect(const SPlacementFractions& f, int areaWidth, int areaHeight) {
    SPlacementRect r;
    // Clamping again covers fractions passed in that did not come through ParseFraction.
    FitAxis(Clamp01(f.x), Clamp01(f.width), areaWidth, r.x, r.width);
    FitAxis(Clamp01(f.y), Clamp01(f.height), areaHeight, r.y, r.height);
    return r;
}

SPlacementDecision CPagePlacement::Decide(EPlacementSlot slot, const SPlacementFractions& own,
                                          const SPlacementFractions& other, bool otherOpen, int areaWidth,
                                          int areaHeight) {
    SPlacementDecision d;
    const SPlacementRect ownRect = ToRect(own, areaWidth, areaHeight);
    const SPlacementRect otherRect = ToRect(other, areaWidth, areaHeight);
    // The sizes as pixels must be positive: fractions that round to nothing in a tiny area count as 0.
    const bool sized = ownRect.width > 0 && ownRect.height > 0 && otherRect.width > 0 && otherRect.height > 0;
    // Stored rectangles are used only when both slots have a usable one, even if the other window
    // is closed. Otherwise the windows are tiled or the page is maximised.
    if (sized) {
        d.mode = EPlacementMode::OwnRect;
        d.page = ownRect;
        // With the other window closed, d.other keeps its default value and Place ignores it.
        if (otherOpen) d.other = otherRect;
        return d;
    }
    if (otherOpen) {
        d.mode = EPlacementMode::Tile;
        const int w = std::max(areaWidth, 0);
        const int h = std::max(areaHeight, 0);
        // An odd width gives the extra pixel to the right half: 801 gives a left half of 400 and a
        // right half of 401 starting at x 400.
        const SPlacementRect left{0, 0, w / 2, h};
        const SPlacementRect right{w / 2, 0, w - w / 2, h};
        // The calibration page always takes the left half and the other page the right.
        d.page = slot == EPlacementSlot::Calibration ? left : right;
        d.other = slot == EPlacementSlot::Calibration ? right : left;
        return d;
    }
    d.mode = EPlacementMode::Maximise;
    return d;
}

bool CPagePlacement::ToFractions(const SPlacementRect& rect, int areaWidth, int areaHeight,
                                 SPlacementFractions& f) {
    // A zero or negative area cannot be divided. Store then writes nothing and the earlier values
    // stay.
    if (areaWidth <= 0 || areaHeight <= 0) return false;
    const double w = areaWidth;
    const double h = areaHeight;
    // A 400×300 window at x −50 in an 800×600 area gives width 0.5, height 0.5 and x 0, clamped
    // from −0.0625.
    f.width = Clamp01(rect.width / w);
    f.height = Clamp01(rect.height / h);
    // A window dragged partly out of the area keeps its size; its corner is kept inside.
    f.x = std::clamp(Clamp01(rect.x / w), 0.0, std::max(0.0, 1.0 - f.width));
    f.y = std::clamp(Clamp01(rect.y / h), 0.0, std::max(0.0, 1.0 - f.height));
    return true;
}

bool CPagePlacement::Store(common::ISettingsStore& store, EPlacementSlot slot, const SPlacementRect& rect,
                           int areaWidth, int areaHeight) {
    SPlacementFractions f;
    if (!ToFractions(rect, areaWidth, areaHeight, f)) return false;
    const auto names = ValueNames(slot);
    // Each value goes under the name Read looks it up by, since both index ValueNames the same
    // way.
    store.WriteText(common::kVantorKey, names[0], FormatFraction(f.width));
    store.WriteText(common::kVantorKey, names[1], FormatFraction(f.height));
    store.WriteText(common::kVantorKey, names[2], FormatFraction(f.x));
    store.WriteText(common::kVantorKey, names[3], FormatFraction(f.y));
    return true;
}

}  // namespace vantor::app
