#pragma once
// Where page windows go in the page area. Each of the two slots (calibration pages, live pages)
// keeps its window's size and position as fractions of the page area in four settings values,
// written as "%f" text. Headless: the window only applies the rectangles decided here.
#include <array>
#include <string>

#include "common/SettingsStore.h"

namespace vantor::app {

enum class EPlacementSlot { Calibration, Live };

// Fractions of the page area: width and x of its width, height and y of its height.
struct SPlacementFractions {
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    bool HasSize() const { return width > 0 && height > 0; }
};

// A window rectangle in page-area pixels.
struct SPlacementRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SPlacementRect&) const = default;
};

enum class EPlacementMode {
    OwnRect,   // the page at its slot's rectangle (and the other slot's page at its own)
    Tile,      // both pages side by side: the calibration page on the left
    Maximise,  // the page fills the area
};

struct SPlacementDecision {
    EPlacementMode mode = EPlacementMode::Maximise;
    SPlacementRect page;   // the opening page's rectangle (OwnRect, Tile)
    SPlacementRect other;  // the other slot's page (OwnRect and Tile with otherOpen)
    bool operator==(const SPlacementDecision&) const = default;
};

class CPagePlacement {
  public:
    // The four value names of a slot, in the order width, height, x, y.
    static std::array<const char*, 4> ValueNames(EPlacementSlot slot);

    // One stored fraction: C-locale decimal text; text that is not a number reads as 0, and the
    // value (infinities too) is clamped into 0..1.
    static double ParseFraction(const std::string& text);
    // "%f" in the C locale whatever the process locale is ("0.500000").
    static std::string FormatFraction(double value);

    static SPlacementFractions Read(const common::ISettingsStore& store, EPlacementSlot slot);

    // How a page of slot opens into an area of areaWidth x areaHeight pixels, with the other slot
    // holding a page or not.
    static SPlacementDecision Decide(EPlacementSlot slot, const SPlacementFractions& own,
                                     const SPlacementFractions& other, bool otherOpen, int areaWidth,
                                     int areaHeight);
    // A slot's fractions scaled to the area, kept inside it.
    static SPlacementRect ToRect(const SPlacementFractions& fractions, int areaWidth, int areaHeight);

    // A rectangle the user left a page window at, as fractions of the area (clamped into it). False
    // and nothing changed when the area has no size.
    static bool ToFractions(const SPlacementRect& rect, int areaWidth, int areaHeight,
                            SPlacementFractions& fractions);
    // Writes the slot's four values; false (nothing written) when the area has no size.
    static bool Store(common::ISettingsStore& store, EPlacementSlot slot, const SPlacementRect& rect,
                      int areaWidth, int areaHeight);
};

}  // namespace vantor::app
