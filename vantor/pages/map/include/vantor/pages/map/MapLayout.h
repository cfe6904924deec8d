#pragma once
// Where the grid, the breakpoint chart and the 3D graph sit in the map page's client area.
namespace vantor::pages {

struct SMapRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct SMapLayout {
    SMapRect grid, chart, graph;
};

// gridRectRight and chartRectTop are the stored values (0: the form's own grid edges, formGridRight
// and formGridBottom).
SMapLayout ComputeMapLayout(int clientWidth, int clientHeight, int gridRectRight, int chartRectTop,
                            int formGridRight, int formGridBottom);

// The values stored when the user has moved or resized the grid: its right edge, and its bottom plus 7.
inline int StoredGridRectRight(const SMapRect& grid) { return grid.right; }
inline int StoredChartRectTop(const SMapRect& grid) { return grid.bottom + 7; }

}  // namespace vantor::pages
