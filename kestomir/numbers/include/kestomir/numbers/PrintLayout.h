#pragma once
// The numbers of a printed chart, without a painter: how many pages, where the header band, the chart,
// the track inset and the statistics table go on each page, which table rows each page holds, and the
// table's column widths. Device pixels throughout; every division is by a non-zero count.
#include <array>
#include <cstddef>
#include <string>

namespace kestomir::numbers {

struct SPrintRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right > left ? right - left : 0; }
    int Height() const { return bottom > top ? bottom - top : 0; }
    bool Empty() const { return Width() == 0 || Height() == 0; }
    bool operator==(const SPrintRect&) const = default;
};

inline constexpr int kFirstPageRows = 8;
inline constexpr int kFurtherPageRows = 32;

// 1 up to 8 lap channels, then one more page per 32 lap channels after the eighth.
int PrintPageCount(std::size_t lapChannels);

// The table rows of a page (1-based): the first row and how many rows of the lap channels it shows, and the
// row count r its row height is divided by (8 on the first page, 32 after it).
struct STableRows {
    int first = 0, count = 0, capacity = kFirstPageRows;
};
STableRows TableRowsOfPage(int page, std::size_t lapChannels);

// Regions of one page. The page rectangle is the printable area 1 pixel in from every edge.
struct SPageRegions {
    SPrintRect header;      // the top 1/40 of the page
    SPrintRect chart;       // page 1 only
    SPrintRect trackUpper;  // page 1 with a track layout: the right fifth beside the chart, upper half
    SPrintRect trackLower;  // ... lower half
    SPrintRect table;
};
SPrintRect PageRect(int paperWidth, int paperHeight);
SPageRegions PageRegions(const SPrintRect& page, int pageNumber, bool trackShown);

// The table inside its region: narrowed by 2 pixels left and right; a title line of H / r + 1 pixels, then
// r + 1 rows (the header row and r lap channel rows) of equal height.
struct STableGeometry {
    SPrintRect title;
    int left = 0, right = 0;
    int firstRowTop = 0;  // the header row's top
    int rowHeight = 0;
};
STableGeometry TableGeometry(const SPrintRect& table, int capacity);

inline constexpr std::array<int, 9> kColumnPercents = {8, 18, 18, 9, 12, 5, 10, 10, 10};
inline constexpr std::array<const char*, 9> kColumnTitles = {
    "Channel", "Event", "Driver", "Vehicle", "Date", "Lap", "Minimum", "Maximum", "Average"};
// The left edge of each column and the right edge of the last (ten numbers), the last edge exactly at the
// table's right so rounding never leaves a gap.
std::array<int, 10> ColumnEdges(int left, int right);

// The header band: narrowed by 1 % of its width on each side.
SPrintRect HeaderBand(const SPrintRect& header);
inline constexpr const char* kReportTitle = "Quessa Data Acquisition System";
std::string PageNumberText(int page, int pages);          // "Page %d of %d"
std::string PrintDateText(int day, int month, int year);  // "%02d/%02d/%04d"

}  // namespace kestomir::numbers
