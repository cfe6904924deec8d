/*
 * Computes the geometry of the printed report. It works out how many pages the statistics table
 * needs and which rows each page holds. It also sizes the rectangles of the header band, chart,
 * track inset, table rows and columns. All are integer computations on device units, independent
 * of any painter.
 */
#include "kestomir/numbers/PrintLayout.h"

#include <algorithm>
#include <cstdio>

namespace kestomir::numbers {

int PrintPageCount(std::size_t lapChannels) {
    // Rows beyond the first page are divided by the further-page capacity, rounding up, so one row
    // more than kFirstPageRows gives 2 pages.
    if (lapChannels <= static_cast<std::size_t>(kFirstPageRows)) return 1;
    const std::size_t rest = lapChannels - kFirstPageRows;
    return 1 + static_cast<int>((rest + kFurtherPageRows - 1) / kFurtherPageRows);
}

STableRows TableRowsOfPage(int page, std::size_t lapChannels) {
    STableRows rows;
    const auto n = static_cast<long long>(lapChannels);
    if (page <= 1) {
        rows.first = 0;
        rows.capacity = kFirstPageRows;
    } else {
        rows.first = kFurtherPageRows * page - 56;  // page 2 starts at row 8, page 3 at row 40
        rows.capacity = kFurtherPageRows;
    }
    // A page past the last rows gets a count of 0 rather than a negative one.
    rows.count = static_cast<int>(std::clamp<long long>(n - rows.first, 0, rows.capacity));
    return rows;
}

SPrintRect PageRect(int paperWidth, int paperHeight) {
    // The page rectangle is one unit in from each paper edge, and its right and bottom are never
    // below 1.
    return {1, 1, std::max(1, paperWidth - 1), std::max(1, paperHeight - 1)};
}

SPageRegions PageRegions(const SPrintRect& page, int pageNumber, bool trackShown) {
    SPageRegions r;
    // The header band is a fortieth of the page height. Page 1 gives the chart three quarters of
    // the rest. With a track, the chart gets only four fifths of the width, and the right fifth is
    // split into upper and lower halves.
    const int bandBottom = page.top + page.Height() / 40;
    r.header = {page.left, page.top, page.right, bandBottom};
    const int rest = page.bottom - bandBottom;
    if (pageNumber > 1) {
        r.table = {page.left, bandBottom, page.right, page.bottom};
        return r;
    }
    const int chartBottom = bandBottom + rest * 3 / 4;
    r.chart = {page.left, bandBottom, page.right, chartBottom};
    r.table = {page.left, chartBottom, page.right, page.bottom};
    if (trackShown) {
        const int split = page.left + page.Width() * 4 / 5;
        r.chart.right = split;
        const int middle = bandBottom + (chartBottom - bandBottom) / 2;
        r.trackUpper = {split, bandBottom, page.right, middle};
        r.trackLower = {split, middle, page.right, chartBottom};
    }
    return r;
}

STableGeometry TableGeometry(const SPrintRect& table, int capacity) {
    // A capacity below 1 is taken as 1, so neither division is by zero. A table height of 300 with
    // capacity 8 gives a title 38 high and rows of 262 / 9 = 29.
    capacity = std::max(capacity, 1);
    STableGeometry g;
    g.left = table.left + 2;
    g.right = std::max(g.left, table.right - 2);
    const int titleHeight = table.Height() / capacity + 1;
    g.title = {g.left, table.top, g.right, table.top + titleHeight};
    g.firstRowTop = g.title.bottom;
    g.rowHeight = std::max(0, table.bottom - g.firstRowTop) / (capacity + 1);
    return g;
}

std::array<int, 10> ColumnEdges(int left, int right) {
    std::array<int, 10> edges{};
    // width is a long long, so width * percent cannot overflow an int. The last edge is set to the
    // full width, so rounding never leaves the table short.
    const long long width = std::max(0, right - left);
    int percent = 0;
    for (std::size_t i = 0; i < kColumnPercents.size(); ++i) {
        edges[i] = left + static_cast<int>(width * percent / 100);
        percent += kColumnPercents[i];
    }
    edges[9] = left + static_cast<int>(width);
    return edges;
}

SPrintRect HeaderBand(const SPrintRect& header) {
    // The band is inset by one percent of its width on each side.
    const int inset = header.Width() / 100;
    return {header.left + inset, header.top, header.right - inset, header.bottom};
}

std::string PageNumberText(int page, int pages) {
    char text[64];
    std::snprintf(text, sizeof text, "Page %d of %d", page, pages);
    return text;
}

std::string PrintDateText(int day, int month, int year) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
}

}  // namespace kestomir::numbers
