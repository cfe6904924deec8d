/*
 * Sizes and places square gauge tiles. TileSide finds the largest side that fits all the gauges
 * into the area minus 60 px of width and 150 px of height. PlaceTiles lays the tiles out row by
 * row from (0, 30), starting a new row near the right edge.
 */
#include "vantor/live/gauges/TileLayout.h"

#include <algorithm>
#include <cmath>

namespace vantor::live {

namespace {
// Ceiling division for positive values, for example CeilDiv(7, 3) = 3.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

std::optional<int> TileSide(int areaWidth, int areaHeight, int gaugeCount) {
    const long long W = areaWidth - 60;
    const long long H = areaHeight - 150;
    const long long n = gaugeCount;
    if (n <= 0 || W <= 0 || H <= 0 || W * H < n) return std::nullopt;
    // p estimates the column count for square tiles, sqrt(n * W / H). For a 1000x600 area with 6
    // gauges: W = 940, H = 450, p ≈ 3.54, a = 313, b = 450, so s = 313.
    const double p = std::sqrt(static_cast<double>(n) / (static_cast<double>(H) / static_cast<double>(W)));
    const long long a = W / std::max(1LL, static_cast<long long>(std::floor(p)));
    const long long b = H / std::max(1LL, static_cast<long long>(std::floor(p * H / W)));
    const long long s = std::min(a, b);
    if (s <= 0) return std::nullopt;
    const long long cols = W / s;
    const long long rows = H / s;
    long long side = s;
    // Branch one: the grid already fits. Branch two: adding neither one column nor one row is
    // enough, so both are added. Branch three: fix the columns or the rows and take the better
    // side. For the example, cols = 3 and rows = 1, so the side is max(min(313, 225), min(156,
    // 450)) = 225.
    if (cols * rows >= n) {
        side = s;
    } else if ((cols + 1) * rows < n && cols * (rows + 1) < n) {
        side = std::min(W / (cols + 1), H / (rows + 1));
    } else {
        side = std::max(std::min(W / cols, H / CeilDiv(static_cast<int>(n), static_cast<int>(cols))),
                        std::min(W / CeilDiv(static_cast<int>(n), static_cast<int>(rows)), H / rows));
    }
    if (side <= 0) return std::nullopt;
    return static_cast<int>(side);
}

std::vector<SGaugeRect> PlaceTiles(int count, int tileWidth, int tileHeight, int areaRight) {
    std::vector<SGaugeRect> rects;
    if (count <= 0) return rects;
    rects.reserve(static_cast<std::size_t>(count));
    int x = 0;
    int y = 30;
    for (int i = 0; i < count; ++i) {
        rects.push_back({x, y, tileWidth, tileHeight});
        // A new row starts when the next tile would end more than 10 px past areaRight. With
        // areaRight = 1000 and tiles of 225, the tiles sit at x = 0, 225, 450 and 675, then the
        // row wraps.
        if (areaRight - tileWidth + 10 < x + tileWidth) {
            x = 0;
            y += tileHeight;
        } else {
            x += tileWidth;
        }
    }
    return rects;
}

}  // namespace vantor::live
