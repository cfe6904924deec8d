/*
 * Splits the client area into grid, chart and graph rectangles from the saved grid and chart
 * positions, or from the form's grid when those are 0.
 */
#include "vantor/pages/map/MapLayout.h"

#include <algorithm>

namespace vantor::pages {

// A value of 0 means no saved position. For example, a client 800 wide with a grid right of 700 is
// capped at 600, so the graph spans 607 to 800.
SMapLayout ComputeMapLayout(int clientWidth, int clientHeight, int gridRectRight, int chartRectTop,
                            int formGridRight, int formGridBottom) {
    SMapLayout layout;
    int right = gridRectRight != 0 ? gridRectRight : formGridRight;
    right = std::min(right, clientWidth - 200);
    int bottom = chartRectTop != 0 ? chartRectTop - 7 : formGridBottom;
    bottom = std::min(bottom, clientHeight - 14);
    right = std::max(right, 0);
    bottom = std::max(bottom, 0);
    layout.grid = {0, 0, right, bottom};
    layout.chart = {0, bottom + 7, right, std::max(bottom + 7, clientHeight - 14)};
    layout.graph = {right + 7, 0, std::max(right + 7, clientWidth), bottom};
    return layout;
}

}  // namespace vantor::pages
