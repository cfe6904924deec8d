#pragma once
// How the gauges of a page share its area: one square tile side for all of them, and the places of
// the tiles, row by row from the top left.
#include <optional>
#include <vector>

namespace vantor::live {

struct SGaugeRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const SGaugeRect&) const = default;
};

// The tile side for n gauges in an area of areaWidth x areaHeight pixels (of which 60 across and
// 150 down are kept free). Nothing when there is nothing to lay out or no room at all: the caller
// keeps its previous tile size then.
std::optional<int> TileSide(int areaWidth, int areaHeight, int gaugeCount);

// Places count tiles from (0, 30), left to right, starting a new row when the next tile would
// reach past areaRight - tile width + 10.
std::vector<SGaugeRect> PlaceTiles(int count, int tileWidth, int tileHeight, int areaRight);

}  // namespace vantor::live
